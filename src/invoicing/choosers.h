#pragma once

#include "shell/helpers.h"

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;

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

// For the time of a choice the register's exit button carries the caption given and its cancel
// button "button3" is shown; afterwards they read "Bezárás" and the cancel button is hidden.
class ChoiceButtons {
public:
    ChoiceButtons(const Chooser& chooser, const char* exitButton, const QString& caption);
    ~ChoiceButtons();
    ChoiceButtons(const ChoiceButtons&) = delete;
    ChoiceButtons& operator=(const ChoiceButtons&) = delete;

private:
    QPushButton* m_exit = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The long-lived register of that class ("Tfugyfelek", "Tfforaktar", "Titjsztj"), or an empty
// chooser when no library provides it.
Chooser chooser(const char* className);

using shell::kCancelMarker;

} // namespace invoicing
