#pragma once

#include <QString>

class QDialog;
class QLineEdit;

namespace db {
class Dataset;
}

namespace invoicing {

// A register window used as a chooser: the caller may preset its search field `betuk`, shows
// it modally, then reads `betuk` ("xxx" means cancelled) and the register's current row.
struct Chooser {
    QDialog* window = nullptr;
    db::Dataset* table = nullptr;   // the register's `Table1`
    QLineEdit* betuk = nullptr;

    explicit operator bool() const { return window && table && betuk; }
    // Shows the register modally; true when a row was chosen.
    bool choose();
    bool cancelled() const;
};

// The long-lived register of that class ("Tfugyfelek", "Tfforaktar", "Titjsztj"), or an empty
// chooser when no library provides it.
Chooser chooser(const char* className);

inline const QString kCancelMarker = QStringLiteral("xxx");

} // namespace invoicing
