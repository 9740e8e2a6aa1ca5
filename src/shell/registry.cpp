/*
 * Keeps two process-wide tables keyed by class name: factories that build a window on demand, and
 * guarded pointers to the long-lived windows. Libraries fill the factory table with
 * registerWindow, and createWindow looks a name up in it. setInstance records a built window so
 * that instance and refreshInstance can find it later.
 */
#include "registry.h"

#include "db/dataset.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace shell {

namespace {

QHash<QString, WindowFactory>& factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
}

// QPointer entries turn null when their window is destroyed, so instance() then returns nullptr
// rather than a dangling pointer.
QHash<QString, QPointer<QWidget>>& instances()
{
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

} // namespace

void setInstance(const QString& className, QWidget* window)
{
    // insert replaces any window already stored under the same name.
    instances().insert(className, window);
}

QWidget* instance(const QString& className)
{
    return instances().value(className);
}

void refreshInstance(const QString& className)
{
    if (QWidget* window = instance(className))
        for (db::Dataset* table : window->findChildren<db::Dataset*>())
            if (table->isOpen())
                table->refresh();
}

void registerWindow(const QString& className, WindowFactory factory)
{
    factories().insert(className, std::move(factory));
}

bool hasWindow(const QString& className)
{
    return factories().contains(className);
}

QWidget* createWindow(const QString& className, QWidget* parent)
{
    const auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)(parent);
}

} // namespace shell
