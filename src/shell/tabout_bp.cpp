/*
 * Builds the about dialog from its form, fills its three pictures with the style's standard icons
 * at 64 by 64 pixels, and closes it accepted when its button is pressed.
 */
#include "tabout_bp.h"
#include "ui_tabout_bp.h"

#include <QStyle>

Tabout_bp::Tabout_bp(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tabout_bp>())
{
    ui->setupUi(this);
    ui->ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(64, 64));
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(64, 64));
    connect(ui->Button1, &QPushButton::clicked, this, &Tabout_bp::Button1Click);
}

Tabout_bp::~Tabout_bp() = default;

void Tabout_bp::Button1Click()
{
    accept();
}
