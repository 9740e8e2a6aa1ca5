#pragma once

#include "db/dataset.h"
#include "db/datasetmodel.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfhang;
}

// The sounds window: sound effects on or off, the table of effects, and a test play.
class Tfhang : public QDialog {
    Q_OBJECT
public:
    explicit Tfhang(QWidget* parent = nullptr);
    ~Tfhang() override;

    Ui::Tfhang* form() const { return ui.get(); }
    db::Dataset* Table1;    // system
    db::Dataset* thang;     // hang

    void BitBtn_hangprobaClick();
    void button1Click();

protected:
    void reject() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::Tfhang> ui;
    db::DatasetModel* m_model = nullptr;
};
