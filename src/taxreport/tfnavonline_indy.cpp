/*
 * The diagnostic window of the online engine it inherits from. The constructor wires the buttons,
 * seeds the text panes with example XML, makes itself the window that Fnavonline_indy names and
 * runs FormCreate. It then lays the processing log grid, the bound edits and the navigator over
 * Table1. Each time the window becomes active, the example invoice's work folder is set.
 * stateChanged copies the engine's current values into the edits and rewrites a pane only when its
 * lines differ from what that pane was last given.
 */
#include "tfnavonline_indy.h"
#include "ui_tfnavonline_indy.h"

#include "db/bindings.h"
#include "db/datasetmodel.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/views.h"

#include <QDir>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

// Points at the live window from the constructor on; the destructor clears it only while it still
// points at that same window.
TFnavonline_indy* Fnavonline_indy = nullptr;

namespace {

// What the text pages show before any operation has run.
const QStringList kExampleTokenExchange{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<TokenExchangeRequest xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">"),
    QStringLiteral("  <header>...</header>"),
    QStringLiteral("  <user>...</user>"),
    QStringLiteral("  <software>...</software>"),
    QStringLiteral("</TokenExchangeRequest>")};
// Like the other examples, this list is copied into a member in the constructor and reaches its
// pane only when stateChanged runs.
const QStringList kExampleHandshake{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<TokenExchangeResponse xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">"),
    QStringLiteral("  <header>...</header>"),
    QStringLiteral("  <result><funcCode>OK</funcCode></result>"),
    QStringLiteral("  <software>...</software>"),
    QStringLiteral("  <encodedExchangeToken>...</encodedExchangeToken>"),
    QStringLiteral("  <tokenValidityFrom>2018-07-01T10:00:00.000+02:00</tokenValidityFrom>"),
    QStringLiteral("  <tokenValidityTo>2018-07-01T10:05:00.000+02:00</tokenValidityTo>"),
    QStringLiteral("</TokenExchangeResponse>")};
const QStringList kExampleManageInvoiceReply{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<ManageInvoiceResponse xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">"),
    QStringLiteral("  <header>...</header>"),
    QStringLiteral("  <result><funcCode>OK</funcCode></result>"),
    QStringLiteral("  <software>...</software>"),
    QStringLiteral("  <transactionId>2MQ3RUIVBB0AAAAA</transactionId>"),
    QStringLiteral("</ManageInvoiceResponse>")};
const QStringList kExampleTransactionResult{
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
    QStringLiteral("<QueryInvoiceStatusResponse xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\">"),
    QStringLiteral("  <header>...</header>"),
    QStringLiteral("  <result><funcCode>OK</funcCode></result>"),
    QStringLiteral("  <software>...</software>"),
    QStringLiteral("  <processingResults>"),
    QStringLiteral("    <processingResult><index>1</index><invoiceStatus>DONE</invoiceStatus></processingResult>"),
    QStringLiteral("  </processingResults>"),
    QStringLiteral("</QueryInvoiceStatusResponse>")};

} // namespace

TFnavonline_indy::TFnavonline_indy(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFnavonline_indy>())
{
    // Must come first: every ui-> widget used below is created here.
    ui->setupUi(this);
    shell::applyFontSize(this, 1);
    // the working fields are not offered to the user
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabRegAdatok), false);
    // Each button passes the window itself as Sender; btn_vegeClick ignores it.
    connect(ui->btn_vege, &QPushButton::clicked, this, [this] { btn_vegeClick(this); });
    connect(ui->PngBitBtn_tokenexchange, &QPushButton::clicked, this, [this] { PngBitBtn_tokenexchangeClick(this); });
    connect(ui->BitBtn_manageInvoice, &QPushButton::clicked, this, [this] { BitBtn_manageInvoiceClick(this); });
    connect(ui->BitBtn_QueryInvoiceStatus, &QPushButton::clicked, this, [this] { BitBtn_QueryInvoiceStatusClick(this); });
    connect(ui->BitBtn_vevoadoszam_ell, &QPushButton::clicked, this, [this] { BitBtn_vevoadoszam_ellClick(this); });
    // The invoice pane is not among the panes that stateChanged keeps, so its example text is set
    // directly once and then left alone.
    ui->Memo_szamla_xml->setPlainText(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">\n"
        "  <invoiceExchange>\n"
        "    <invoiceHead>...</invoiceHead>\n"
        "    <invoiceLines>...</invoiceLines>\n"
        "    <invoiceSummary>...</invoiceSummary>\n"
        "  </invoiceExchange>\n"
        "</Invoice>"));
    // Set before FormCreate and the log setup run, so the global already names this window while
    // they run.
    Fnavonline_indy = this;
    // These members are the text that stateChanged compares with what each pane was last given.
    m_tokenexchange = kExampleTokenExchange;
    mhandshake = kExampleHandshake;
    Mmanage_invoice_reply = kExampleManageInvoiceReply;
    M_transaction_result = kExampleTransactionResult;
    FormCreate();

    // the processing log: the whole status table, oldest report first
    Table1->setObjectName(QStringLiteral("Table1"));
    // Puts Table1 on its first record, so the bound edits and the navigator start there.
    Table1->first();
    // Parented to the dialog, so the model is deleted with the window.
    m_log = new db::DatasetModel(Table1, this);
    m_log->addColumn(QStringLiteral("szamlaszam"), QStringLiteral("Számlaszám"), 100);
    m_log->addColumn(QStringLiteral("afa_ertek_ft"), QStringLiteral("ÁFA érték (Ft)"), 80);
    m_log->addColumn(QStringLiteral("szamla_valid"), QStringLiteral("XML"), 35);
    m_log->addColumn(QStringLiteral("crcszam"), QStringLiteral("crcszam"), 80);
    m_log->addColumn(QStringLiteral("lezaras_idopontja"), QStringLiteral("lezaras_idopontja"), 110);
    m_log->addColumn(QStringLiteral("requestid"), QStringLiteral("Requiestid"), 110);
    m_log->addColumn(QStringLiteral("bekuldes_kezdete"), QStringLiteral("Beküldés időpontja"), 127);
    m_log->addColumn(QStringLiteral("tranzakction_id"), QStringLiteral("tranzakction_id"), 110);
    m_log->addColumn(QStringLiteral("last_result_time"), QStringLiteral("last_result_time"), 110);
    m_log->addColumn(QStringLiteral("result_kod"), QStringLiteral("result_kod"), 63);
    m_log->attach(ui->DBGrid2);
    ui::fitColumnsToContents(ui->DBGrid2);
    // The grid is read-only; a record is changed only through the bound edits and the navigator's
    // Post and Cancel.
    ui->DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    db::bind(ui->DBEdit_requestid, Table1, QStringLiteral("requestid"));
    db::bind(ui->DBEdit_timestamp, Table1, QStringLiteral("timestamp"));
    db::bind(ui->DBEdit_live_connect_start, Table1, QStringLiteral("live_connect_start"));
    db::bind(ui->DBEdit_live_connect_end, Table1, QStringLiteral("live_connect_end"));
    db::bind(ui->DBEdit_tokenexchange, Table1, QStringLiteral("tokenexchange"));
    db::bind(ui->DBEdit_tranzakction_id, Table1, QStringLiteral("tranzakction_id"));
    db::bind(ui->DBEdit_result_kod, Table1, QStringLiteral("result_kod"));
    db::bind(ui->DBEdit_result_message, Table1, QStringLiteral("result_message"));
    ui->DBNavigator1->setDataset(Table1);
    // The navigator has no Insert or Edit button. From here the log can only be browsed,
    // corrected, deleted from and refreshed.
    ui->DBNavigator1->setVisibleButtons(db::Navigator::First | db::Navigator::Prior | db::Navigator::Next
                                        | db::Navigator::Last | db::Navigator::Delete | db::Navigator::Post
                                        | db::Navigator::Cancel | db::Navigator::Refresh);
    // The window always opens on the log page, whatever page the form file made current.
    ui->PageControl1->setCurrentWidget(ui->TabNaplo);
}

