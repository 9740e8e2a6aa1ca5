#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <initializer_list>

// What the operations of the online client share besides the engine: the work folder's files
// and the templates' elements found by position.
namespace taxreport::frame {

inline const QString kValid = QStringLiteral("Valid");
inline const QString kInvalid = QStringLiteral("Hibás!");

[[noreturn]] void fail(const QString& text);
QString workingDirectory();
// Files of the work folder hold invoices, tokens and signed requests: readable by the owner only.
void writeOwnerOnly(const QString& path, const QByteArray& bytes);
QByteArray withDeclaration(const QDomDocument& doc);
// The bytes in base64 on one line ended by CR LF, as the invoice goes into a request.
QString base64Line(const QByteArray& bytes);
// The n-th element child (from 1), whitespace and comments not counted.
QDomElement childElement(const QDomElement& parent, int n);
QDomElement at(const QDomElement& root, std::initializer_list<int> path, const QString& templateName);
void setText(QDomElement e, const QString& text);
// The placeholder text that the template holds as the element's first child node.
void setPlaceholder(QDomElement e, const QString& text);
void mark(QDomElement e);
void unmark(QDomElement e);
QStringList fileLines(const QByteArray& bytes);
// A reply as the window's pane shows it: the beginning of each line, and the first lines only; the
// file holds it whole.
QStringList paneLines(const QByteArray& bytes);
double whole(double value);

} // namespace taxreport::frame
