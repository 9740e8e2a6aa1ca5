/*
 * A dialog for editing the program-wide colours, one line edit per colour index from 1 to
 * shell::kColourCount. The constructor creates the dataset on `szinek`, connects a picker to each
 * ">" button and connects the three action buttons, then FormCreate opens the table and paints
 * every edit from globals(). The edits are the only working state. Button1Click reads them back,
 * validates them, stores them in the first table row and copies them to globals(). Button3Click
 * replaces the table's contents with the default colours and applies those instead.
 */
#include "tszinbeallitas.h"
#include "ui_tszinbeallitas.h"

#include "colours.h"
#include "globals.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "ui/dialogs.h"

#include <QColorDialog>

using shell::globals;

Tszinbeallitas::Tszinbeallitas(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tszinbeallitas>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("szinek"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    // Each picker button is found by the object name "Button4" followed by the index. The lambda
    // captures i by value, so every button opens the picker for its own index.
    for (int i = 1; i <= shell::kColourCount; ++i) {
        auto* button = findChild<QPushButton*>(QStringLiteral("Button4%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { pickColour(i); });
    }
    connect(ui->Button1, &QPushButton::clicked, this, &Tszinbeallitas::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &Tszinbeallitas::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &Tszinbeallitas::Button3Click);
    FormCreate();
}

Tszinbeallitas::~Tszinbeallitas() = default;

void Tszinbeallitas::FormCreate()
{
    Table1->open();
    for (int i = 1; i <= shell::kColourCount; ++i)
        paint(i, globals().colour[i]);
    for (const char* name : {"black", "maroon", "green", "olive", "navy", "purple", "teal", "gray", "silver", "red",
                             "lime", "yellow", "blue", "fuchsia", "aqua", "white"})
        ui->ColorListBox1->addItem(QString::fromLatin1(name));
}

QLineEdit* Tszinbeallitas::field(int index) const
{
    return findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(index));
}

void Tszinbeallitas::paint(int index, const QColor& colour)
{
    QLineEdit* edit = field(index);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    // The text colour is chosen to contrast with the background: lightness below 128 gives white
    // text. For example, navy (#000080, lightness 64) gets white text and yellow gets black.
    p.setColor(QPalette::Text, colour.lightness() < 128 ? Qt::white : Qt::black);
    edit->setPalette(p);
    edit->setText(shell::colourText(colour));
}

void Tszinbeallitas::pickColour(int index)
{
    const QColor current = shell::colourFromText(field(index)->text());
    // An edit whose text does not parse as a colour opens the picker on that index's default
    // colour.
    QColorDialog dialog(current.isValid() ? current : shell::defaultColour(index), this);
    if (dialog.exec() == QDialog::Accepted)
        paint(index, dialog.currentColor());
}

void Tszinbeallitas::Button1Click()
{
    // The array is one longer than the colour count so that indexes 1 to kColourCount can be used
    // directly; element 0 stays unused.
    QColor colours[shell::kColourCount + 1];
    for (int i = 1; i <= shell::kColourCount; ++i) {
        colours[i] = shell::colourFromText(field(i)->text());
        // Every edit is checked before anything is written. The first invalid one shows the
        // message, takes the focus and ends the save, leaving the table and globals() unchanged.
        if (!colours[i].isValid()) {
            ui::Dialogs::message(QStringLiteral("Hibás szín: \"%1\".\rSzínnevet (például blue) vagy #rrggbb alakú értéket adjon meg.")
                                     .arg(field(i)->text()));
            field(i)->setFocus();
            return;
        }
    }
    // Only the first row holds the colours: an existing first row is edited, and an empty table
    // gets a new row.
    if (Table1->first())
        Table1->edit();
    else
        Table1->append();
    for (int i = 1; i <= shell::kColourCount; ++i)
        Table1->setValue(shell::colourColumn(i), shell::colourText(colours[i]));
    Table1->post();
    // globals() changes only after the row has been posted, so the running program and the stored
    // row are updated in that order.
    for (int i = 1; i <= shell::kColourCount; ++i)
        globals().colour[i] = colours[i];
    accept();
}

void Tszinbeallitas::Button2Click()
{
    reject();
}

void Tszinbeallitas::Button3Click()
{
    // The dataset is closed before the rows are deleted and reopened afterwards, inside the
    // transaction, so it reads the emptied table before the single default row is appended.
    Table1->close();
    {
        db::Transaction transaction;
        db::Connection::exec(QStringLiteral("DELETE FROM szinek"));
        Table1->open();
        Table1->append();
        for (int i = 1; i <= shell::kColourCount; ++i)
            Table1->setValue(shell::colourColumn(i), shell::colourText(shell::defaultColour(i)));
        Table1->post();
        transaction.commit();
    }
    for (int i = 1; i <= shell::kColourCount; ++i)
        globals().colour[i] = shell::defaultColour(i);
    accept();
}
