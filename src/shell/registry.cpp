#include "registry.h"

#include <QHash>

namespace shell {

namespace {

QHash<QString, WindowFactory>& factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
}

} // namespace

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
