#pragma once

#include <QString>

// Names of albums, tracks, artists and playlists: longer than any real one.
constexpr qsizetype longestServerName = 500;

// Text from a server, or read back from a file anyone could have written, cut before it is
// shown: a label lays out a few hundred characters at once, but megabytes for many seconds. A
// cut text ends in "…" within its `maxLength` characters, so the reader sees it was cut. A
// surrogate pair is never split.
QString cutServerText(const QString& text, qsizetype maxLength);
