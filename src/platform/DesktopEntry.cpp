/*
 * Writes one quoted Exec= argument and reads the unlocalized keys of a desktop entry's "[Desktop
 * Entry]" group.
 */
#include "platform/DesktopEntry.h"

#include <QByteArray>
#include <QStringList>

QString desktopEntryExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    // Quoting first: a"b% becomes "a\"b%%", and the escape pass below doubles the backslash,
    // giving "a\\"b%%".
    quoted += u'"';
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(u'%', QStringLiteral("%%"));

    // The file's string escapes are undone before the quoting is read, so escape once more.
    QString escaped;
    escaped.reserve(quoted.size());
    for (QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QHash<QString, QString> desktopEntryKeys(const QByteArray& fileContents) {
    QHash<QString, QString> keys;
    bool inEntryGroup = false;
    const QStringList lines = QString::fromUtf8(fileContents).split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header ends the entry group, so its keys are skipped until "[Desktop
            // Entry]" appears again.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals <= 0 skips lines with no '=' and lines whose key would be empty.
        if (!inEntryGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Localized keys such as Name[de] are skipped, so only unlocalized values are stored.
        if (key.contains(u'['))
            continue;
        if (!keys.contains(key)) // the first of a repeated key counts
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}
