/*
 * Sets up and drives a window over a two-column code table. setUpCodeList creates the dataset and
 * its grid model, hands the form's widgets to initRegister, then binds the edit panel and
 * navigator to the same dataset. It must run after setupUi, because every widget is found by
 * object name, and before openList, which opens the dataset. The "Új" and "Javítja" buttons put
 * the dataset into insert or edit mode for the bound fields, while deleting and sorting go to the
 * base window's handlers.
 */
#include "codelistwindow.h"

#include "db/bindings.h"
#include "db/navigator.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace registers {

const QString CodeListWindow::kDeleteQuestion = QStringLiteral(" Valóban akarja törölni az adatsort ?");

namespace {

// Finds a form widget by object name; a missing name fails the assertion in debug builds.
template <class T>
T* part(QObject* form, const char* name)
{
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

} // namespace

CodeListWindow::CodeListWindow(QWidget* parent)
    : RegisterWindow(parent)
{
}

void CodeListWindow::setUpCodeList(const QString& table, const QString& codeTitle, int codeWidth,
                                   const QString& nameTitle, int nameWidth)
{
    // The dataset must exist before initRegister, which builds the incremental search over Table1.
    Table1 = new db::Dataset(table, this);
    Table1->setObjectName(QStringLiteral("Table1"));
    auto* model = new db::DatasetModel(Table1, this);
    model->setObjectName(QStringLiteral("Datasource1"));
    model->addColumn(QStringLiteral("KOD"), codeTitle, codeWidth);
    model->addColumn(QStringLiteral("NEV"), nameTitle, nameWidth);

    auto* cancel = part<QPushButton>(this, "button2");
    Setup setup;
    setup.grid = part<QTableView>(this, "DBGrid1");
    setup.betuk = part<QLineEdit>(this, "betuk");
    setup.exit = part<QPushButton>(this, "button1");
    setup.cancel = cancel;
    setup.codeColumn = QStringLiteral("KOD");
    setup.nameColumn = QStringLiteral("NEV");
    setup.deleteQuestion = kDeleteQuestion;
    setup.positionsOnPreset = false;    // a preset search text does not move the list
    initRegister(setup, model);

    m_codeEdit = part<QLineEdit>(this, "DBE_kod");
    db::bind(m_codeEdit, Table1, QStringLiteral("KOD"));
    db::bind(part<QLineEdit>(this, "DBE_nev"), Table1, QStringLiteral("NEV"));
    db::bind(part<QPlainTextEdit>(this, "DBMemo1"), Table1, QStringLiteral("INFORMACIO"));
    auto* navigator = part<db::Navigator>(this, "DBNavigator2");
    navigator->setDataset(Table1);
    // The navigator only posts or cancels; rows are added and edited through the buttons.
    navigator->setVisibleButtons(db::Navigator::Post | db::Navigator::Cancel);
    // the cancel marker comes only from Esc in the grid
    cancel->setVisible(false);

    connect(part<QPushButton>(this, "BitBtn1"), &QPushButton::clicked, this, &CodeListWindow::BitBtn1Click);
    connect(part<QPushButton>(this, "BitBtn3"), &QPushButton::clicked, this, &CodeListWindow::BitBtn3Click);
    connect(part<QPushButton>(this, "BitBtn4"), &QPushButton::clicked, this, &CodeListWindow::BitBtn4Click);
    connect(part<QPushButton>(this, "SpeedButton_sorszam"), &QPushButton::clicked, this, &CodeListWindow::sortByCode);
    connect(part<QPushButton>(this, "SpeedButton_nev"), &QPushButton::clicked, this, &CodeListWindow::sortByName);
}

void CodeListWindow::openList()
{
    Table1->open();
    clearSearch();
    // Code order matches the checked sort button, and each search leaves the table in this mode.
    sort_mode = 1;
    part<QPushButton>(this, "SpeedButton_sorszam")->setChecked(true);
}

void CodeListWindow::BitBtn1Click()
{
    Table1->append();
    m_codeEdit->setFocus();
}

void CodeListWindow::BitBtn3Click()
{
    // An empty table has no current row to edit, so nothing happens.
    if (Table1->isEmpty())
        return;
    Table1->edit();
    m_codeEdit->setFocus();
}

} // namespace registers
