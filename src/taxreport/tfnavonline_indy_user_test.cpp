/*
 * Manages the technical user of the online service, kept as the first row of nav_tech_user.
 * readFirstRow loads the stored values, and showStored puts the login into its edit and leaves
 * each secret edit empty with a "set" placeholder. typed() merges the edits with those stored
 * values, and both unsaved() and saving work from that merge. Saving replaces every row with one
 * in a transaction. The test builds a token exchange request with the window's own engine, posts
 * it, writes the reply to disk and shows the outcome as one of three pictures.
 */
#include "tfnavonline_indy_user_test.h"
#include "ui_tfnavonline_indy_user_test.h"

#include "replyreader.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>

namespace {

// The placeholder of a secret edit whose value is stored; an edit with nothing stored has no
// placeholder.
const QString kSet = QStringLiteral("(beállítva)");

// The three result pictures: a green tick, a neutral mark before any test, a red cross.
QList<QPixmap> resultPictures()
{
    QList<QPixmap> list;
    for (int i = 0; i < 3; ++i) {
        // Transparent 128×128 canvases, so only the drawn mark shows on the label.
        QPixmap p(128, 128);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        if (i == 0) {
            painter.setPen(QPen(QColor(0, 160, 0), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygon({QPoint(20, 68), QPoint(52, 100), QPoint(108, 28)}));
        } else if (i == 1) {
            painter.setPen(QPen(Qt::gray, 8));
            painter.drawEllipse(QRect(16, 16, 96, 96));
        } else {
            painter.setPen(QPen(QColor(210, 0, 0), 16, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(24, 24, 104, 104);
            painter.drawLine(104, 24, 24, 104);
        }
        list << p;
    }
    return list;
}

// The test's files hold a signed request and the reply's token: readable by the owner only.
void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("A fájl nem írható: %1").arg(path).toStdString());
    f.setPermissions(ownerOnly);
}

} // namespace

Tfnavonline_indy_user_test::Tfnavonline_indy_user_test(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfnavonline_indy_user_test>())
{
    ui->setupUi(this);
    // Must come before FormCreate, whose showResult(1) picks its picture from this list.
    ImageList1 = resultPictures();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfnavonline_indy_user_test::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfnavonline_indy_user_test::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tfnavonline_indy_user_test::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Tfnavonline_indy_user_test::BitBtn4Click);
    FormCreate();
}

Tfnavonline_indy_user_test::~Tfnavonline_indy_user_test() = default;

void Tfnavonline_indy_user_test::FormCreate()
{
    const auto& g = shell::globals();
    shell::applyFontSize(this);
    // The neutral picture: nothing has been tested yet.
    showResult(1);
    // no built-in technical user: an empty table leaves the edits empty
    ui->ed_softwareid->setText(g.software_id);
    // Only the first eight characters of the issuer tax number are put into the edit.
    ui->ed_vevoadoszam->setText(g.issuer_tax_number.left(8));
    const Credentials stored = readFirstRow();
    if (!stored.login.isEmpty() || !stored.password.isEmpty() || !stored.signKey.isEmpty() || !stored.exchangeKey.isEmpty())
        showStored(stored);
}

// Reads only the row with the lowest id. An empty table gives four empty strings.
Tfnavonline_indy_user_test::Credentials Tfnavonline_indy_user_test::readFirstRow()
{
    db::Dataset t(QStringLiteral("nav_tech_user"));
    t.setOrder(QStringLiteral("id"));
    t.open();
    Credentials c;
    if (t.first()) {
        c.login = t.text(QStringLiteral("techn_user_name"));
        c.password = t.text(QStringLiteral("techn_user_password"));
        c.exchangeKey = t.text(QStringLiteral("techn_user_changekey"));
        c.signKey = t.text(QStringLiteral("techn_user_signkey"));
    }
    t.close();
    return c;
}

void Tfnavonline_indy_user_test::showStored(const Credentials& stored)
{
    // Becomes the base for typed() and unsaved(), so the edits count as saved right after this
    // call.
    m_stored = stored;
    ui->Ed_tecnikai_felh->setText(stored.login);
    const std::pair<QLineEdit*, const QString*> secrets[] = {{ui->Ed_tech_felh_jelszo, &stored.password},
                                                              {ui->Ed_xml_alairo_kulcs, &stored.signKey},
                                                              {ui->Ed_xml_cserekulcs, &stored.exchangeKey}};
    for (const auto& [edit, value] : secrets) {
        // Anything typed into a secret edit is dropped; the placeholder then tells whether a value
        // is stored.
        edit->clear();
        edit->setPlaceholderText(value->isEmpty() ? QString() : kSet);
    }
}

// What the edits stand for: a secret edit left empty means the stored value.
Tfnavonline_indy_user_test::Credentials Tfnavonline_indy_user_test::typed() const
{
    // An empty edit means "keep". Once a secret is stored, an edit can replace it but cannot blank
    // it.
    const auto secret = [](const QLineEdit* edit, const QString& stored) {
        return edit->text().isEmpty() ? stored : edit->text();
    };
    return {ui->Ed_tecnikai_felh->text(), secret(ui->Ed_tech_felh_jelszo, m_stored.password),
            secret(ui->Ed_xml_alairo_kulcs, m_stored.signKey), secret(ui->Ed_xml_cserekulcs, m_stored.exchangeKey)};
}

// Typing the stored value again, or leaving a secret edit empty, does not count as a change.
bool Tfnavonline_indy_user_test::unsaved() const
{
    const Credentials c = typed();
    return c.login != m_stored.login || c.password != m_stored.password || c.signKey != m_stored.signKey
        || c.exchangeKey != m_stored.exchangeKey;
}

