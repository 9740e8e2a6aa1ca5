#pragma once

#include <QByteArray>
#include <QString>

// A document checked against an XML schema by libxml2, the library xmllint is made of: empty
// when it validates, else the parser's and validator's messages. Each schema is read once per
// process; checks may run from several threads.
QString schemaCheck(const QByteArray& document, const QString& schemaPath);