TFnavonline_indy::~TFnavonline_indy()
{
    // The global is left alone when it already names another window.
    if (Fnavonline_indy == this)
        Fnavonline_indy = nullptr;
}

void TFnavonline_indy::btn_vegeClick(QObject*)
{
    close();
}

// A fixed example invoice. The folder name joins the number and the series: "2018-00001" + "BSZ"
// gives <current dir>/xml_most/2018-00001BSZ/. makeWorkFolder is called before workFolder is
// assigned.
void TFnavonline_indy::FormActivate()
{
    invoiceNumber = QStringLiteral("2018-00001");
    series = QStringLiteral("BSZ");
    makeWorkFolder(invoiceNumber + series);
    workFolder = QDir::currentPath() + QStringLiteral("/xml_most/") + invoiceNumber + series + QLatin1Char('/');
}

void TFnavonline_indy::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes both when the window gains activation and when it loses it;
    // isActiveWindow keeps only the gaining case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Runs whenever the engine reports a change. The login, request id, tokens and transaction id are
// shown as they are, while the secrets show only a placeholder.
void TFnavonline_indy::stateChanged()
{
    // the password and the keys are never shown: the fields only tell whether they are set
    const QString set = QStringLiteral("(beállítva)");
    ui->Ed_tecnikai_felh->setText(login());
    ui->Ed_tech_felh_jelszo->setPlaceholderText(m_password.isEmpty() ? QString() : set);
    ui->Ed_xml_alairo_kulcs->setPlaceholderText(m_signKey.isEmpty() ? QString() : set);
    ui->Ed_xml_cserekulcs->setPlaceholderText(m_exchangeKey.isEmpty() ? QString() : set);
    ui->ed_softwareid->setText(QString::fromLatin1(kSoftwareId));
    ui->Ed_requestid->setText(requestId);
    ui->ed_nav_cserekulcs->setText(encodedToken);
    ui->Ed_dekodolt_kulcs->setText(decodedToken);
    ui->Ed_TrasActionId->setText(transactionId);
    // a pane is laid out again only when its text changed
    const std::pair<QPlainTextEdit*, const QStringList*> panes[] = {
        {ui->m_tokenexchange, &m_tokenexchange}, {ui->mhandshake, &mhandshake}, {ui->M_futasido, &M_futasido},
        {ui->Mmanage_invoice_reply, &Mmanage_invoice_reply}, {ui->M_transaction_result, &M_transaction_result}};
    for (const auto& [pane, lines] : panes) {
        // operator[] inserts an empty list the first time a pane is seen, so "last shown" starts
        // as empty.
        QStringList& shown = m_shownPanes[pane];
        // The second test catches a pane whose text was cleared or typed in by hand. For example,
        // an emptied pane with non-empty lines is rewritten even though the remembered text is
        // unchanged. On the first call, an empty list and an empty pane are left untouched.
        if (shown != *lines || pane->document()->isEmpty() != lines->isEmpty()) {
            shown = *lines;
            pane->setPlainText(lines->join(QLatin1Char('\n')));
        }
    }
}
