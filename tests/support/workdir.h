#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "modalguard.h"

#include <functional>
#include <utility>

class QPushButton;
class QWidget;

// A fresh working directory with the shipped files of dist/ and a database built from
// dist/schema.sql and dist/seed.sql. It becomes the current directory while it lives.
class WorkDir {
public:
    explicit WorkDir(bool openDatabase = true);
    ~WorkDir();

    QString path() const;
    QString file(const QString& name) const;
    void write(const QString& name, const QByteArray& content) const;
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    int count(const QString& table) const;

    static QString sourceDir();
    static QString distDir();

private:
    QTemporaryDir m_dir;
    QString m_previous;
};


// What a user does to a window while a long run started from it goes on: a button pressed (each
// one clicked and its handler called as well, as a click queued behind the run would come),
// "close" (the close box, which must refuse) or "escape" (Esc).
struct RunPress {
    QPushButton* button;
    std::function<void()> handler;
};
// The "action" column of such a test: the presses named by their rows, then the close box and Esc.
void addActionsDuringRun(const QList<std::pair<const char*, const char*>>& pressRows);
// Clicks `start` and does `action` to `window` at the first turn of the events inside the run;
// true when the run had not ended by then (no message shown yet).
bool actDuringRun(QWidget& window, QPushButton* start, const QString& action, const QHash<QString, RunPress>& presses);

#include <QObject>
#include <stdexcept>

// A program's standard output; when it fails, "<program> failed: " and its error output.
QString runProgram(const QString& program, const QStringList& args);

// One key event per character, as a keyboard gives it (QTest's key clicks cover only Latin-1).
void typeText(QWidget* widget, const QString& text);

// A widget found by its object name (the component's name); throws when it is missing.
template <class T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no child named ") + name);
    return found;
}
