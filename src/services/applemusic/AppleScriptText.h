#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <optional>

// Reading and writing the text of the Music app's scripts and replies. A reply holds records
// joined by line feeds (code 10), each with fields joined by the unit separator (code 31).

inline constexpr QChar replyRecordSeparator{10};
inline constexpr QChar replyFieldSeparator{31};

using ReplyFields = QVarLengthArray<QStringView, 8>;

// Text safe inside a double-quoted AppleScript string: backslashes doubled, double quotes
// escaped, line feeds turned into spaces.
QString escapeForAppleScript(const QString& text);

// The fields of one record; empty fields are kept.
ReplyFields splitReplyFields(QStringView record);

// Calls `use(fields)` for every non-empty record with exactly `fieldCount` fields, in order;
// other records are skipped.
template <typename Use> void forEachReplyRecord(QStringView reply, qsizetype fieldCount, Use use) {
    qsizetype start = 0;
    while (start <= reply.size()) {
        qsizetype end = reply.indexOf(replyRecordSeparator, start);
        if (end < 0)
            end = reply.size();
        const QStringView record = reply.sliced(start, end - start);
        if (!record.isEmpty()) {
            const ReplyFields fields = splitReplyFields(record);
            if (fields.size() == fieldCount)
                use(fields);
        }
        start = end + 1;
    }
}

// A decimal integer: surrounding whitespace and line breaks ignored, an optional sign, then
// digits only, within 64 bits. Anything else gives none.
std::optional<qint64> readReplyInteger(QStringView text);
// A count or ID field: the integer, or 0 when it cannot be read.
qint64 readReplyIntegerOrZero(QStringView text);
// A duration field: a decimal real number truncated toward zero to whole seconds; 0 when it is
// not a finite number within the integer range.
qint64 readReplySeconds(QStringView text);
