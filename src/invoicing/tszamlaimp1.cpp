#include "tszamlaimp1.h"
#include "ui_tszamlaimp1.h"

#include "choosers.h"
#include "teladasok.h"
#include "workfilemodel.h"

#include "db/bindings.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/tadat.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>

using shell::globals;
using invoicing::WorkFileModel;

namespace {

bool isCash(const QString& paymentMode)
{
    return paymentMode.startsWith(QLatin1Char('K'));
}

} // namespace

Tszamlaimp1::Tszamlaimp1(Teladasok* owner)
    : QDialog(owner), table1(shell::Series::Forint), ui(std::make_unique<Ui::Tszamlaimp1>()),
      m_owner(owner), m_header(owner->Table1)
{
    ui->setupUi(this);
    FormCreate();
}

Tszamlaimp1::~Tszamlaimp1() = default;

void Tszamlaimp1::FormCreate()
{
    const auto& g = globals();
    QFont f = font();
    f.setPointSize(g.font_size > 0 ? g.font_size : 9);
    setFont(f);
    ui->lab_tulajdonos->setText(g.issuer_name);
    ui->lab_cim->setText(g.issuer_street);
    ui->lab_irszam->setText(g.issuer_postcode);
    ui->lab_adoszam->setText(g.issuer_tax_number);

    const std::pair<QWidget*, const char*> bindings[] = {
        {ui->DBEvevokod, "AVKOD"}, {ui->DBEvevonev, "AVNEV1"}, {ui->DBEvevoirszam, "AVIRSZAM"},
        {ui->dbevevovaros, "AVVAROS"}, {ui->DBEvevocim, "AVCIM"}, {ui->Dbe_rendmod, "RENDMOD"},
        {ui->DBcfizmod, "FIZMOD"}, {ui->dbe_teljdat, "TELJ_DAT"}, {ui->dbe_szamlakelte, "DATUM"},
        {ui->dbe_fizhat, "FIZ_HAT"}, {ui->DBMemo1, "MEGJEGYZES"}, {ui->edalap, "SZAMLFT"},
        {ui->edafa, "AFA_ERTEK"}, {ui->edmindosszesen, "MINDOSSZESEN"},
    };
    for (const auto& [widget, column] : bindings)
        db::bind(widget, m_header, QString::fromLatin1(column));
    if (m_header->hasField(QStringLiteral("bank")))
        db::bind(ui->ed_bank, m_header, QStringLiteral("bank"));

    m_model = new WorkFileModel(&table1.table(), this);
    ui->DBGrid1->setModel(m_model);
    for (int c = 0; c < WorkFileModel::ColumnCount; ++c)
        ui->DBGrid1->setColumnWidth(c, WorkFileModel::width(c));
    ui->DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    ui->DBGrid1->installEventFilter(this);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.isValid() && current.row() != table1.table().position())
                    table1.table().moveTo(current.row());
                // leaving the price column recomputes the totals
                if (previous.isValid() && previous.column() == WorkFileModel::Egysegar
                    && current.column() != WorkFileModel::Egysegar)
                    BBTmennyiClick();
            });
    connect(ui->DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == WorkFileModel::Cikkszam)
            productPick();
    });

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tszamlaimp1::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tszamlaimp1::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tszamlaimp1::BitBtn3Click);
    connect(ui->BBTmennyi, &QPushButton::clicked, this, &Tszamlaimp1::BBTmennyiClick);
    connect(ui->BitBtn4, &QPushButton::clicked, this, [this] { calendar(QStringLiteral("TELJ_DAT"), ui->dbe_szamlakelte); });
    connect(ui->BitBtn5, &QPushButton::clicked, this, [this] { calendar(QStringLiteral("DATUM"), ui->dbe_fizhat); });
    connect(ui->BitBtn6, &QPushButton::clicked, this, [this] { calendar(QStringLiteral("FIZ_HAT"), ui->DBGrid1); });
    ui->ed_vonalkod->installEventFilter(this);
    ui->DBcfizmod->installEventFilter(this);

    // Enter in a header field moves on to the next one.
    const QList<QWidget*> chain = {ui->Dbe_rendmod, ui->DBcfizmod, ui->dbe_teljdat, ui->dbe_szamlakelte, ui->dbe_fizhat};
    for (QWidget* w : chain)
        w->installEventFilter(this);

    struct Shortcut {
        const char* caption;
        const char* keys;
        void (Tszamlaimp1::*run)();
    };
    const Shortcut shortcuts[] = {
        {"Vevő kiválasztása", "Alt+V", &Tszamlaimp1::BitBtn3Click},
        {"Bizonylat értéknéke kiszámítása", "Alt+M", &Tszamlaimp1::BBTmennyiClick},
        {"Bizonylat szerkesztésének befejezése", "Alt+Return", &Tszamlaimp1::BitBtn1Click},
    };
    for (const auto& s : shortcuts) {
        auto* action = new QAction(QString::fromUtf8(s.caption), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(s.keys)));
        const auto run = s.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(action);
    }
    auto* cancel = new QAction(QStringLiteral("Bevitel/módosítás megszakítása"), this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &Tszamlaimp1::BitBtn2Click);
    addAction(cancel);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Tszamlaimp1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void Tszamlaimp1::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void Tszamlaimp1::FormActivate()
{
    const QString& mode = m_owner->edit_mode;
    const QString customerCode = m_header->text(QStringLiteral("AVKOD"));
    invoicing::Chooser customers = invoicing::chooser("Tfugyfelek");
    if (customers) {
        if (!customers.table->isOpen())
            customers.table->open();
        if (!customerCode.isEmpty()) {
            // the invoice's own customer, by its whole code; a missing one is not replaced
            m_customerKnown = customers.table->locateExact(QStringLiteral("KOD"), customerCode);
        } else if (mode == QLatin1String("INS")) {
            m_customerKnown = !customers.table->isEmpty();
        }
        if (mode == QLatin1String("MOD") || m_header->number(QStringLiteral("SZAMLFT")) < 0)
            customers.betuk->setText(customerCode);
        else
            customers.betuk->clear();
    }
    dbf::Table& work = table1.table();
    if (work.isOpen())
        work.first();
    if (globals().barcode_reader_used) {
        ui->ed_vonalkod->setFocus();
    } else {
        ui->DBGrid1->setFocus();
        setCurrentColumn(WorkFileModel::Cikkszam);
    }
    {
        const QSignalBlocker block(ui->ed_bank);
        ui->ed_bank->clear();
        ui->ed_bank->addItem(globals().issuer_bank_account);
        ui->ed_bank->addItem(globals().issuer_foreign_bank_account);
        if (m_header->hasField(QStringLiteral("bank")))
            ui->ed_bank->setCurrentText(m_header->text(QStringLiteral("bank")));
    }
    if (work.isOpen())
        BBTmennyiClick();
}

