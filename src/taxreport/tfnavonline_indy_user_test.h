#pragma once

#include "onlineengine.h"

#include <QDialog>
#include <QList>
#include <QPixmap>

#include <memory>

class QLineEdit;

namespace Ui {
class Tfnavonline_indy_user_test;
}

// The technical user of the online invoice service: entered, saved, reloaded and tested with a
// token exchange of its own. The password and the keys are never shown: an edit left empty keeps
// the stored value, which the edit only reports as set.
class Tfnavonline_indy_user_test : public QDialog {
    Q_OBJECT
public:
    explicit Tfnavonline_indy_user_test(QWidget* parent = nullptr);
    ~Tfnavonline_indy_user_test() override;

    void FormCreate();
    void BitBtn1Click();    // close
    void BitBtn2Click();    // reload
    void BitBtn3Click();    // save
    void BitBtn4Click();    // connection test

    // Writes xml_most/tokenexchange_test.xml from the edits as they stand.
    void tokenexchange_rakdossze();

    static QString datetostr_rovid(const QDateTime& local) { return taxreport::OnlineEngine::datetostr_rovid(local); }
    static QString datetostr_hosszu(const QDateTime& local) { return taxreport::OnlineEngine::datetostr_hosszu(local); }
    static QString nav_HashSHA512_b(const QString& text) { return taxreport::OnlineEngine::nav_HashSHA512_b(text); }

    // The picture of ImageList1 shown in nav_eredmeny: 0 success, 1 not yet tested, 2 failure.
    int resultImage() const { return m_resultImage; }

    // Leaving the window (the close button, the title bar, Esc) with typed values that are not
    // stored asks whether to save them first.
    void reject() override;

private:
    struct Credentials {
        QString login, password, signKey, exchangeKey;
    };
    Credentials typed() const;
    bool unsaved() const;
    void showStored(const Credentials& stored);
    void showResult(int index);
    static Credentials readFirstRow();

    std::unique_ptr<Ui::Tfnavonline_indy_user_test> ui;
    QList<QPixmap> ImageList1;
    int m_resultImage = 1;
    Credentials m_stored;
    taxreport::OnlineEngine m_engine;
};
