// libFuzzer target: dbf::Reader on a table and its memo file. Every input must either read
// or end in a dbf::Error; no crash, hang or leak.
#include "input.h"

#include "dbf/reader.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <unistd.h>

namespace {

QString folder()
{
    static const QString dir = [] {
        const QByteArray base = qEnvironmentVariableIsSet("FUZZ_TMP") ? qgetenv("FUZZ_TMP") : QByteArray("/dev/shm");
        const QString d = QStringLiteral("%1/fuzz_dbfreader.%2").arg(QString::fromLocal8Bit(base)).arg(getpid());
        QDir().mkpath(d);
        return d;
    }();
    // registered after dir is built, so it runs before dir is destroyed
    static const bool cleanup = (std::atexit([] { QDir(folder()).removeRecursively(); }), true);
    Q_UNUSED(cleanup);
    return dir;
}

void store(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray table, memo;
    fuzzinput::unpack(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), table, memo);
    const QString path = folder() + QStringLiteral("/t.dbf");
    store(path, table);
    store(folder() + QStringLiteral("/t.dbt"), memo);
    try {
        dbf::Reader reader(path);
        const dbf::CodePage& cp = reader.codePage();
        while (reader.next()) {
            for (int i = 0; i < reader.fields().size(); ++i) {
                try {
                    const QVariant v = reader.value(i);
                    const dbf::FieldType type = reader.fields().at(i).type;
                    if (type == dbf::FieldType::Character || type == dbf::FieldType::Memo)
                        (void)reader.text(i, cp);
                    (void)v.toString();
                } catch (const dbf::RecordError&) {
                }
            }
        }
    } catch (const dbf::Error&) {
    }
    return 0;
}
