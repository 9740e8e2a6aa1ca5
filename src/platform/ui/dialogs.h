#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

// Every message box, question and chooser of the program goes through here, so that tests
// can script the answers and read back every text shown.
class Dialogs {
public:
    static void message(const QString& text);       // an information box with OK
    static bool ask(const QString& text);           // Yes/No; only Yes returns true
    static void error(const QString& text);         // the error dialog
    static QString openFile(const QString& caption, const QString& dir, const QString& filter);
    // `dir` may end in the file name offered
    static QString saveFile(const QString& caption, const QString& dir, const QString& filter);
    static QString chooseFolder(const QString& caption, const QString& dir);
    static std::optional<int> choosePrinter(int current);   // the chosen printer's index
    static std::optional<QDate> pickDate(const QDate& start);

    // Tests: answers are taken in order (bool for ask, QString for files and folders, int for
    // printers, QDate for dates; an invalid QVariant cancels; true for saveFile takes the path
    // offered); every text shown is recorded.
    static void script(const QList<QVariant>& answers = {});
    static void unscript();
    static bool scripted();
    static QStringList shown();
    static void clearShown();
    static int pendingAnswers();
    // Called with the question's text when a scripted question or chooser finds no answer left
    // (it then gets the cancelling answer).
    static void onUnanswered(std::function<void(const QString&)> handler);
};

} // namespace ui
