/*
 * Answers the modal windows that tests open, through one Guard object that filters the events of
 * the whole application. When a modal top-level window is shown, the filter records it and hands
 * it the first queued answer whose class filter fits, else the newest AnyModal handler; failing
 * both, it fails the test and closes the window. Answers run from a short poll timer once the
 * window is the active modal widget. A 200 ms watch timer fails answers past their deadline and
 * windows left open past theirs, and stops once nothing is queued or open. The Guard is made on
 * first use, or at start for a QApplication.
 */
#include "modalguard.h"

#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <exception>

namespace {

// Long enough for any operation of the suite on a busy two-core machine.
constexpr int kDeadlineMs = 30000;

// An empty class filter matches any window; the deadline runs from the moment the answer is
// queued.
struct Answer {
    std::function<void(QWidget*)> action;
    QByteArray className;
    QString where;
    QDeadlineTimer deadline;
};

// A message box gives its text, other windows their non-empty labels joined, cut to 300
// characters.
QString describe(QWidget* w)
{
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        text = box->text();
    } else {
        QStringList labels;
        for (QLabel* label : w->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                labels << label->text();
        text = labels.join(QStringLiteral(" | "));
    }
    return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                                               text.left(300));
}

// A test that failed already only gets the message; outside a test function there is nothing to fail.
void fail(const QString& message)
{
    if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
}

void closeModal(QWidget* w)
{
    // Posted with w as context so it runs after the current Show event and is dropped if w is
    // destroyed first; the qualified done ends exec without going through an override.
    QTimer::singleShot(0, w, [guard = QPointer<QWidget>(w)] {
        if (!guard || !guard->isVisible())
            return;
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
            dialog->QDialog::done(QDialog::Rejected);
        else
            guard->close();
    });
}

class Guard : public QObject {
public:
    std::deque<Answer> answers;
    // Used as a stack: the newest AnyModal answers.
    QList<std::function<void(QWidget*)>> catchAll;
    // the modal windows shown, each with the time it may stay open
    QList<std::pair<QPointer<QWidget>, QDeadlineTimer>> open;
    QTimer watch;

    Guard()
    {
        watch.setInterval(200);
        connect(&watch, &QTimer::timeout, this, [this] {
            for (auto a = answers.begin(); a != answers.end();) {
                if (a->deadline.hasExpired()) {
                    fail(QStringLiteral("no modal window came for the answer queued at %1").arg(a->where));
                    a = answers.erase(a);
                } else {
                    ++a;
                }
            }
            for (auto& [w, deadline] : open)
                if (w && w->isVisible() && deadline.hasExpired()) {
                    fail(QStringLiteral("a modal window stayed open after its answer: %1").arg(describe(w)));
                    // Renewed so a window whose close is still pending is not failed again on
                    // every tick.
                    deadline = QDeadlineTimer(kDeadlineMs);
                    closeModal(w);
                }
            open.removeIf([](const auto& entry) { return !entry.first || !entry.first->isVisible(); });
            if (answers.empty() && open.isEmpty())
                watch.stop();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Only top-level windows shown modally count; other widgets pass through untouched.
        if (!w->isWindow() || !(w->isModal() || w->testAttribute(Qt::WA_ShowModal)))
            return false;
        open.append({QPointer<QWidget>(w), QDeadlineTimer(kDeadlineMs)});
        watch.start();
        // the first answer queued for a window of this kind
        const auto answer = std::find_if(answers.begin(), answers.end(), [w](const Answer& a) {
            return a.className.isEmpty() || w->inherits(a.className.constData());
        });
        if (answer != answers.end()) {
            // Moved out first because erase invalidates the iterator.
            auto action = std::move(answer->action);
            answers.erase(answer);
            run(w, std::move(action));
        } else if (!catchAll.isEmpty()) {
            // Copied, not removed, so it answers every window until its AnyModal is destroyed.
            run(w, catchAll.last());
        } else {
            fail(QStringLiteral("a modal window that the test did not answer: %1").arg(describe(w)));
            closeModal(w);
        }
        return false;
    }

    // Once the window is the top modal window and active: from its own event loop, after what its
    // showing queued. A window that closed before then is left alone.
    static void run(QWidget* w, std::function<void(QWidget*)> action)
    {
        // Has no parent; it deletes itself after the action runs or when the window closes before
        // its turn.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, guard = QPointer<QWidget>(w), action = std::move(action)] {
            if (!guard || !guard->isVisible()) {
                poll->deleteLater();
                return;
            }
            // A modal window opened above this one holds the answer back until that window closes.
            if (QApplication::activeModalWidget() != guard.data())
                return;
            if (!guard->isActiveWindow()) {
                // as a window manager does when the window above it closed
                guard->activateWindow();
                return;
            }
            // Stopped before the action, which may start a nested event loop in which this timer
            // would fire again.
            poll->stop();
            poll->deleteLater();
            try {
                action(guard.data());
            } catch (const std::exception& e) {
                fail(QStringLiteral("the answer to %1 threw: %2").arg(describe(guard.data()), QString::fromUtf8(e.what())));
                closeModal(guard.data());
            }
        });
        poll->start();
    }
};

Guard* guard()
{
    static Guard* g = nullptr;
    if (!g) {
        g = new Guard;
        qApp->installEventFilter(g);
        modalguard::watchQuestions();
        // Forgetting the Guard when the application goes lets a later application get a new one
        // with its own filter.
        QObject::connect(qApp, &QObject::destroyed, [] { g = nullptr; });
    }
    return g;
}

void installAtStart()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        guard();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStart)

void onNextModal(std::function<void(QWidget*)> action, const char* className, std::source_location where)
{
    Guard* g = guard();
    g->answers.push_back(Answer{std::move(action), QByteArray(className ? className : ""),
                                QStringLiteral("%1:%2").arg(QString::fromUtf8(where.file_name())).arg(where.line()),
                                QDeadlineTimer(kDeadlineMs)});
    // Started here so an answer's deadline expires even if no window is ever shown.
    g->watch.start();
}

AnyModal::AnyModal(std::function<void(QWidget*)> action)
{
    guard()->catchAll.append(std::move(action));
}

AnyModal::~AnyModal()
{
    // Without an application guard() would build a new Guard, so the pop is skipped.
    if (QCoreApplication::instance())
        guard()->catchAll.removeLast();
}

namespace modalguard {

void install()
{
    guard();
}

void checkUnused()
{
    Guard* g = guard();
    while (!g->answers.empty()) {
        fail(QStringLiteral("no modal window came for the answer queued at %1").arg(g->answers.front().where));
        g->answers.pop_front();
    }
}

void watchQuestions()
{
    // a scripted question or chooser without an answer is an unanswered window as well
    ui::Dialogs::onUnanswered([](const QString& text) {
        fail(QStringLiteral("a question or chooser that the test did not answer: \"%1\"").arg(text));
    });
}

int pending()
{
    return int(guard()->answers.size());
}

} // namespace modalguard
