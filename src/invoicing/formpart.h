#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace invoicing {

// A widget of a window's form, by its component name; a form without it is a programming error.
template <class T>
T* formPart(const QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("the form of ") + window->objectName().toStdString() + " has no " + name);
    return found;
}

} // namespace invoicing
