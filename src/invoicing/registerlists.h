#pragma once

class QWidget;

namespace db {
class Dataset;
}

namespace invoicing {

// The printed lists of two registers, previewed from their templates in the working directory:
// the rows of the register's table as they stand (filter and order), as the source "table1",
// with the settings row as "fomenu.table1". The table's current row is kept. False, after a
// message, when the template cannot be read or the list cannot be shown.
bool printProductList(db::Dataset& products, QWidget* parent = nullptr);            // "raklistakod.lrf"
bool printClassificationList(db::Dataset& codes, QWidget* parent = nullptr);        // "vtszlista.lrf"

} // namespace invoicing
