#include "tvarosok.h"
#include "ui_tvarosok.h"

#include <QScreen>

Tvarosok* varosok = nullptr;

Tvarosok::Tvarosok(QWidget* parent)
    : CodeListWindow(parent), ui(std::make_unique<Ui::Tvarosok>())
{
    ui->setupUi(this);
    setUpCodeList(QStringLiteral("varosok"), QStringLiteral("Irszám"), 80, QStringLiteral("Település neve"), 330);
    // Enter in the postcode edit moves to the town name
    connect(ui->DBE_kod, &QLineEdit::returnPressed, this, [this] { ui->DBE_nev->setFocus(); });

    varosok = this;
    FormCreate();
}

Tvarosok::~Tvarosok()
{
    if (varosok == this)
        varosok = nullptr;
}

void Tvarosok::FormCreate()
{
    openList();
    // centred on the desktop
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