void Tfnavonline_indy_user_test::reject()
{
    // a failed save throws and leaves the window open with the values typed
    if (unsaved() && ui::Dialogs::ask(QStringLiteral("A technikai felhasználó beírt adatai nincsenek elmentve.\r"
                                                     "Elmenti őket kilépés előtt ?")))
        BitBtn3Click();
    // Reached only when the save did not throw, or when nothing had to be saved.
    QDialog::reject();
}

// QList::value gives a null pixmap for an index outside 0–2, which clears the label.
void Tfnavonline_indy_user_test::showResult(int index)
{
    m_resultImage = index;
    ui->nav_eredmeny->setPixmap(ImageList1.value(index));
}

void Tfnavonline_indy_user_test::BitBtn1Click()
{
    close();
}

void Tfnavonline_indy_user_test::BitBtn2Click()
{
    // Also throws away anything typed into the secret edits, since showStored clears them.
    showStored(readFirstRow());
    ui::Dialogs::message(QStringLiteral("Adatok beolvasás megtörtént."));
}

void Tfnavonline_indy_user_test::BitBtn3Click()
{
    // Taken before the table is touched, so empty secret edits resolve to the values stored until
    // now.
    const Credentials c = typed();
    {
        db::Transaction transaction;
        db::Dataset t(QStringLiteral("nav_tech_user"));
        t.setOrder(QStringLiteral("id"));
        t.open();
        // Removes every row, so after the commit the table holds exactly this one row.
        while (t.first())
            t.remove();
        t.append();
        t.setValue(QStringLiteral("techn_user_name"), c.login);
        t.setValue(QStringLiteral("techn_user_password"), c.password);
        t.setValue(QStringLiteral("techn_user_changekey"), c.exchangeKey);
        t.setValue(QStringLiteral("techn_user_signkey"), c.signKey);
        t.post();
        t.close();
        transaction.commit();
    }
    // Called only after the commit: the edits are cleared and m_stored matches what was written.
    showStored(c);
    ui::Dialogs::message(QStringLiteral("Adatok kiirása megtörtént."));
}

void Tfnavonline_indy_user_test::tokenexchange_rakdossze()
{
    const Credentials c = typed();
    // The engine is given the edits as they stand, so a test can run on values that are not yet
    // saved.
    m_engine.setCredentials(c.login, c.password, c.signKey, c.exchangeKey);
    m_engine.workFolder = QDir::currentPath() + QStringLiteral("/xml_most/");
    // a fresh installation has no work folder before its first report
    taxreport::OnlineEngine::makeWorkFolder();
    // Written with the fixed request id "RID" into tokenexchange_test.xml.
    m_engine.writeTokenExchange(QStringLiteral("RID"), QStringLiteral("tokenexchange_test.xml"));
}

void Tfnavonline_indy_user_test::BitBtn4Click()
{
    // a request with empty credentials breaks the authority's schema: nothing is sent
    const Credentials c = typed();
    // All four come from typed(), so a stored secret with an empty edit still counts as filled.
    if (c.login.isEmpty() || c.password.isEmpty() || c.signKey.isEmpty() || c.exchangeKey.isEmpty()) {
        showResult(2);
        ui::Dialogs::message(QStringLiteral("A technikai felhasználó adatai hiányosak: töltse ki mind a négy mezőt "
                                            "(felhasználó neve, jelszava, XML cserekulcs, XML aláíró kulcs), majd mentse el őket."));
        return;
    }
    try {
        // Errors while building the request are reported and the test stops there; the picture is
        // not changed.
        tokenexchange_rakdossze();
    } catch (const std::exception& e) {
        ui::reportError(e);
        return;
    }
    const net::Reply reply = m_engine.postRequest(QStringLiteral("/invoiceService/tokenExchange"));
    const QString resultFile = QStringLiteral("xml_most/tokenexchane_test_result.xml");
    const QString whole = QStringLiteral(" (a teljes válasz: %1)").arg(resultFile);
    // A transport failure shows its error and leaves no result file. An oversized reply is not
    // handled here: it goes on, is written out, and fails further down with reply.error.
    if (reply.outcome == net::Reply::Outcome::Failed && !reply.tooLarge) {
        ui::Dialogs::message(reply.error);
        return;
    }
    // the reply is kept as received, whatever it holds
    try {
        // A failed write is reported, but the outcome is still judged from the reply in memory.
        writeOwnerOnly(QDir::currentPath() + QLatin1Char('/') + resultFile, reply.body);
    } catch (const std::exception& e) {
        ui::reportError(e);
    }
    // An HTTP error shows the status text and the reader's description of the body, plus the
    // result file's path.
    if (reply.outcome == net::Reply::Outcome::HttpError) {
        showResult(2);
        ui::Dialogs::message(QStringLiteral("Sikertelen kapcsolódás: \r") + reply.statusText + QLatin1Char(' ')
                             + taxreport::ReplyReader::describe(reply.body) + whole);
        return;
    }
    // success only for an accepted exchange whose token decodes with the exchange key tested
    const QString failure = reply.tooLarge
        ? reply.error
        : taxreport::OnlineEngine::readTokenReply(reply.body, typed().exchangeKey.toUtf8()).problem;
    if (failure.isEmpty()) {
        showResult(0);
        // On success the pane shows "OK" and nothing else, not the reply XML.
        ui->m_tokenexchange->setPlainText(QStringLiteral("OK"));
    } else {
        showResult(2);
        ui::Dialogs::message(failure + whole);
    }
}