int Tszamlaimp1::currentColumn() const
{
    const QModelIndex current = ui->DBGrid1->currentIndex();
    return current.isValid() ? current.column() : 0;
}

void Tszamlaimp1::setCurrentColumn(int column)
{
    const int row = std::max(0, table1.table().position());
    if (row < m_model->rowCount())
        ui->DBGrid1->setCurrentIndex(m_model->index(row, column));
}

void Tszamlaimp1::BBTmennyiClick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen())
        return;
    work.checkBrowseMode();
    const int remembered = work.position();
    const QString number = m_header->text(QStringLiteral("KOD"));
    double net = 0, vat = 0;
    double bases[4] = {0, 0, 0, 0};
    const double rates[4] = {0, 5, 18, 27};
    for (bool more = work.first(); more; more = work.next()) {
        work.edit();
        work.setValue(QStringLiteral("KOD"), number);
        const double value = work.number(QStringLiteral("EGYSEGAR")) * work.number(QStringLiteral("KESZLET"));
        const double rate = work.number(QStringLiteral("AFA"));
        for (int i = 0; i < 4; ++i)
            if (rate == rates[i])
                bases[i] += value;
        net += value;
        vat += rate * value / 100;
        work.post();
    }
    work.moveTo(remembered);
    if (!m_header->isEditing())
        return;
    m_header->setValue(QStringLiteral("SZAMLFT"), net);
    m_header->setValue(QStringLiteral("AFA_ERTEK"), vat);
    double gross = net + vat;
    if (globals().cash_rounding && isCash(m_header->text(QStringLiteral("FIZMOD"))))
        gross = shell::otrekerekites(gross);
    m_header->setValue(QStringLiteral("MINDOSSZESEN"), gross);
    m_header->setValue(QStringLiteral("ALAP0"), bases[0]);
    m_header->setValue(QStringLiteral("ALAP5"), bases[1]);
    m_header->setValue(QStringLiteral("ALAP18"), bases[2]);
    m_header->setValue(QStringLiteral("ALAP27"), bases[3]);
}

