#pragma once

#include <QDialog>

#include <memory>

class QTimer;

namespace db {
class Dataset;
class DatasetModel;
}

namespace Ui {
class Tnavonline_utemezo;
}

// The retry scheduler: while it is open, a timer visits the pending reports one at a time and on
// every tenth visit of a report submits it again (no transaction id yet) or queries its status.
class Tnavonline_utemezo : public QDialog {
    Q_OBJECT
public:
    explicit Tnavonline_utemezo(QWidget* parent = nullptr);
    ~Tnavonline_utemezo() override;

    void FormCreate();
    // One visit; the timer calls it every 5000 ms.
    void Timer1Timer();
    void BitBtn8Click();

    // The pending reports: not "Rendben...", not "Elutasítva", and valid.
    static bool Table1FilterRecord(const db::Dataset& row);

    db::Dataset* Table1 = nullptr;      // nav_online_szamlak, pending rows by id
    QTimer* Timer1 = nullptr;
    // The wait between the token exchange and the submission.
    int exchangePauseMs = 2000;

    // The last failure of a visit, as the window shows it (with its time); empty before any.
    QString lastError() const;

private:
    // The online operations of one visit; the failure the client met, empty when none.
    QString act();
    // A failed visit: shown once (not again while it repeats), and kept in the window.
    void visitFailed(const QString& text, const std::exception* error = nullptr);

    QString m_lastError;

    std::unique_ptr<Ui::Tnavonline_utemezo> ui;
    db::DatasetModel* m_model = nullptr;
};
