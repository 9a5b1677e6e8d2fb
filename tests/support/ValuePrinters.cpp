/*
 * Gives GoogleTest readable text for Qt values, the program's model records and the settings'
 * enumerations when an assertion prints them. Qt types go through printDebugForm, which captures
 * QDebug's output in a QString and copies it to the stream. Records go through RecordPrinter,
 * which prints each field with testing::PrintToString, so Qt values and enumerations inside a
 * record reach the overloads here as well. Enumerations print the text that rawValue gives them.
 * Each RecordPrinter is built, fed fields and ended within one chained expression, because it
 * writes to the stream as it goes.
 */
#include "support/ValuePrinters.h"

#include "base/KeyCombo.h"
#include "model/Album.h"
#include "model/AlbumTrack.h"
#include "model/Enumerations.h"
#include "model/UserPlaylist.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRect>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Qt's own debug form of a value: quoted and escaped text, the type named where it helps.
template <typename T> void printDebugForm(const T& value, std::ostream* os) {
    QString text;
    // The temporary QDebug writes into `text` and is destroyed at the end of this statement, so
    // the string is complete before it is copied out. nospace() drops the spaces QDebug would put
    // between items, but its quoting of strings stays.
    QDebug(&text).nospace() << value;
    *os << text.toStdString();
}

// Prints a record as Name{field: value, ...}, each value as GoogleTest prints it.
class RecordPrinter {
public:
    // The name and the opening brace are written at once, so the text builds up on the stream in
    // the order of the calls.
    RecordPrinter(std::ostream* os, const char* name) : m_os(*os) { m_os << name << '{'; }
    template <typename T> RecordPrinter& field(const char* name, const T& value) {
        // The first field gets the empty separator and every later one gets ", ". For example,
        // fields a=1 then b=2 on record R print R{a: 1, b: 2}.
        m_os << m_separator << name << ": " << testing::PrintToString(value);
        m_separator = ", ";
        return *this;
    }
    // This writes the closing brace and nothing else. Without end() the record text is left open.
    void end() { m_os << '}'; }

private:
    // This is a reference, so the stream must outlive the printer. Each PrintTo below keeps the
    // printer alive for a single expression only.
    std::ostream& m_os;
    const char* m_separator = "";
};

} // namespace

void PrintTo(const QByteArray& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QChar& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QColor& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QDate& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QDateTime& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QJsonArray& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QJsonObject& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QJsonValue& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QJsonValueConstRef& value, std::ostream* os) {
    // The const ref is turned into a QJsonValue first, so it prints in the same form as a plain
    // QJsonValue.
    printDebugForm(QJsonValue(value), os);
}
void PrintTo(const QPoint& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QPointF& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QRect& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QRectF& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QSize& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QSizeF& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QString& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QTime& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QUrl& value, std::ostream* os) {
    printDebugForm(value, os);
}
void PrintTo(const QVariant& value, std::ostream* os) {
    printDebugForm(value, os);
}

void PrintTo(const Album& value, std::ostream* os) {
    RecordPrinter(os, "Album")
        .field("id", value.id)
        .field("title", value.title)
        .field("artist", value.artist)
        .field("artworkURL", value.artworkURL)
        .field("groupingKey", value.groupingKey)
        .field("service", value.service)
        .field("trackID", value.trackID)
        .field("artworkImages", value.artworkImages)
        .end();
}

void PrintTo(const AlbumTrack& value, std::ostream* os) {
    RecordPrinter(os, "AlbumTrack")
        .field("id", value.id)
        .field("title", value.title)
        .field("artist", value.artist)
        .field("durationSeconds", value.durationSeconds)
        .field("trackNumber", value.trackNumber)
        .field("discNumber", value.discNumber)
        .field("databaseID", value.databaseID)
        .end();
}

void PrintTo(const ArtworkImage& value, std::ostream* os) {
    RecordPrinter(os, "ArtworkImage").field("width", value.width).field("url", value.url).end();
}

void PrintTo(const KeyCombo& value, std::ostream* os) {
    // After the fields, the combo's display string follows in parentheses, so a failure shows both
    // the raw numbers and the symbols a user would see.
    RecordPrinter(os, "KeyCombo")
        .field("keyCode", value.keyCode)
        .field("carbonModifiers", value.carbonModifiers)
        .end();
    *os << " (" << value.displayString().toStdString() << ')';
}

void PrintTo(const KeyEvent& value, std::ostream* os) {
    RecordPrinter(os, "KeyEvent")
        .field("type", value.type == KeyEvent::Type::keyDown ? "keyDown" : "flagsChanged")
        .field("keyCode", value.keyCode)
        .field("modifierFlags", value.modifierFlags)
        .end();
}

void PrintTo(const UserPlaylist& value, std::ostream* os) {
    RecordPrinter(os, "UserPlaylist").field("id", value.id).field("name", value.name).end();
}

void PrintTo(const UrlText& value, std::ostream* os) {
    // Prints text() through whichever PrintTo overload matches its type.
    PrintTo(value.text(), os);
}

namespace Choice {
namespace {
// Prints rawValue's text bare, without the quotes the QString overload would add.
template <typename E> void printRawValue(E value, std::ostream* os) {
    *os << rawValue(value).toStdString();
}
} // namespace

void PrintTo(MusicServiceKind value, std::ostream* os) {
    printRawValue(value, os);
}
void PrintTo(ShowOnOpenSource value, std::ostream* os) {
    printRawValue(value, os);
}
void PrintTo(ViewSize value, std::ostream* os) {
    printRawValue(value, os);
}
void PrintTo(WindowMode value, std::ostream* os) {
    printRawValue(value, os);
}
void PrintTo(PlaybackOrder value, std::ostream* os) {
    printRawValue(value, os);
}
void PrintTo(SummonGesture value, std::ostream* os) {
    printRawValue(value, os);
}
} // namespace Choice