void Tszamlaimp1::deleteEmptyRows()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen())
        return;
    work.checkBrowseMode();
    for (int i = work.recordCount() - 1; i >= 0; --i) {
        work.moveTo(i);
        if (work.number(QStringLiteral("KESZLET")) == 0)
            work.remove();
    }
    work.first();
}

void Tszamlaimp1::copyCustomer(bool withAddressParts)
{
    invoicing::Chooser customers = invoicing::chooser("Tfugyfelek");
    if (!customers || !m_customerKnown || customers.table->isEmpty())
        return;
    const db::Dataset& c = *customers.table;
    const std::pair<const char*, const char*> columns[] = {
        {"AVKOD", "KOD"}, {"AVNEV1", "NEV1"}, {"AVNEV2", "NEV2"}, {"AVCIM", "CIM"},
        {"AVIRSZAM", "IRSZAM"}, {"AVVAROS", "VAROS"}, {"AVADOSZAM", "ADOSZAM"},
    };
    for (const auto& [header, customer] : columns)
        m_header->setValue(QString::fromLatin1(header), c.value(QString::fromLatin1(customer)));
    if (!withAddressParts)
        return;
    for (const char* part : {"r_irszam", "r_varos", "r_kerulet", "r_cimnev", "r_jelleg", "r_hazszam", "r_epulet",
                             "r_lepcsohaz", "r_szint", "r_ajto"})
        m_header->setValue(QString::fromLatin1(part), c.value(QString::fromLatin1(part)));
}

void Tszamlaimp1::BitBtn1Click()
{
    BBTmennyiClick();
    invoicing::Chooser customers = invoicing::chooser("Tfugyfelek");
    if (customers && m_customerKnown && !customers.table->isEmpty())
        Tfomenu::nav_cim_ell(*customers.table);
    deleteEmptyRows();
    copyCustomer(true);
    m_finishing = true;
    accept();
}

void Tszamlaimp1::BitBtn2Click()
{
    m_owner->edit_mode = invoicing::kCancelMarker;
    m_finishing = true;
    deleteEmptyRows();
    QDialog::reject();
}

void Tszamlaimp1::reject()
{
    // Esc cancels, as "Mégsem" does
    BitBtn2Click();
}

void Tszamlaimp1::closeEvent(QCloseEvent* event)
{
    if (!m_finishing) {
        // closed by the window manager: the register keeps the changes, so the totals must match
        BBTmennyiClick();
        deleteEmptyRows();
        m_finishing = true;
        QDialog::done(QDialog::Accepted);
    }
    event->accept();
}

void Tszamlaimp1::dueDateFromCustomer()
{
    invoicing::Chooser customers = invoicing::chooser("Tfugyfelek");
    const int days = customers && !customers.table->isEmpty() ? int(customers.table->integer(QStringLiteral("ATUT_HAT"))) : 0;
    QDate base = m_header->date(QStringLiteral("DATUM"));
    if (!base.isValid()) {
        base = ui::Clock::today();
        for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
            m_header->setValue(QString::fromLatin1(column), base);
    }
    m_header->setValue(QStringLiteral("FIZ_HAT"), base.addDays(days));
}

