#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfnaplo;
}

// The change log: the program's versions, newest first. Text typed into it is not kept.
class Tfnaplo : public QDialog {
    Q_OBJECT
public:
    explicit Tfnaplo(QWidget* parent = nullptr);
    ~Tfnaplo() override;

    void button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfnaplo> ui;
};
