#pragma once

#include <QHash>
#include <QString>

// The parts of the freedesktop.org Desktop Entry format that an autostart entry needs.

// One argument of an Exec= value as it is written to the file: quoted, with the characters that
// quoting reserves escaped, '%' doubled and the string escapes of the format applied on top.
QString desktopEntryExecArgument(const QString& argument);

// The keys of the "[Desktop Entry]" group, values as written (no escapes undone). Comments,
// blank lines, other groups and localized keys ("Name[de]") are skipped.
QHash<QString, QString> desktopEntryKeys(const QByteArray& fileContents);
