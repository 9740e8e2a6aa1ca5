#pragma once

#include "db/dataset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tregisztracio1;
}

// The issuer settings: edits the settings row "system"; the changes take effect at the next start.
class Tregisztracio1 : public QDialog {
    Q_OBJECT
public:
    explicit Tregisztracio1(QWidget* parent = nullptr);
    ~Tregisztracio1() override;

    Ui::Tregisztracio1* form() const { return ui.get(); }

    db::Dataset* Table1;        // system

    void FormActivate();
    void Button2Click();        // "Rendben"
    void button1Click();        // "Mégse"
    void szamlalogoDblClick();

    void reject() override;     // the close box: the pending edit is dropped

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::Tregisztracio1> ui;
    bool m_activated = false;
};
