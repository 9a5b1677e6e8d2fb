#pragma once

#include <QString>

// Text from a server, cut to its first `maxLength` characters before it is shown: a label lays
// out a few hundred characters at once, but megabytes for many seconds. A surrogate pair is
// never split.
QString cutServerText(const QString& text, qsizetype maxLength);
