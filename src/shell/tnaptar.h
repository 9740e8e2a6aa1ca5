#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tnaptar;
}

namespace db {
class Dataset;
class DatasetModel;
}

// The name-day calendar over `naptar1`, with the weekday of each day in the chosen year.
// Also a chooser: a caller may preset `betuk`; "xxx" in it after closing means cancelled.
class Tnaptar : public QDialog {
    Q_OBJECT
public:
    explicit Tnaptar(QWidget* parent = nullptr);
    ~Tnaptar() override;

    Ui::Tnaptar* form() const { return ui.get(); }
    db::Dataset* Table1;    // naptar1

    // The weekday name of the row's day in the year of `cmbaktev`; empty for 02.29 or a bad year.
    QString Table1CalcFields(const db::Dataset& row) const;
    void DBGrid1KeyPress(const QString& typed);
    void DBGrid1KeyDown(int key);
    void betukKeyPress();           // Enter in the search field
    void Button1Click();            // Kilépés
    void Button2Click();            // Mégse

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void FormActivate();
    // The incremental search of the grid over one column; true when a row begins with betuk.
    bool searchBy(const QString& column);
    void finish();

    std::unique_ptr<Ui::Tnaptar> ui;
    db::DatasetModel* m_model = nullptr;
};
