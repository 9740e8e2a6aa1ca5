#pragma once

// Helpers shared by the register tests: rows put straight into the tables, typing into a grid.

#include "support/workdir.h"

#include "registers/registerwindow.h"
#include "ui/processrunner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

// Rows of (KOD, name) in the order given; the name column differs per table.
inline void insertRows(const WorkDir& dir, const QString& table, const QString& nameColumn, const QList<QStringList>& rows)
{
    dir.exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (const QStringList& row : rows)
        dir.exec(QStringLiteral("INSERT INTO %1 (KOD, %2) VALUES (?, ?)").arg(table, nameColumn),
                 {row.value(0), row.value(1)});
}

inline void typeInGrid(registers::RegisterWindow& window, const QString& text)
{
    typeText(window.grid(), text);
}

inline void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Runs action on the next modal window; whatever is still open after it (a failed check inside
// the action returns early) is closed, so that a failing test ends instead of waiting.
inline void inModal(std::function<void(QWidget*)> action)
{
    onNextModal([action](QWidget* shown) {
        QPointer<QWidget> guard(shown);
        action(shown);
        if (guard && guard->isVisible())
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->done(QDialog::Rejected);
    });
}

// The row the grid highlights.
inline int highlightedRow(registers::RegisterWindow& window)
{
    return window.grid()->currentIndex().row();
}

// How often "nincs" was played since the recording was cleared.
inline int nincsPlayed(const WorkDir& dir)
{
    int n = 0;
    for (const QStringList& call : ui::ProcessRunner::recorded())
        if (call == QStringList({"hang.sh", dir.file("nincs.wav"), ">", "hanghiba.txt"}))
            ++n;
    return n;
}
