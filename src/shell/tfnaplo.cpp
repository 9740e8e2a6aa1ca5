/*
 * Shows the change-log dialog and closes it accepted from its button. On every showing it centres
 * itself on its screen's available area rather than on its parent.
 */
#include "tfnaplo.h"
#include "ui_tfnaplo.h"

#include <QScreen>

Tfnaplo::Tfnaplo(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfnaplo>())
{
    ui->setupUi(this);
    connect(ui->button1, &QPushButton::clicked, this, &Tfnaplo::button1Click);
}

Tfnaplo::~Tfnaplo() = default;

void Tfnaplo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // centred on the desktop, not on the main window
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void Tfnaplo::button1Click()
{
    accept();
}
