/*
 * Finds a long-lived register window by class name through the shell registry and wraps it as a
 * Chooser, together with its Table1 dataset and its betuk search field. choose() runs the window
 * modally and reads cancellation from betuk. ChoiceButtons changes the exit button's caption and
 * shows button3 only for its own lifetime.
 */
#include "choosers.h"

#include "db/dataset.h"
#include "shell/registry.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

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
    // A chooser without a search field has nothing to read, so it counts as cancelled.
    return !betuk || betuk->text() == kCancelMarker;
}

ChoiceButtons::ChoiceButtons(const Chooser& chooser, const char* exitButton, const QString& caption)
{
    if (!chooser)
        return;
    m_exit = chooser.window->findChild<QPushButton*>(QString::fromLatin1(exitButton));
    m_cancel = chooser.window->findChild<QPushButton*>(QStringLiteral("button3"));
    if (m_exit)
        m_exit->setText(caption);
    if (m_cancel)
        m_cancel->setVisible(true);
}

ChoiceButtons::~ChoiceButtons()
{
    if (m_exit)
        m_exit->setText(QStringLiteral("Bezárás"));
    if (m_cancel)
        m_cancel->setVisible(false);
}

} // namespace invoicing
