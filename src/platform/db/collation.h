#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3;

namespace db {

// The Hungarian alphabetical order of names (the letters first, accents after them, case ignored),
// as ICU's Hungarian collation gives it whatever the process locale is. It is registered on the
// connection under this name, so that a query orders by it with "ORDER BY column COLLATE MAGYAR".
inline constexpr const char kNameCollation[] = "MAGYAR";

// <0, 0 or >0 as a comes before, with or after b in that order.
int compareNames(QStringView a, QStringView b);
// A row's name as SQLite stores it, for ordering rows in memory.
struct StoredName {
    qint64 rowid = 0;
    bool null = false;
    QByteArray utf8;        // a text's bytes as stored
};
// The positions of `names` in the order "ORDER BY name COLLATE MAGYAR, rowid" gives them: NULL
// first, then the texts as the registered collation compares their bytes, ties by rowid.
std::vector<int> nameOrder(const std::vector<StoredName>& names);

// Registers the collation on an open SQLite handle.
void registerNameCollation(sqlite3* handle);

} // namespace db
