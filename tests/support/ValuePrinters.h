#pragma once

// Forced into every test source. GoogleTest prints a value it has no printer for as a dump of
// its bytes (a QString as "{ 2-byte object <53-00>, ... }"). These overloads, which it finds in
// the values' namespaces, print Qt's values and the program's records as text, alone or inside
// std::optional and containers.
#include <iosfwd>

class QByteArray;
class QChar;
class QColor;
class QDate;
class QDateTime;
class QJsonArray;
class QJsonObject;
class QJsonValue;
class QJsonValueConstRef;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QString;
class QTime;
class QUrl;
class QVariant;

struct Album;
struct AlbumTrack;
struct ArtworkImage;
struct KeyCombo;
struct KeyEvent;
struct UserPlaylist;
class UrlText;

void PrintTo(const QByteArray& value, std::ostream* os);
void PrintTo(const QChar& value, std::ostream* os);
void PrintTo(const QColor& value, std::ostream* os);
void PrintTo(const QDate& value, std::ostream* os);
void PrintTo(const QDateTime& value, std::ostream* os);
void PrintTo(const QJsonArray& value, std::ostream* os);
void PrintTo(const QJsonObject& value, std::ostream* os);
void PrintTo(const QJsonValue& value, std::ostream* os);
void PrintTo(const QJsonValueConstRef& value, std::ostream* os);
void PrintTo(const QPoint& value, std::ostream* os);
void PrintTo(const QPointF& value, std::ostream* os);
void PrintTo(const QRect& value, std::ostream* os);
void PrintTo(const QRectF& value, std::ostream* os);
void PrintTo(const QSize& value, std::ostream* os);
void PrintTo(const QSizeF& value, std::ostream* os);
void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QTime& value, std::ostream* os);
void PrintTo(const QUrl& value, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);

void PrintTo(const Album& value, std::ostream* os);
void PrintTo(const AlbumTrack& value, std::ostream* os);
void PrintTo(const ArtworkImage& value, std::ostream* os);
void PrintTo(const KeyCombo& value, std::ostream* os);
void PrintTo(const KeyEvent& value, std::ostream* os);
void PrintTo(const UserPlaylist& value, std::ostream* os);
void PrintTo(const UrlText& value, std::ostream* os);

// The settings' enumerations, by their stored names.
namespace Choice {
enum class MusicServiceKind;
enum class ShowOnOpenSource;
enum class ViewSize;
enum class WindowMode;
enum class PlaybackOrder;
enum class SummonGesture;

void PrintTo(MusicServiceKind value, std::ostream* os);
void PrintTo(ShowOnOpenSource value, std::ostream* os);
void PrintTo(ViewSize value, std::ostream* os);
void PrintTo(WindowMode value, std::ostream* os);
void PrintTo(PlaybackOrder value, std::ostream* os);
void PrintTo(SummonGesture value, std::ostream* os);
} // namespace Choice
