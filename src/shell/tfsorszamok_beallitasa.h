#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFsorszamok_beallitasa;
}

// Seeds an emptied invoice database with the first numbers of the two series.
class TFsorszamok_beallitasa : public QDialog {
    Q_OBJECT
public:
    explicit TFsorszamok_beallitasa(QWidget* parent = nullptr);
    ~TFsorszamok_beallitasa() override;

    void button1Click();

private:
    void FormCreate();

    std::unique_ptr<Ui::TFsorszamok_beallitasa> ui;
};
