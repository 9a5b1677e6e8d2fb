#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

using FormFields = QList<std::pair<QString, QString>>;

// An application/x-www-form-urlencoded body: names and values in UTF-8 with every byte but the
// unreserved characters (A-Z a-z 0-9 - . _ ~) percent-encoded, joined by "=" and "&". Unlike a
// URL query, "+", "&", "=" and spaces in a value can't be misread by the server.
QByteArray formUrlEncoded(const FormFields& fields);
