// Writes the seed corpus of fuzz_dbfreader: the test fixtures' tables, packed with their memo files.
#include "input.h"
#include "support/dbffixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using dbffixture::Level;

// Reads a whole file. A file that cannot be opened, such as a memo file that was never written,
// gives an empty array, so that seed holds only the length prefix and the table.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, kept apart from the 1 returned when a seed file cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;

    QList<dbffixture::Table> tables;
    // Each level gives two tables, one with the memo column and one without. The empty table
    // follows, so five seeds come out, seed0 to seed4.
    for (Level level : {Level::Four, Level::Seven}) {
        dbffixture::Table t;
        t.level = level;
        t.columns = {{"KOD", 'C', 5}, {"NEV", 'C', 30}, {"AR", 'N', 10, 2}, {"SULY", 'F', 8, 3}, {"DATUM", 'D'},
                     {"JO", 'L'}, {"MEGJ", 'M'}};
        t.rows = {{"A1", "Árvíztűrő tükörfúrógép", 12.5, -0.25, QDate(2004, 2, 29), true, "egy memó"},
                  {"B2", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                  {"C3", "törölt", 1, 1, QDate(2001, 1, 1), false, QString(600, QLatin1Char('x'))}};
        t.deleted = {2};
        if (level == Level::Seven) {
            // The added columns go after MEGJ, so index 6 still names the memo column when the
            // plain copy drops it. Each row gets one value per added column, so it stays as wide
            // as the columns.
            t.columns += QVector<dbffixture::Column>{{"DB", 'I'}, {"SOR", '+'}, {"ERTEK", 'O'}, {"IDO", '@'}};
            t.rows[0] += QVariantList{-42, 1, 1.5, QDateTime(QDate(2003, 5, 6), QTime(7, 8, 9))};
            t.rows[1] += QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
            t.rows[2] += QVariantList{7, 2, -2.0, QDateTime(QDate(1999, 1, 1), QTime(0, 0))};
        }
        tables << t;
        dbffixture::Table plain = t;        // without the memo field
        plain.columns.removeAt(6);
        for (QVariantList& row : plain.rows)
            row.removeAt(6);
        tables << plain;
    }
    dbffixture::Table empty;
    empty.columns = {{"KOD", 'C', 5}};
    tables << empty;

    int n = 0;
    for (const dbffixture::Table& t : tables) {
        const QString path = work.filePath(QStringLiteral("t%1.dbf").arg(n));
        dbffixture::write(path, t);
        // The memo file shares the table's base name, t1.dbt beside t1.dbf, so each seed pairs a
        // table with its own memo file.
        const QByteArray memo = contents(work.filePath(QStringLiteral("t%1.dbt").arg(n)));
        QFile f(out.filePath(QStringLiteral("seed%1").arg(n)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write(fuzzinput::pack(contents(path), memo));
        ++n;
    }
    std::printf("make_corpus: %d inputs in %s\n", n, argv[1]);
    return 0;
}
