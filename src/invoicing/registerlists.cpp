/*
 * Both lists use one preview routine. It loads the template and binds two sources: the given table
 * as it stands and a newly opened settings dataset. It then previews the report and moves the
 * table back to the row it was on.
 */
#include "registerlists.h"

#include "invoiceprint.h"

#include "db/dataset.h"
#include "db/error.h"
#include "report/datasource.h"
#include "report/template.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <exception>

namespace invoicing {

namespace {

bool previewList(const QString& templateFile, db::Dataset& table, QWidget* parent)
{
    try {
        report::Report list = report::loadTemplate(templateFile);
        db::Dataset settings(QStringLiteral("system"));
        settings.open();
        report::DatasetSource rows(table);
        report::DatasetSource settingsRow(settings);
        list.setSource(QString::fromLatin1(kHeaderSource), &rows);
        list.setSource(QString::fromLatin1(kSettingsSource), &settingsRow);
        // An id of 0 means there is no current row, so no move is made. The row is restored on
        // success and also before an exception is rethrown to the outer handler, which reports it.
        const qint64 current = table.id();
        try {
            previewReport(list, parent);
        } catch (...) {
            if (current)
                table.moveToId(current);
            throw;
        }
        if (current)
            table.moveToId(current);
        return true;
    } catch (const std::exception& e) {
        ui::reportError(e);
    }
    return false;
}

} // namespace

bool printProductList(db::Dataset& products, QWidget* parent)
{
    return previewList(QStringLiteral("raklistakod.lrf"), products, parent);
}

bool printClassificationList(db::Dataset& codes, QWidget* parent)
{
    return previewList(QStringLiteral("vtszlista.lrf"), codes, parent);
}

} // namespace invoicing
