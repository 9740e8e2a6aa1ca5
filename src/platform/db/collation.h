#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace db {

// The Hungarian alphabetical order of names (the letters first, accents after them, case ignored),
// as ICU's Hungarian collation gives it whatever the process locale is. It is registered on the
// connection under this name, so that a query orders by it with "ORDER BY column COLLATE MAGYAR".
inline constexpr const char kNameCollation[] = "MAGYAR";

// <0, 0 or >0 as a comes before, with or after b in that order.
int compareNames(QStringView a, QStringView b);
// A key that compares as compareNames compares its text: for sorting many names in memory.
QCollatorSortKey nameSortKey(const QString& text);

// Registers the collation on an open SQLite handle.
void registerNameCollation(sqlite3* handle);

} // namespace db
