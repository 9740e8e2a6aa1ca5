#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tdatumtolig;
}

// The query-period dialog: the period of the invoice lists and turnover reports and an optional
// customer filter. One instance lives for the whole run; its callers read its controls
// (`Datumtol`, `Datumig`, `Ed_avkod` ...) directly after it closes.
class Tdatumtolig : public QDialog {
    Q_OBJECT
public:
    explicit Tdatumtolig(QWidget* parent = nullptr);
    ~Tdatumtolig() override;

    Ui::Tdatumtolig* form() const { return ui.get(); }

    void evEnter();
    void evChange();
    void evExit();
    void honapokChange();
    void negyedevChange();
    void BitBtn3Click();            // OK
    void BitBtn2Click();            // Mégse
    void BitBtn_avkodClick();       // customer pick
    void BitBtn_cikknevClick();     // product pick

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void setWholeYear();
    // Sets the period from `from` to the day before `nextStart` (a date text), or to `fixedEnd`
    // when that is given; a start that is no date leaves the period as it was.
    void setPeriod(const QString& from, const QString& nextStart, const QString& fixedEnd);

    std::unique_ptr<Ui::Tdatumtolig> ui;
};
