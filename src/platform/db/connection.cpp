#include "connection.h"

#include "changes.h"
#include "collation.h"
#include "ui/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cerrno>
#include <unistd.h>

namespace db {

namespace {

const char* const kConnectionName = "szamlazo";

struct State {
    QString path;
    // lower-case name -> layout; each layout has its own place, so that a lookup of another table,
    // which may grow the hash, never moves a layout that a caller holds
    QHash<QString, std::shared_ptr<const TableInfo>> tables;
    int transactionLevel = 0;
};

State& state()
{
    static State s;
    return s;
}

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

QString sqlFailureMessage(const QSqlError& error, const QString& fallback)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? failureMessage(code, fallback) : fallback;
}

} // namespace

void Connection::open(const QString& path)
{
    close();
    QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Error(QStringLiteral("Az adatbázis fájl nem található: %1").arg(info.absoluteFilePath()));
    // Every start writes: the file, and the write-ahead log that SQLite makes beside it.
    for (const QString& target : {info.absolutePath(), info.absoluteFilePath()}) {
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
            throw Error(ui::writeFailureReason(info.absoluteFilePath(), errno));
    }
    // The file holds the technical user's secrets: owner-only, and so are the journal files that
    // SQLite makes with the database file's mode.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = info.absoluteFilePath() + QLatin1String(suffix);
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, ownerOnly);
    }
    // The journal of a save point (a save nested in a larger write) stays in memory up to 8 MB
    // instead of going to a temporary file from its 17th page. Settable only before SQLite's first use.
    static const int spill = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 8 << 20);
    Q_UNUSED(spill);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kConnectionName));
    db.setDatabaseName(info.absoluteFilePath());
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kConnectionName));
        throw Error(QStringLiteral("Az adatbázis nem nyitható meg: %1 (%2)").arg(info.absoluteFilePath(), text));
    }
    state().path = info.absoluteFilePath();
    state().tables.clear();
    state().transactionLevel = 0;
    // A write-ahead log keeps every commit durable with one sync instead of several.
    QSqlQuery wal(db);
    wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Registers re-read their rows often: keep the pages of a large register in memory.
    wal.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    registerNameCollation(handle());
    changes::follow(handle());
}

sqlite3* Connection::handle()
{
    const QVariant v = database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(v.constData()))
        throw Error(QStringLiteral("Az adatbázis nincs megnyitva."));
    return *static_cast<sqlite3* const*>(v.constData());
}

void Connection::close()
{
    if (!QSqlDatabase::contains(QString::fromLatin1(kConnectionName)))
        return;
    changes::follow(nullptr);
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(kConnectionName), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnectionName));
    state().path.clear();
    state().tables.clear();
    state().transactionLevel = 0;
}

bool Connection::isOpen()
{
    return QSqlDatabase::contains(QString::fromLatin1(kConnectionName))
        && QSqlDatabase::database(QString::fromLatin1(kConnectionName), false).isOpen();
}

QString Connection::path()
{
    return state().path;
}

QSqlDatabase Connection::database()
{
    if (!isOpen())
        throw Error(QStringLiteral("Az adatbázis nincs megnyitva."));
    return QSqlDatabase::database(QString::fromLatin1(kConnectionName), false);
}

void Connection::exec(const QString& sql)
{
    exec(sql, {});
}

void Connection::exec(const QString& sql, const QVariantList& values)
{
    query(sql, values);
}

QSqlQuery Connection::query(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Error(sqlFailureMessage(q.lastError(), QStringLiteral("Hibás SQL utasítás: %1\n%2").arg(sql, errorText(q.lastError()))));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw Error(sqlFailureMessage(q.lastError(), QStringLiteral("Adatbázis hiba: %1\n%2").arg(errorText(q.lastError()), sql)));
    return q;
}

QString failureMessage(int code, const QString& fallback)
{
    // A full disk shows as SQLITE_FULL, or as an I/O error whose system error is ENOSPC (the
    // shared-memory index of the write-ahead log that cannot grow, for instance).
    bool full = (code & 0xff) == SQLITE_FULL;
    if (!full && (code & 0xff) == SQLITE_IOERR) {
        try {
            full = sqlite3_system_errno(Connection::handle()) == ENOSPC;
        } catch (const Error&) {
        }
    }
    if (!full || state().path.isEmpty())
        return fallback;
    return ui::diskFullMessage(QFileInfo(state().path).absolutePath());
}

ColumnInfo columnFromDeclaration(const QString& name, const QString& declaredType)
{
    ColumnInfo c;
    c.name = name;
    const QString t = declaredType.trimmed().toUpper();
    static const QRegularExpression widthRe(QStringLiteral("\\(\\s*(\\d+)"));
    if (t.contains(QLatin1String("CHAR"))) {
        c.type = ColumnType::Text;
        const auto m = widthRe.match(t);
        if (m.hasMatch())
            c.width = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("MEMO")) || t.contains(QLatin1String("CLOB"))) {
        c.type = ColumnType::Memo;
    } else if (t.startsWith(QLatin1String("BOOL"))) {
        c.type = ColumnType::Boolean;
    } else if (t == QLatin1String("DATE")) {
        c.type = ColumnType::Date;
    } else if (t.contains(QLatin1String("INT"))) {
        c.type = ColumnType::Integer;
    } else if (t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
               || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("CURR"))) {
        c.type = ColumnType::Float;
    } else {
        c.type = ColumnType::Text;
    }
    return c;
}

const TableInfo& Connection::tableInfo(const QString& table)
{
    return *sharedTableInfo(table);
}

std::shared_ptr<const TableInfo> Connection::sharedTableInfo(const QString& table)
{
    auto& tables = state().tables;
    const QString key = table.toLower();
    auto it = tables.constFind(key);
    if (it != tables.constEnd())
        return *it;

    QSqlQuery names = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND lower(name)=?"), {key});
    if (!names.next())
        throw Error(QStringLiteral("Nincs ilyen tábla: %1").arg(table));
    TableInfo info;
    info.name = names.value(0).toString();
    QSqlQuery cols = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(info.name)));
    while (cols.next()) {
        ColumnInfo c = columnFromDeclaration(cols.value(1).toString(), cols.value(2).toString());
        info.index.insert(c.name.toLower(), info.columns.size());
        info.columns.push_back(c);
    }
    auto shared = std::make_shared<const TableInfo>(std::move(info));
    tables.insert(key, shared);
    return shared;
}

void Connection::clearSchemaCache()
{
    state().tables.clear();
}

QString Connection::quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString cutToBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return text;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    int cut = maxBytes;
    // step back over continuation bytes so that the cut falls on a character boundary
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(utf8.left(cut));
}

Transaction::Transaction()
    : m_level(state().transactionLevel)
{
    if (m_level == 0)
        Connection::exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Connection::exec(QStringLiteral("SAVEPOINT sp%1").arg(m_level));
    ++state().transactionLevel;
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_level == 0)
        Connection::exec(QStringLiteral("COMMIT"));
    else
        Connection::exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
    m_done = true;
    state().transactionLevel = m_level;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    state().transactionLevel = m_level;
    if (!Connection::isOpen())
        return;
    try {
        if (m_level == 0) {
            Connection::exec(QStringLiteral("ROLLBACK"));
        } else {
            // a save point's rollback is not reported as one
            changes::forgetAll();
            Connection::exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_level));
            Connection::exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
        }
    } catch (const Error&) {
        // nothing more can be done while unwinding
    }
}

} // namespace db
