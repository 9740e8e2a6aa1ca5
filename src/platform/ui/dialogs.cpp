#include "dialogs.h"

#include "printers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ui {

namespace {

struct Script {
    bool on = false;
    QList<QVariant> answers;
    QStringList shown;
};

Script& script()
{
    static Script s;
    return s;
}

std::function<void(const QString&)>& unansweredHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The next scripted answer to what was just shown; none left is told to the handler.
QVariant takeAnswer()
{
    auto& s = script();
    if (s.answers.isEmpty()) {
        if (unansweredHandler())
            unansweredHandler()(s.shown.value(s.shown.size() - 1));
        return QVariant();
    }
    return s.answers.takeFirst();
}

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

QString title()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Számlázó program") : name;
}

// A message box that shows its text as it stands: a text from outside (a server's reply, a file)
// is never taken for markup.
int showBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title(), text, buttons, parentWindow());
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Igen"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Nem"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

// File choosers tell a file's type by its name alone. Guessing it from the content opens and
// closes the file, and closing any descriptor of a file drops every POSIX lock that this process
// holds on it: with the working directory's database, SQLite would lose its locks, and the next
// sqlite3 process (the backup script) would take the database for unused and remove the
// write-ahead log that holds the latest commits.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        return info.isDir() ? QFileIconProvider::icon(QFileIconProvider::Folder) : QFileIconProvider::icon(QFileIconProvider::File);
    }

    // The type's name from the MIME database, in the default locale's language.
    QString type(const QFileInfo& info) const override
    {
        QMimeDatabase types;
        const QMimeType mime = info.isDir() ? types.mimeTypeForName(QStringLiteral("inode/directory"))
                                            : types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// The chooser's sizes and dates in the default locale and the program's date text: the file
// system model itself writes them in the system's locale.
class LocalFileTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum { SizeColumn = 1, DateColumn = 3 };

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == SizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            if (index.column() == DateColumn)
                return files->lastModified(source).toString(QStringLiteral("yyyy.MM.dd hh:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The toolkit's own chooser (a platform one may read the files itself), on the name-only provider.
QString runFileDialog(const QString& caption, const QString& dir, const QString& filter, QFileDialog::FileMode mode,
                      QFileDialog::AcceptMode accept)
{
    NameOnlyIconProvider icons;     // outlives the dialog, whose model reads it from another thread
    QFileDialog dialog(parentWindow(), caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setProxyModel(new LocalFileTexts(&dialog));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // a name typed without its extension gets the filter's ("szamla" -> "szamla.pdf")
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    if (accept == QFileDialog::AcceptSave && suffix.hasMatch())
        dialog.setDefaultSuffix(suffix.captured(1));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

// Keeps the print dialog's own output file field hidden: the dialog shows it again when it is
// shown and when another printer is chosen.
class HiddenFileField : public QObject {
public:
    explicit HiddenFileField(QPrintDialog& dialog) : m_dialog(dialog)
    {
        dialog.installEventFilter(this);
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
            connect(printers, &QComboBox::currentIndexChanged, this, &HiddenFileField::hide);
        hide();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            hide();
        return false;
    }

private:
    void hide()
    {
        for (const char* name : {"lOutput", "filename", "fileBrowser"})
            if (QWidget* part = m_dialog.findChild<QWidget*>(QString::fromLatin1(name)))
                part->setVisible(false);
    }

    QPrintDialog& m_dialog;
};

} // namespace

void Dialogs::script(const QList<QVariant>& answers)
{
    auto& s = ui::script();
    s.on = true;
    s.answers = answers;
    s.shown.clear();
}

void Dialogs::unscript()
{
    auto& s = ui::script();
    s.on = false;
    s.answers.clear();
    s.shown.clear();
}

bool Dialogs::scripted()
{
    return ui::script().on;
}

QStringList Dialogs::shown()
{
    return ui::script().shown;
}

void Dialogs::clearShown()
{
    ui::script().shown.clear();
}

int Dialogs::pendingAnswers()
{
    return ui::script().answers.size();
}

void Dialogs::onUnanswered(std::function<void(const QString&)> handler)
{
    unansweredHandler() = std::move(handler);
}

void Dialogs::message(const QString& text)
{
    if (scripted()) {
        ui::script().shown << text;
        return;
    }
    showBox(QMessageBox::Information, text, QMessageBox::Ok);
}

void Dialogs::error(const QString& text)
{
    if (scripted()) {
        ui::script().shown << text;
        return;
    }
    showBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

bool Dialogs::ask(const QString& text)
{
    if (scripted()) {
        ui::script().shown << text;
        return takeAnswer().toBool();
    }
    return showBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString Dialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    if (scripted()) {
        ui::script().shown << caption;
        return takeAnswer().toString();
    }
    return runFileDialog(caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString Dialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    if (scripted()) {
        ui::script().shown << caption;
        const QVariant a = takeAnswer();
        if (a.typeId() == QMetaType::Bool)
            return a.toBool() ? dir : QString();
        return a.toString();
    }
    return runFileDialog(caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString Dialogs::chooseFolder(const QString& caption, const QString& dir)
{
    if (scripted()) {
        ui::script().shown << caption;
        return takeAnswer().toString();
    }
    return runFileDialog(caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen);
}

std::optional<int> Dialogs::choosePrinter(int current)
{
    if (scripted()) {
        ui::script().shown << QStringLiteral("Nyomtató választás");
        const QVariant a = takeAnswer();
        if (!a.isValid())
            return std::nullopt;
        return a.toInt();
    }
    // The toolkit's dialog lists the system's printers and its own PDF file output. The PDF's
    // file is asked for when something is printed on it: the dialog's own file field is hidden,
    // and holds a name it accepts.
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    const QTemporaryDir scratch;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(scratch.filePath(QStringLiteral("nyomtatas.pdf")));
    if (current >= 0 && current < printers.size())
        printer.setPrinterName(printers.at(current).printerName());
    else
        printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer, parentWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    HiddenFileField hidden(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return pdfPrinterIndex();
    for (int i = 0; i < printers.size(); ++i)
        if (printers.at(i).printerName() == printer.printerName())
            return i;
    return std::nullopt;
}

std::optional<QDate> Dialogs::pickDate(const QDate& start)
{
    if (scripted()) {
        ui::script().shown << QStringLiteral("Dátum választás");
        const QVariant a = takeAnswer();
        if (!a.isValid())
            return std::nullopt;
        return a.toDate();
    }
    QDialog dialog(parentWindow());
    dialog.setWindowTitle(QStringLiteral("Dátum"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // month and day names in Hungarian, whatever the system's locale
    calendar->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    if (start.isValid())
        calendar->setSelectedDate(start);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // the program's own captions, whatever language the toolkit speaks
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace ui