void Tszamlaimp1::DBcfizmodExit()
{
    if (!m_header->isEditing())
        return;
    const QString mode = ui->DBcfizmod->currentText();
    // in a modification, passing through the box without a change keeps the invoice's dates
    if (m_owner->edit_mode == QLatin1String("MOD") && mode == m_paymentModeOnEntry)
        return;
    const QDate today = ui::Clock::today();
    for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
        m_header->setValue(QString::fromLatin1(column), today);
    if (mode.mid(1, 3) == QLatin1String("tut"))
        dueDateFromCustomer();
}

void Tszamlaimp1::BitBtn3Click()
{
    invoicing::Chooser customers = invoicing::chooser("Tfugyfelek");
    if (!customers)
        return;
    auto* choose = customers.window->findChild<QPushButton*>(QStringLiteral("button2"));
    auto* cancel = customers.window->findChild<QPushButton*>(QStringLiteral("button3"));
    if (choose)
        choose->setText(QStringLiteral("Kiválaszt"));
    if (cancel)
        cancel->setVisible(true);
    customers.window->exec();
    if (choose)
        choose->setText(QStringLiteral("Bezárás"));
    if (cancel)
        cancel->setVisible(false);
    if (!customers.cancelled() && !customers.table->isEmpty() && m_header->isEditing()) {
        Tfomenu::nav_cim_ell(*customers.table);
        m_customerKnown = true;
        copyCustomer(false);
        if (ui::dateText(m_header->date(QStringLiteral("DATUM"))) < QLatin1String("2")) {
            const QDate today = ui::Clock::today();
            for (const char* column : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
                m_header->setValue(QString::fromLatin1(column), today);
        }
        customers.betuk->clear();
        const QString customerMode = customers.table->text(QStringLiteral("FIZMOD"));
        if (!customerMode.isEmpty())
            m_header->setValue(QStringLiteral("FIZMOD"), customerMode);
        if (m_header->text(QStringLiteral("FIZMOD")).contains(QLatin1String("uta")))
            dueDateFromCustomer();
    }
    ui->Dbe_rendmod->setFocus();
}

void Tszamlaimp1::calendar(const QString& column, QWidget* next)
{
    const QDate current = m_header->date(column);
    const auto picked = ui::Dialogs::pickDate(current.isValid() ? current : ui::Clock::today());
    if (picked && m_header->isEditing())
        m_header->setValue(column, *picked);
    next->setFocus();
    if (next == ui->DBGrid1)
        setCurrentColumn(WorkFileModel::Cikkszam);
}

void Tszamlaimp1::fillRowFromProduct(const db::Dataset& product)
{
    // the rate is checked before the row is touched, so a bad one changes nothing
    bool ok = false;
    const int rate = product.text(QStringLiteral("AFA")).trimmed().toInt(&ok);
    if (!ok) {
        ui::Dialogs::message(QStringLiteral("A termék ÁFA kulcsa (\"%1\") nem egész szám.").arg(product.text(QStringLiteral("AFA"))));
        return;
    }
    dbf::Table& work = table1.table();
    work.edit();
    work.setValue(QStringLiteral("NEV"), product.value(QStringLiteral("NEV")));
    work.setValue(QStringLiteral("ITJ"), product.value(QStringLiteral("ITJSZTJ")));
    work.setValue(QStringLiteral("AFA"), rate);
    work.setValue(QStringLiteral("KESZLET"), 1);
    work.setValue(QStringLiteral("MEGYSEG"), product.value(QStringLiteral("MEGYSEG")));
    work.setValue(QStringLiteral("CIKKSZAM"), product.value(QStringLiteral("KOD")));
    work.setValue(QStringLiteral("KOD"), m_header->text(QStringLiteral("KOD")));
    work.setValue(QStringLiteral("EGYSEGAR"), product.number(QStringLiteral("ELADAR")));
    work.post();
}

void Tszamlaimp1::productPick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen() || work.isEmpty())
        return;
    setCurrentColumn(WorkFileModel::Nev);
    invoicing::Chooser products = invoicing::chooser("Tfforaktar");
    if (products) {
        const QString code = work.text(QStringLiteral("CIKKSZAM"));
        if (!code.isEmpty())
            products.betuk->setText(code);
        if (products.choose() && !products.table->isEmpty())
            fillRowFromProduct(*products.table);
        products.betuk->clear();
    }
    setCurrentColumn(WorkFileModel::Keszlet);
}

