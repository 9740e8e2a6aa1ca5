#include "choosers.h"

#include "db/dataset.h"
#include "shell/registry.h"

#include <QDialog>
#include <QLineEdit>

namespace invoicing {

Chooser chooser(const char* className)
{
    Chooser c;
    c.window = qobject_cast<QDialog*>(shell::instance(QString::fromLatin1(className)));
    if (c.window) {
        c.table = c.window->findChild<db::Dataset*>(QStringLiteral("Table1"));
        c.betuk = c.window->findChild<QLineEdit*>(QStringLiteral("betuk"));
    }
    return c;
}

bool Chooser::choose()
{
    if (!*this)
        return false;
    window->exec();
    return !cancelled();
}

bool Chooser::cancelled() const
{
    return !betuk || betuk->text() == kCancelMarker;
}

} // namespace invoicing
