#pragma once

#include <functional>
#include <source_location>

class QWidget;

// Every window that a test drives may open a modal window (exec()). The test says beforehand who
// answers it: onNextModal queues an answer for the next modal window shown, AnyModal answers
// every modal window while it lives. A modal window that nobody answers fails the test at once,
// naming its class, title and text, and is closed so that the run goes on. An answer that no
// modal window came for fails the test when the working directory is left, or after a deadline;
// so does a modal window that its answer left open.
//
// The answer runs from the modal window's own event loop once the window is active.

// Runs action on the next modal window shown; with a class name, on the next one of that class
// (answers without one are taken by whatever modal window comes).
void onNextModal(std::function<void(QWidget*)> action, const char* className = nullptr,
                 std::source_location where = std::source_location::current());

class AnyModal {
public:
    explicit AnyModal(std::function<void(QWidget*)> action);
    ~AnyModal();
    AnyModal(const AnyModal&) = delete;
    AnyModal& operator=(const AnyModal&) = delete;
};

namespace modalguard {
// Installs the guard (done when the application starts and by every WorkDir).
void install();
// Fails the current test for every queued answer that nothing came for, and forgets them.
void checkUnused();
// A scripted question or chooser of ui::Dialogs that finds no answer fails the test (on from the
// start; a test that hands its own handler to Dialogs::onUnanswered calls this to put it back).
void watchQuestions();
// How many answers are queued.
int pending();
}
