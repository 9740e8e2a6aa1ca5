/*
 * Runs the retry scheduler: after the constructor opens the filtered report table, a 5000 ms timer
 * calls Timer1Timer, which stops the timer, refreshes the pending rows, raises the current row's
 * szamlalo counter, and on every tenth visit of that row calls act. act sets the global pause
 * flags through Paused, creates a TFnavonline_indy client, and either submits the invoice or
 * queries its status. The visit then moves to the next row and wraps to the first at the end.
 * Failures from act or from an exception go to visitFailed, which pops up a given text only once
 * while it repeats.
 */
#include "tnavonline_utemezo.h"
#include "ui_tnavonline_utemezo.h"

#include "tfnavonline_indy.h"

#include "db/bindings.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/numbering.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/views.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

// The scheduler's pause flags, set for the online operations of one visit and cleared after
// them, also when an operation fails.
struct Paused {
    // Sets both flags for the lifetime of the object. Timer1Timer skips act while send_semaphore
    // is set, so no second submission starts from a nested event loop.
    Paused()
    {
        shell::globals().send_semaphore = true;
        shell::globals().silent_mode = true;
    }
    ~Paused()
    {
        shell::globals().silent_mode = false;
        shell::globals().send_semaphore = false;
    }
};

// Runs a local event loop for ms milliseconds. Unlike a sleep, timers and network events keep
// being delivered, while clicks and key presses wait until it ends.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

Tnavonline_utemezo::Tnavonline_utemezo(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tnavonline_utemezo>())
{
    ui->setupUi(this);
    // Rows are read in id order, and the static Table1FilterRecord decides which rows are in view.
    Table1 = new db::Dataset(QStringLiteral("nav_online_szamlak"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setOrder(QStringLiteral("id"));
    Table1->setFilter(&Tnavonline_utemezo::Table1FilterRecord);

    m_model = new db::DatasetModel(Table1, this);
    m_model->addColumn(QStringLiteral("szamlaszam"), QStringLiteral("Számlaszám"), 100);
    m_model->addColumn(QStringLiteral("szamla_valid"), QStringLiteral("Valid"), 36);
    m_model->addColumn(QStringLiteral("avkod"), QStringLiteral("Vevõ"), 40);
    m_model->addColumn(QStringLiteral("avnev"), QStringLiteral("és neve"), 140);
    m_model->addColumn(QStringLiteral("afa_ertek_ft"), QStringLiteral("ÁFA értéke (Ft)"), 84);
    m_model->addColumn(QStringLiteral("lezaras_idopontja"), QStringLiteral("Lezárás idõpontja"), 123);
    m_model->addColumn(QStringLiteral("tranzakction_id"), QStringLiteral("Tranzakció azonsító"), 110);
    m_model->addColumn(QStringLiteral("bekuldes_kezdete"), QStringLiteral("Beküdés idõpontja"), 105);
    m_model->addColumn(QStringLiteral("last_result_time"), QStringLiteral("Eredmény kiolv. ideje"), 109);
    m_model->addColumn(QStringLiteral("result_kod"), QStringLiteral("Eredmény"), 100);
    m_model->addColumn(QStringLiteral("szamlalo"), QStringLiteral("Sz."), 25);
    m_model->setEditable(true);
    m_model->attach(ui->DBGrid2);
    ui::fitColumnsToContents(ui->DBGrid2);
    // Ctrl+Delete removes the current row after a confirmation. Because of the WidgetShortcut
    // context, it works only while the grid has focus.
    auto* remove = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), ui->DBGrid2);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (!Table1->isEmpty() && ui::Dialogs::ask(QStringLiteral("Törli a sort?")))
            Table1->remove();
    });
    db::bind(ui->DBEdit5, Table1, QStringLiteral("result_kod"));
    db::bind(ui->DBEdit8, Table1, QStringLiteral("result_message"));

    connect(ui->BitBtn8, &QPushButton::clicked, this, &Tnavonline_utemezo::BitBtn8Click);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &Tnavonline_utemezo::Timer1Timer);
    FormCreate();
    // The timer is started only after FormCreate has opened the table, so the first visit finds it
    // open.
    Timer1->start();
}

Tnavonline_utemezo::~Tnavonline_utemezo() = default;

bool Tnavonline_utemezo::Table1FilterRecord(const db::Dataset& row)
{
    return shell::reportPending(row.text(QStringLiteral("result_kod")), row.text(QStringLiteral("szamla_valid")));
}

void Tnavonline_utemezo::FormCreate()
{
    move(10, 10);
    Table1->open();
    Table1->first();
}

void Tnavonline_utemezo::BitBtn8Click()
{
    close();
}

