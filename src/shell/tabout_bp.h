#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tabout_bp;
}

// The about box: program title, version line and the maker's lines.
class Tabout_bp : public QDialog {
    Q_OBJECT
public:
    explicit Tabout_bp(QWidget* parent = nullptr);
    ~Tabout_bp() override;

    void Button1Click();

private:
    std::unique_ptr<Ui::Tabout_bp> ui;
};