void Tszamlaimp1::classificationPick()
{
    dbf::Table& work = table1.table();
    if (!work.isOpen() || work.isEmpty())
        return;
    invoicing::Chooser codes = invoicing::chooser("Titjsztj");
    if (!codes)
        return;
    codes.betuk->setText(work.text(QStringLiteral("ITJ")));
    if (codes.choose() && !codes.table->isEmpty()) {
        work.edit();
        work.setValue(QStringLiteral("ITJ"), codes.table->value(QStringLiteral("KOD")));
        work.post();
    }
    codes.betuk->clear();
}

void Tszamlaimp1::gridEnter()
{
    dbf::Table& work = table1.table();
    int column = currentColumn();
    if (column == WorkFileModel::Egysegar) {
        if (work.position() < work.recordCount() - 1)
            work.moveTo(work.position() + 1);
        setCurrentColumn(WorkFileModel::Ssz);
        column = WorkFileModel::Ssz;
        if (globals().barcode_reader_used)
            ui->ed_vonalkod->setFocus();
    }
    if (column == WorkFileModel::Keszlet) {
        setCurrentColumn(WorkFileModel::Egysegar);
        column = WorkFileModel::Egysegar;
    }
    if (column == WorkFileModel::Afa0) {
        setCurrentColumn(WorkFileModel::Itjugrato);
        column = WorkFileModel::Itjugrato;
        classificationPick();
    }
    if (column == WorkFileModel::Cikkszam) {
        productPick();
        column = currentColumn();
    }
    if (column == WorkFileModel::Ssz)
        setCurrentColumn(WorkFileModel::Cikkszam);
}

void Tszamlaimp1::ed_vonalkodKeyPress()
{
    QString code = ui->ed_vonalkod->text();
    code.replace(QStringLiteral("ö"), QStringLiteral("0"));
    ui->ed_vonalkod->setText(code);
    db::Dataset local(QStringLiteral("cikktorzs"));
    db::Dataset& products = adat ? *adat->tcikktorzs : local;
    products.open();
    if (!products.locateExact(QStringLiteral("vonalkod"), code)) {
        products.close();
        ui::Dialogs::message(QStringLiteral("Ismeretlen vonalkód."));
        ui->ed_vonalkod->clear();
        return;
    }
    dbf::Table& work = table1.table();
    bool placed = false;
    for (bool more = work.first(); more; more = work.next()) {
        if (work.text(QStringLiteral("CIKKSZAM")).isEmpty()) {
            fillRowFromProduct(products);
            placed = true;
            break;
        }
    }
    products.close();
    if (!placed)
        return;
    ui->ed_vonalkod->clear();
    setCurrentColumn(WorkFileModel::Keszlet);
    ui->DBGrid1->setFocus();
}

bool Tszamlaimp1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == ui->DBcfizmod)
        m_paymentModeOnEntry = ui->DBcfizmod->currentText();
    if (event->type() == QEvent::FocusOut && watched == ui->DBcfizmod)
        DBcfizmodExit();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ui->DBGrid1 && (enter || key->key() == Qt::Key_Tab) && key->modifiers() == Qt::NoModifier) {
        gridEnter();
        return true;
    }
    if (watched == ui->ed_vonalkod && enter) {
        ed_vonalkodKeyPress();
        return true;
    }
    if (enter && key->modifiers() == Qt::NoModifier) {
        // the header fields: Enter moves on
        const QList<QWidget*> chain = {ui->Dbe_rendmod, ui->DBcfizmod, ui->dbe_teljdat, ui->dbe_szamlakelte, ui->dbe_fizhat};
        const int at = int(chain.indexOf(qobject_cast<QWidget*>(watched)));
        if (at >= 0) {
            if (at + 1 < chain.size()) {
                chain.at(at + 1)->setFocus();
            } else {
                ui->DBGrid1->setFocus();
                setCurrentColumn(WorkFileModel::Cikkszam);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
