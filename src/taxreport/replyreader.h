#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace taxreport {

// A reply of the authority read by its elements' names in the authority's namespace, whatever
// prefix it uses, whichever optional blocks it leaves out and however it is indented. Elements of
// other namespaces are skipped. The reading is streaming: nothing is built that grows with the
// nesting, and it stops at a nesting, a size or a number of attributes beyond anything the
// authority's replies hold.
class ReplyReader {
public:
    static constexpr int kMaxDepth = 32;
    // Attributes of one element, namespace declarations included.
    static constexpr int kMaxAttributes = 32;

    // Reads bytes; false when they are not an XML reply of the expected shape (problem() says why).
    // expectedRoots lists the root elements accepted (for example TokenExchangeResponse and
    // GeneralErrorResponse); an empty list accepts any root of the namespace.
    bool read(const QByteArray& bytes, const QStringList& expectedRoots = {});

    QString problem() const { return m_problem; }
    QString root() const { return m_root; }

    // The trimmed text of the first element with this path below the root, names joined by "/"
    // ("result/funcCode"); empty when there is none.
    QString value(const QString& path) const;
    bool has(const QString& path) const;
    // The first element named name anywhere below the element at path, in document order.
    QString firstUnder(const QString& path, const QString& name) const;
    // Every element with this path, in document order.
    QStringList values(const QString& path) const;

    // funcCode, errorCode and message of the result block, as one line cut to a readable length.
    QString resultSummary() const;

    // An error answer for a message: the authority's result when the body holds one, else the
    // body itself as an excerpt.
    static QString describe(const QByteArray& body);
    // A server's text as one line of plain text, cut to a readable length.
    static QString excerpt(const QByteArray& body);
    static QString excerpt(const QString& text);

    static const QString& apiNamespace();

private:
    QString m_problem;
    QString m_root;
    QList<QPair<QString, QString>> m_fields;   // path, text; leaf elements in document order
};

} // namespace taxreport
