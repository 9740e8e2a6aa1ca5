/*
 * A name-day calendar dialog over naptar1. The grid shows KOD, NEV and a calculated weekday for
 * the year in cmbaktev, and three bound edits show the current row. Printable keys typed in the
 * grid build up a search text in `betuk`. That text is matched as a prefix first against KOD and
 * then against NEV. Enter or Escape in the grid closes the dialog. Every way of closing first
 * posts a pending edit through finish(). Escape in the grid leaves kCancelMarker in `betuk` for
 * the caller.
 */
#include "tnaptar.h"
#include "ui_tnaptar.h"

#include "helpers.h"
#include "tfomenu.h"

#include "db/bindings.h"
#include "db/collation.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "ui/texts.h"

#include <QKeyEvent>

namespace {

// Counts UTF-8 bytes, not characters. An accented letter such as "Á" counts as 2.
int byteLength(const QString& text)
{
    return int(text.toUtf8().size());
}

} // namespace

Tnaptar::Tnaptar(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tnaptar>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("naptar1"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    // The weekday column is computed for each row at draw time from the row's KOD and the year
    // box. Changing the year only needs a repaint, which the connection below provides.
    Table1->addCalculated(QStringLiteral("milyennap"), [this](const db::Dataset& row) { return QVariant(Table1CalcFields(row)); });

    m_model = new db::DatasetModel(Table1, this);
    m_model->addColumn(QStringLiteral("KOD"), QStringLiteral("Nap"), 70);
    m_model->addColumn(QStringLiteral("NEV"), QStringLiteral("Névnap"), 260);
    m_model->addColumn(QStringLiteral("milyennap"), QStringLiteral("Hét melyik napja"), 140);
    m_model->attach(ui->DBGrid1);
    db::bind(ui->DBEdit2, Table1, QStringLiteral("KOD"));
    db::bind(ui->DBEdit1, Table1, QStringLiteral("NEV"));
    db::bind(ui->DBMemo1, Table1, QStringLiteral("INFORMACIO"));

    ui->DBGrid1->installEventFilter(this);
    // The weekdays follow the year in the box when the rows are drawn again.
    connect(ui->cmbaktev, &QComboBox::currentTextChanged, ui->DBGrid1->viewport(), qOverload<>(&QWidget::update));
    connect(ui->betuk, &QLineEdit::returnPressed, this, &Tnaptar::betukKeyPress);
    connect(ui->button1, &QPushButton::clicked, this, &Tnaptar::Button1Click);
    connect(ui->button2, &QPushButton::clicked, this, &Tnaptar::Button2Click);
    FormCreate();
}

Tnaptar::~Tnaptar() = default;

void Tnaptar::FormCreate()
{
    Table1->open();
    // The code takes the year from the first four characters and the day from five characters
    // starting at index 5. A date text of 2024.03.15 would give 2024 and 03.15, the form of KOD.
    const QString today = ui::dateText(ui::Clock::today());
    ui->cmbaktev->setEditText(today.left(4));
    if (ui->betuk->text().isEmpty())
        Table1->locate(QStringLiteral("KOD"), today.mid(5, 5));
    else
        Table1->locate(QStringLiteral("KOD"), ui->betuk->text());
}

void Tnaptar::showEvent(QShowEvent* event)
{
    // A caller sets `betuk` after construction, so the locate done in FormCreate may have used an
    // empty text. It is repeated here with the preset text.
    QDialog::showEvent(event);
    // a caller's preset search text positions the chooser
    if (!ui->betuk->text().isEmpty())
        Table1->locate(QStringLiteral("KOD"), ui->betuk->text());
    FormActivate();
}

void Tnaptar::FormActivate()
{
    ui->DBGrid1->setFocus();
}

QString Tnaptar::Table1CalcFields(const db::Dataset& row) const
{
    const QString kod = row.text(QStringLiteral("KOD"));
    // 02.29 is always left blank, even in a leap year.
    if (kod == QLatin1String("02.29"))
        return {};
    const QDate day = ui::parseDateText(ui->cmbaktev->currentText() + QLatin1Char('.') + kod);
    if (!day.isValid())
        return {};
    static const char* const names[] = {"Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};
    // QDate counts Monday as 1. For example, year 2024 with KOD 03.15 parses to a Friday, which is
    // dayOfWeek 5 and therefore names[4].
    return QString::fromUtf8(names[day.dayOfWeek() - 1]);
}

bool Tnaptar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            DBGrid1KeyDown(key->key());
            // Both the closing keys and the typed characters are consumed, so the grid does not
            // also move its cursor or start an edit for them.
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            DBGrid1KeyPress(typed);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Tnaptar::searchBy(const QString& column)
{
    const QString wanted = ui->betuk->text();
    // names in the Hungarian alphabetical order, as the registers sort them
    Table1->setOrder(column == QLatin1String("NEV") ? column + QLatin1String(" COLLATE ") + QLatin1String(db::kNameCollation) : column);
    // The length is compared with whichever row is current after the order change, before locate
    // moves. A search text longer than that row's value fails without a locate.
    if (byteLength(wanted) > byteLength(Table1->text(column)))
        return false;
    // The prefix test is needed because a locate can succeed on a row that does not begin with the
    // search text.
    return Table1->locate(column, wanted) && Table1->text(column).startsWith(wanted);
}

void Tnaptar::DBGrid1KeyPress(const QString& typed)
{
    ui->betuk->setText(ui->betuk->text() + typed);
    // Columns are tried in order: for example "03" can match KOD 03.01, while "An" falls through
    // to the NEV search.
    if (searchBy(QStringLiteral("KOD")) || searchBy(QStringLiteral("NEV")))
        return;
    // When neither column matches, the accumulated text is dropped and the "nincs" sound is
    // played, so the next key starts a new search.
    ui->betuk->clear();
    Tfomenu::hang(QStringLiteral("nincs"));
}

void Tnaptar::DBGrid1KeyDown(int key)
{
    if (key == Qt::Key_Escape)
        Button2Click();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Button1Click();
}

void Tnaptar::betukKeyPress()
{
    const QString wanted = ui->betuk->text();
    const qint64 before = Table1->id();
    // If the row found does not begin with the typed text, the cursor goes back to the row that
    // was current before.
    if (Table1->locate(QStringLiteral("KOD"), wanted) && !Table1->text(QStringLiteral("KOD")).startsWith(wanted))
        Table1->moveToId(before);
}

void Tnaptar::finish()
{
    // a name or note typed on the current row is stored however the window is left
    if (Table1->isEditing())
        Table1->post();
}

void Tnaptar::Button1Click()
{
    finish();
    accept();
}

void Tnaptar::Button2Click()
{
    // Only Escape in the grid or the Mégse button sets the marker.
    ui->betuk->setText(shell::kCancelMarker);
    finish();
    QDialog::reject();
}

// The close box and the dialog's own Escape arrive here. Both leave `betuk` as it is.
void Tnaptar::reject()
{
    // the close box: closes without the cancel marker
    finish();
    QDialog::reject();
}
