#pragma once

#include "dataset.h"

class QWidget;

namespace db {

// Ties a widget to a field of the dataset's current row: QLineEdit, QCheckBox, QPlainTextEdit,
// QComboBox, ui::NullableDateEdit or QLabel. The widget shows the current value; a change by the
// user puts the dataset into edit mode and writes the field.
void bind(QWidget* widget, Dataset* dataset, const QString& column);

} // namespace db
