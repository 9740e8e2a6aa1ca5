/*
 * Implements the always-on-top working box. It sets itself as the global dolgozom and, on
 * destruction, clears that pointer only if it still points to this box. step and progress process
 * pending events so the box repaints during long work on the same thread.
 */
#include "tdolgozom.h"
#include "ui_tdolgozom.h"

#include <QCoreApplication>

Tdolgozom* dolgozom = nullptr;

Tdolgozom::Tdolgozom(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::Tdolgozom>())
{
    ui->setupUi(this);
    setFixedSize(614, 87);
    dolgozom = this;
}

Tdolgozom::~Tdolgozom()
{
    if (dolgozom == this)
        dolgozom = nullptr;
}

void Tdolgozom::step(const QString& caption)
{
    ui->mitcsinalok->setText(caption);
    QCoreApplication::processEvents();
}

void Tdolgozom::progress(int minimum, int maximum, int position)
{
    ui->hol_tartok->setRange(minimum, maximum);
    ui->hol_tartok->setValue(position);
    QCoreApplication::processEvents();
}
