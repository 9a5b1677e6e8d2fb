/*
 * Handles the text of the Music app's scripts and replies: it escapes strings for a quoted script
 * literal, splits a record into its fields, and reads integer and seconds fields. Integers are
 * parsed by hand so that overflow is caught exactly. Seconds are read with a C locale, so the
 * result does not depend on the user's locale.
 */
#include "services/applemusic/AppleScriptText.h"

#include <QLocale>
#include <cmath>
#include <limits>

QString escapeForAppleScript(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled before quotes are escaped. Otherwise the backslash added before
    // each quote would be doubled too: a"b would become a\\"b, which ends the string early.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return escaped;
}

ReplyFields splitReplyFields(QStringView record) {
    ReplyFields fields;
    qsizetype start = 0;
    for (;;) {
        // Example: the fields a, unit separator, unit separator, b give "a", "", "b". A trailing
        // separator gives an empty last field, and an empty record gives one empty field.
        const qsizetype end = record.indexOf(replyFieldSeparator, start);
        if (end < 0) {
            fields.append(record.sliced(start));
            return fields;
        }
        fields.append(record.sliced(start, end - start));
        start = end + 1;
    }
}

std::optional<qint64> readReplyInteger(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) {
        negative = text.front() == QLatin1Char('-');
        text = text.sliced(1);
        if (text.isEmpty())
            return std::nullopt;
    }
    // Accumulate toward the negative side, which holds one more value than the positive.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // The check holds the rule value*10 - digit >= lowest without overflowing, since integer
        // division truncates toward zero. For -9223372036854775808 the last step has value
        // -922337203685477580 and digit 8. The bound (lowest+8)/10 equals value, so the step is
        // allowed. A final digit of 9 is rejected.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // +9223372036854775808 accumulates to lowest, which has no positive counterpart.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

qint64 readReplyIntegerOrZero(QStringView text) {
    return readReplyInteger(text).value_or(0);
}

qint64 readReplySeconds(QStringView text) {
    static const QLocale plainNumbers = [] {
        QLocale locale = QLocale::c();
        // Rejecting group separators makes "1,234" fail and give 0, rather than 1234.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double seconds = plainNumbers.toDouble(text.trimmed(), &ok);
    // 2^63 is the first double past the range; every double below it truncates into it.
    constexpr double limit = 9223372036854775808.0;
    if (!ok || !std::isfinite(seconds) || seconds >= limit || seconds < -limit)
        return 0;
    return qint64(std::trunc(seconds));
}
