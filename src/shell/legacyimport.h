#pragma once

#include "ui/messageerror.h"

#include <QString>

#include <memory>
#include <vector>

class QLabel;

// The import of the registers and settings of the two earlier editions: 1.0.4 (dBase IV tables,
// text in code page 852, folder "forras") and 2.0.0 (dBase 7 tables, folder "forras_fp_szamla200").
namespace shell::legacy {

// How a source value is turned into the target's.
enum class Conversion {
    AsRead,     // copied as read
    Cp852,      // text converted from code page 852
    Rounded,    // a number rounded to whole, a half to the even neighbour
    Number,     // an integer kept as a floating-point number
    AsText,     // an integer kept as its decimal text
    Integer,    // a whole number
};

struct Column {
    const char* source;
    const char* target;
    Conversion conversion = Conversion::AsRead;
};

// One source table and the target table it replaces.
struct Table {
    const char* file;           // as the earlier edition names it; found whatever its case
    const char* target;
    const char* nameColumn;     // target column shown after the code while copying; nullptr: none
    std::vector<Column> columns;
};

enum class Command {
    Settings104, Customers104, Products104, NameDays104, Towns104, Invoices104, Sounds104,
    Settings200, Customers200, Products200,
};

enum class Emptying { Statement, RowByRow };

struct Definition {
    const char* folder;         // under the working directory
    std::vector<Table> tables;  // copied in this order
    Emptying emptying;
    bool settings;              // one row from the source's first, replacing the settings row
};

const Definition& definition(Command command);

// What a command shows while it copies the rows of one table.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void begin(int records) { Q_UNUSED(records); }
    // record: 1-based in the file; caption: the row's code, a blank and its name
    virtual void row(int record, const QString& code, const QString& caption)
    {
        Q_UNUSED(record); Q_UNUSED(code); Q_UNUSED(caption);
    }
};

// The working box `dolgozom` (shown from the start, left shown) and the main window's message
// strip (shown from the start, left showing the last code). Both repaint at most every 40 ms.
std::unique_ptr<Progress> workingBox();
std::unique_ptr<Progress> messageStrip(QLabel* strip);

// A command that could not be carried out: the targets are as they were.
class Error : public ui::MessageError {
public:
    using MessageError::MessageError;
};

// Runs a command in one transaction: opens every source table first, then empties the targets
// and copies the rows. Throws shell::legacy::Error naming the folder, file and row that failed,
// with the targets left as they were. Returns the number of rows copied.
int run(Command command, const QString& workDir, Progress* progress = nullptr);

} // namespace shell::legacy