void Tnavonline_utemezo::Timer1Timer()
{
    // The timer is stopped for the whole visit. processEvents and the waits inside act run nested
    // event loops, so without the stop another timeout could start a second visit inside this one.
    Timer1->stop();
    if (!Table1->isOpen()) {
        ui->Lnav_szemafor->setText(QStringLiteral("A funkció jelenleg blokkolva."));
    } else {
        shell::internetnet_check();
        ui->Lnav_szemafor->setText(QStringLiteral("A funkció bekapcsolva."));
        ui->L_processing->setText(QStringLiteral("Jelenleg nincs beküldési tevékenység."));
        QCoreApplication::processEvents();
        try {
            Table1->refresh();
            // with no pending report in view there is nothing to count
            if (!Table1->isEmpty()) {
                // The counter is stored in the row, so it outlives the window. For example,
                // szamlalo 9 gives 10 and act runs; 10 to 18 give 11 to 19 and are only counted;
                // 19 gives 20 and act runs again.
                const qint64 visits = Table1->integer(QStringLiteral("szamlalo")) + 1;
                Table1->edit();
                Table1->setValue(QStringLiteral("szamlalo"), visits);
                Table1->post();
                if (visits % 10 == 0 && !shell::globals().send_semaphore && shell::internetnet_check()) {
                    const QString problem = act();
                    // Clearing the remembered text lets the same failure pop up again if it
                    // returns after a success.
                    if (problem.isEmpty())
                        m_lastError.clear();
                    else
                        visitFailed(problem);
                }
                try {
                    // next returns false at the last row, and first then starts the cycle over.
                    if (!Table1->next())
                        Table1->first();
                } catch (const std::exception&) {
                    // a failed move only ends this visit's move
                }
            }
        } catch (const std::exception& e) {
            // the next visit comes as usual: one bad moment does not end the retries
            try {
                // A failed step can leave the row in Edit or Insert state; cancelling it lets the
                // next visit's edit start cleanly.
                if (Table1->state() == db::Dataset::State::Edit || Table1->state() == db::Dataset::State::Insert)
                    Table1->cancel();
            } catch (const std::exception&) {
            }
            visitFailed(QString::fromUtf8(e.what()), &e);
        }
    }
    // The interval is counted from the end of the visit, so a slow visit does not shorten the gap
    // before the next one.
    Timer1->start();
    QCoreApplication::processEvents();
}

QString Tnavonline_utemezo::lastError() const
{
    return ui->L_utolso_hiba->text();
}

void Tnavonline_utemezo::visitFailed(const QString& text, const std::exception* error)
{
    // The label is updated on every failure, repeats included, so it always shows the time of the
    // latest one.
    ui->L_utolso_hiba->setText(QStringLiteral("Utolsó hiba (%1): %2").arg(ui::dateTimeText(ui::Clock::now()), text));
    if (text == m_lastError)
        return;
    m_lastError = text;
    if (error)
        ui::reportError(*error);
    else
        ui::Dialogs::message(text);
}

QString Tnavonline_utemezo::act()
{
    Paused paused;
    // The client is declared after paused, so it is destroyed first and the pause flags are
    // cleared only after it is gone, on every return path.
    const auto client = std::make_unique<TFnavonline_indy>();
    // the client's failures come back to the visit, which shows each once
    client->holdMessages(true);
    // The client's table is positioned on the row with the same invoice number. If no such row is
    // found, act returns an empty string and the visit counts as a success.
    if (!client->Table1->locateExact(QStringLiteral("szamlaszam"), Table1->text(QStringLiteral("szamlaszam"))))
        return {};
    // With no transaction id, the invoice is submitted: a token exchange first, then, after
    // exchangePauseMs, manageInvoice.
    if (client->Table1->text(QStringLiteral("tranzakction_id")).trimmed().isEmpty()) {
        ui->L_processing->setText(QStringLiteral("Számla beküldése folyamatban..."));
        QCoreApplication::processEvents();
        client->PngBitBtn_tokenexchangeClick(this);
        // without a token the submission would break the schema: the report waits for the next try
        if (client->tokenReady()) {
            wait(exchangePauseMs);
            client->BitBtn_manageInvoiceClick(this);
        }
    } else {
        const QString word = client->Table1->text(QStringLiteral("result_kod")).trimmed();
        // A "Rendben" prefix matches any result starting with it; the other two words must match
        // exactly. Settled reports are not queried again.
        const bool settled = word.left(7) == QLatin1String("Rendben") || word == QStringLiteral("Elutasítva")
            || word == QLatin1String("Hiba!");
        if (!settled) {
            ui->L_processing->setText(QStringLiteral("Feldolgozási eredmény kiolvasása folyamatban..."));
            QCoreApplication::processEvents();
            client->BitBtn_QueryInvoiceStatusClick(this);
        }
    }
    // Refreshes the view so it shows the columns the client wrote.
    Table1->refresh();
    return client->lastProblem();
}
