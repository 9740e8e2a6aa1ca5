// The main window's legacy import commands (the hidden "Konverzió" menu).
#include "tfomenu.h"
#include "ui_tfomenu.h"

#include "legacyimport.h"
#include "registry.h"
#include "tdolgozom.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

using shell::legacy::Command;

namespace {

// Repaints at most this often while rows are copied; the first row is always shown.
constexpr int kRepaintMs = 40;

// The working box: its bar runs over the source's records, its label names the row.
class BoxProgress : public shell::legacy::Progress {
public:
    void begin(int records) override
    {
        m_records = records;
        m_shown.invalidate();
        if (dolgozom) {
            dolgozom->show();
            dolgozom->progress(1, records, 1);
        }
    }
    void row(int record, const QString&, const QString& caption) override
    {
        if (!dolgozom || (m_shown.isValid() && m_shown.elapsed() < kRepaintMs && record != m_records))
            return;
        m_shown.start();
        dolgozom->progress(1, m_records, record);
        dolgozom->step(caption);
    }

private:
    int m_records = 0;
    QElapsedTimer m_shown;
};

// The main window's message strip: the row's code.
class StripProgress : public shell::legacy::Progress {
public:
    explicit StripProgress(QLabel* strip) : m_strip(strip) {}
    void begin(int) override
    {
        m_shown.invalidate();
        m_strip->show();
        m_strip->raise();
    }
    void row(int, const QString& code, const QString&) override
    {
        if (m_shown.isValid() && m_shown.elapsed() < kRepaintMs)
            return;
        m_shown.start();
        m_strip->setText(code);
        m_strip->repaint();
    }

private:
    QLabel* m_strip;
    QElapsedTimer m_shown;
};

} // namespace

void Tfomenu::createMessageStrip()
{
    auto* uzenet = new QLabel(ui->centralwidget);
    uzenet->setObjectName(QStringLiteral("uzenet"));
    uzenet->setGeometry(0, 0, ui->centralwidget->width(), 28);
    uzenet->setAlignment(Qt::AlignCenter);
    uzenet->setFrameShape(QFrame::Panel);
    uzenet->setAutoFillBackground(true);
    uzenet->hide();
}

void Tfomenu::legacyImport(Command command)
{
    auto* uzenet = findChild<QLabel*>(QStringLiteral("uzenet"));
    // Hidden again however the command ends.
    struct Cleanup {
        QLabel* strip;
        ~Cleanup()
        {
            if (dolgozom)
                dolgozom->hide();
            strip->clear();
            strip->hide();
        }
    } cleanup{uzenet};

    BoxProgress box;
    StripProgress strip(uzenet);
    shell::legacy::Progress* progress = &box;
    if (shell::legacy::spec(command).settings)
        progress = nullptr;
    else if (command == Command::Products200)
        progress = &strip;
    shell::legacy::run(command, QDir::currentPath(), progress);

    if (command == Command::Customers104)
        shell::refreshInstance(QStringLiteral("Tfugyfelek"));
    if (command == Command::Products104)
        shell::refreshInstance(QStringLiteral("Tfforaktar"));
    const bool edition104 = QLatin1String(shell::legacy::spec(command).folder) == QLatin1String("forras");
    ui::Dialogs::message(edition104 ? QStringLiteral("Elkészült")
                                    : QStringLiteral("Az adatok beemelése befejeződött."));
}

void Tfomenu::MenuItem28Click() { legacyImport(Command::Settings104); }
void Tfomenu::MenuItem29Click() { legacyImport(Command::Customers104); }
void Tfomenu::MenuItem30Click() { legacyImport(Command::Products104); }
void Tfomenu::MenuItem31Click() { legacyImport(Command::NameDays104); }
void Tfomenu::MenuItem32Click() { legacyImport(Command::Towns104); }
void Tfomenu::MenuItem26Click() { legacyImport(Command::Invoices104); }
void Tfomenu::MenuItem33Click() { legacyImport(Command::Sounds104); }
void Tfomenu::MenuItem21Click() { legacyImport(Command::Settings200); }
void Tfomenu::MenuItem22Click() { legacyImport(Command::Customers200); }
void Tfomenu::MenuItem25Click() { legacyImport(Command::Products200); }
