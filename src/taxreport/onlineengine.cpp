/*
 * Keeps the report row and the credentials of the online client: it opens the report dataset with
 * a calculated invoice-number column, loads the newest technical user, checks and splits invoice
 * keys, finds or adds the row of an invoice, and makes its owner-only work folder. Row updates go
 * through saveRow, which writes only the columns whose stored value would change. Failures go
 * through fault(), which records the last problem and shows it unless messages are held or the
 * shell runs silent.
 */
#include "onlineengine.h"
#include "onlineframe.h"

#include "invoicesource.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/numbering.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>

namespace taxreport {

using namespace frame;

OnlineEngine::OnlineEngine() = default;

OnlineEngine::~OnlineEngine()
{
    // The engine owns both datasets made in FormCreate; before FormCreate both pointers are null
    // and deleting them does nothing.
    delete tnav_tech_user;
    delete Table1;
}

void OnlineEngine::FormCreate()
{
    Table1 = new db::Dataset(QStringLiteral("nav_online_szamlak"));
    Table1->setOrder(QStringLiteral("id"));
    // the invoice number of the report row: the header follows it
    Table1->addCalculated(QStringLiteral("szamla_kod"), [](const db::Dataset& d) -> QVariant {
        // Yields the number part of szamlaszam, or NULL when the key does not split into a number
        // and a known series.
        QString number, series;
        return splitInvoiceKey(d.text(QStringLiteral("szamlaszam")), &number, &series) ? QVariant(number) : QVariant();
    });
    Table1->open();

    // No built-in credentials: with no technical user the requests go out with empty ones.
    tnav_tech_user = new db::Dataset(QStringLiteral("nav_tech_user"));
    tnav_tech_user->setOrder(QStringLiteral("id"));
    tnav_tech_user->open();
    // With the table ordered by id, last() is the highest id; with no rows the credentials stay
    // empty.
    if (tnav_tech_user->last()) {
        m_login = tnav_tech_user->text(QStringLiteral("techn_user_name"));
        m_password = tnav_tech_user->text(QStringLiteral("techn_user_password"));
        m_exchangeKey = tnav_tech_user->text(QStringLiteral("techn_user_changekey"));
        m_signKey = tnav_tech_user->text(QStringLiteral("techn_user_signkey"));
    }
    tnav_tech_user->close();
    stateChanged();
}

bool OnlineEngine::splitInvoiceKey(const QString& key, QString* number, QString* series)
{
    // The last slash separates the series; no slash or an empty number (slash at 0) is rejected.
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    const QString n = key.left(slash);
    const QString s = key.mid(slash + 1);
    // Only the two series codes are accepted, so an empty or unknown series fails.
    if (s != shell::seriesCode(shell::Series::Forint) && s != shell::seriesCode(shell::Series::Foreign))
        return false;
    // the number names a folder: nothing that leaves xml_most or that a file name cannot hold
    for (const QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    *number = n;
    *series = s;
    return true;
}

bool OnlineEngine::locateInvoice(const QString& number, const QString& ser)
{
    const bool known = ser == shell::seriesCode(shell::Series::Forint) || ser == shell::seriesCode(shell::Series::Foreign);
    const shell::Series series = ser == shell::seriesCode(shell::Series::Foreign) ? shell::Series::Foreign : shell::Series::Forint;
    // For an unknown series the key is joined by hand only so the message can show it.
    const QString key = known ? shell::invoiceKey(number, series) : number + QLatin1Char('/') + ser;
    QString n, s;
    // The built key must split back to exactly the given number, so a number that splitInvoiceKey
    // refuses, or one that invoiceKey alters, is rejected.
    if (!known || !splitInvoiceKey(key, &n, &s) || n != number) {
        ui::Dialogs::message(QStringLiteral("Hibás számlaszám vagy számlasorozat: \"%1\"").arg(key));
        return false;
    }
    // A missing row is appended and posted, then located again so the cursor ends on it.
    if (!Table1->locateExact(QStringLiteral("szamlaszam"), key)) {
        Table1->append();
        Table1->setValue(QStringLiteral("szamlaszam"), key);
        Table1->post();
        Table1->locateExact(QStringLiteral("szamlaszam"), key);
    }
    return true;
}

void OnlineEngine::makeWorkFolder(const QString& sub)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QDir dir(workingDirectory());
    QStringList levels{QStringLiteral("xml_most")};
    if (!sub.isEmpty())
        levels << QStringLiteral("xml_most/") + sub;
    // xml_most comes before its subfolder, since mkdir makes one level only.
    for (const QString& level : levels) {
        if (!dir.exists(level))
            dir.mkdir(level, ownerOnly);
        // made by anything else before: tightened
        QFile::setPermissions(dir.filePath(level), ownerOnly);
    }
}

void OnlineEngine::say(const QString& text) const
{
    if (!shell::globals().silent_mode)
        ui::Dialogs::message(text);
}

void OnlineEngine::fault(const QString& text)
{
    // Recorded even while messages are held, so lastProblem() always tells the latest failure.
    m_lastProblem = text;
    if (!m_hold)
        say(text);
}

// Whether the row already holds the value as it would be stored.
bool OnlineEngine::holds(const QString& column, const QVariant& value) const
{
    // A row in edit mode never counts as holding a value, so saveRow writes it.
    if (Table1->isEditing())
        return false;
    const QVariant current = Table1->value(column);
    // NULL on either side counts as different, so a NULL is always written.
    if (!current.isValid() || current.isNull() || !value.isValid() || value.isNull())
        return false;
    const db::TableInfo& info = Table1->info();
    const db::ColumnInfo& c = info.columns.at(info.columnIndex(column));
    const QVariant stored = db::Dataset::storeValue(c, value);
    // Only text, float and integer columns are compared; date, boolean and other columns are
    // always written again.
    switch (c.type) {
    case db::ColumnType::Text:
    case db::ColumnType::Memo:
        return current.toString() == stored.toString();
    case db::ColumnType::Float:
        return current.toDouble() == stored.toDouble();
    case db::ColumnType::Integer:
        return current.toLongLong() == stored.toLongLong();
    default:
        return false;
    }
}

void OnlineEngine::saveRow(const QList<std::pair<const char*, QVariant>>& values)
{
    // values the row holds already are not written again: a document built again unchanged
    // costs no commit
    QList<std::pair<QString, QVariant>> changed;
    for (const auto& [column, value] : values) {
        const QString name = QString::fromLatin1(column);
        if (!holds(name, value))
            changed.append({name, value});
    }
    if (changed.isEmpty())
        return;
    // All changed columns go into one edit and one post.
    Table1->edit();
    for (const auto& [column, value] : changed)
        Table1->setValue(column, value);
    Table1->post();
}

bool OnlineEngine::setWorkFolder()
{
    const QString key = Table1->text(QStringLiteral("szamlaszam"));
    QString number, ser;
    if (!splitInvoiceKey(key, &number, &ser)) {
        fault(QStringLiteral("Hibás számlaazonosító a beküldési naplóban: \"%1\"").arg(key));
        return false;
    }
    invoiceNumber = number;
    series = ser;
    makeWorkFolder(number + ser);
    // Matches the folder makeWorkFolder made: number "2019-00001" with series S gives
    // xml_most/2019-00001S/ under the working directory.
    workFolder = workingDirectory() + QStringLiteral("/xml_most/") + number + ser + QLatin1Char('/');
    return true;
}

void OnlineEngine::setCredentials(const QString& login, const QString& password, const QString& signKey,
                                  const QString& exchangeKey)
{
    // Nothing is stored in nav_tech_user; the new values serve the requests made from now on.
    m_login = login;
    m_password = password;
    m_signKey = signKey;
    m_exchangeKey = exchangeKey;
}

} // namespace taxreport
