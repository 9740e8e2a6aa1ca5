/*
 * Sets up the two-column classification-code list on `itjsztj` through CodeListWindow. The print
 * button is enabled only when registers::classificationListPrinter returns a callable, and
 * button22Click calls it with the list's table.
 */
#include "titjsztj.h"
#include "ui_titjsztj.h"

Titjsztj* itjsztj = nullptr;

Titjsztj::Titjsztj(QWidget* parent)
    : CodeListWindow(parent), ui(std::make_unique<Ui::Titjsztj>())
{
    ui->setupUi(this);
    setUpCodeList(QStringLiteral("itjsztj"), QStringLiteral("Azonosító"), 130, QStringLiteral("Megnevezése"), 300);
    connect(ui->button22, &QPushButton::clicked, this, &Titjsztj::button22Click);
    // the printed list "vtszlista.lrf", when the report code is there
    ui->button22->setEnabled(bool(registers::classificationListPrinter()));

    itjsztj = this;
    FormCreate();
}

Titjsztj::~Titjsztj()
{
    if (itjsztj == this)
        itjsztj = nullptr;
}

void Titjsztj::FormCreate()
{
    openList();
}

void Titjsztj::button22Click()
{
    if (const auto& print = registers::classificationListPrinter())
        print(*Table1, this);
}
