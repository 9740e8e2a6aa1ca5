#pragma once

#include "incrementalsearch.h"

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "shell/helpers.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace registers {

// What the four register windows have in common: the table in a grid, the search
// field `betuk` with the incremental search, the sort mode, delete, and the selection protocol.
// Each register (Tfforaktar, Tfugyfelek, Titjsztj, Tvarosok) is one of these with its own form.
//
// A caller picks a row in one of two ways:
//   the literal protocol: set the search field (setSearchText), exec(), then searchText() is the
//   cancel marker "xxx" when the user cancelled, otherwise Table1's current row is the choice;
//   or choose(): the same in one call, false on cancel.
class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString& kCancelMarker = shell::kCancelMarker;

    // The register's table (the whole table, through the program's connection); its current row
    // is the chosen row after a choice.
    db::Dataset* Table1 = nullptr;

    // The search field `betuk`: the typed search text, or the cancel marker after a cancel.
    QString searchText() const;
    void setSearchText(const QString& text);
    void clearSearch() { setSearchText(QString()); }
    bool cancelled() const { return searchText() == kCancelMarker; }

    // The selection protocol in one call: presets the search field with `preset` when it is not
    // empty, relabels the exit button `exitCaption` and shows the cancel button for the time of the
    // choice when a caption is given, shows the register modally and restores the buttons.
    // True when a row was chosen (Table1's current row), false when the user cancelled.
    // The search field is left as the protocol leaves it: the caller may empty it (clearSearch()).
    bool choose(const QString& preset = QString(), const QString& exitCaption = QString());

    // Products and customers: "INS" for a new row, "MOD" for an edited row, the cancel marker when
    // the entry dialog was cancelled.
    QString edit_mode;

    int sortMode() const { return sort_mode; }
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTableView* grid() const { return m_grid; }
    IncrementalSearch* search() const { return m_search; }

    // Handlers shared by the four registers (each window also has them under its own handler names).
    void FormActivate();
    // One character typed into the grid: the incremental search.
    void DBGrid1KeyPress(const QString& typed);
    // Enter: exit with the current row chosen; Esc: cancel.
    void DBGrid1KeyDown(int key);
    void exitClick();                   // "Kilépés": the current row is the choice
    void cancelClick();                 // "Mégse", Esc: the cancel marker, then close
    void sortByCode();                  // "Sorszám": mode 1
    void sortByName();                  // "Név": mode 2
    void BitBtn4Click();                // delete the current row after the question
    // Products and customers: Enter in the filter text `mszuro` switches the substring filter.
    void mszuroKeyPress();
    bool filterOn() const { return Table1 && Table1->isFiltered(); }

protected:
    struct Setup {
        QTableView* grid = nullptr;
        QLineEdit* betuk = nullptr;
        QPushButton* exit = nullptr;
        QPushButton* cancel = nullptr;
        QString codeColumn;
        QString nameColumn;
        QString deleteQuestion;
        bool positionsOnPreset = false;  // products and customers locate betuk on activation
    };

    explicit RegisterWindow(QWidget* parent);
    // After setupUi and after Table1 and the grid's columns are made.
    void initRegister(const Setup& setup, db::DatasetModel* model);

    // Products and customers: the substring filter's text and column chooser.
    void initFilter(QLineEdit* mszuro, QComboBox* chooser);
    void switchFilterOff();

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void buildSearchLater();
    void reject() override;
    // Closing: a row that the edit panel left in edit mode is stored, an untouched new row dropped.
    virtual void finishPendingEdit();

    int sort_mode = 1;
    db::DatasetModel* m_model = nullptr;
    IncrementalSearch* m_search = nullptr;

private:
    QTableView* m_grid = nullptr;
    QLineEdit* m_betuk = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_deleteQuestion;
    bool m_positionsOnPreset = false;
    bool m_painted = false;
    bool m_buildAfterPaint = false;     // the search index, made once the window has been painted
    QLineEdit* m_mszuro = nullptr;
    QComboBox* m_chooser = nullptr;
};

// How the product and classification-code registers print their lists: the report code lives with
// the invoices, which set it at start-up. Without it the list buttons stay disabled.
using ListPrinter = std::function<bool(db::Dataset& table, QWidget* parent)>;
void setListPrinters(ListPrinter products, ListPrinter classificationCodes);
const ListPrinter& productListPrinter();
const ListPrinter& classificationListPrinter();

// The text as the substring filter compares it: the case of every letter folded, accented ones
// too, so that "ásv" finds "Ásványvíz".
QString filterKey(const QString& text);

// An amount as the invoice windows show it (shell::amountText); empty for a null value.
QString formatAmount(const QVariant& value);

} // namespace registers
