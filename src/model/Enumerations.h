#pragma once

#include <QHashFunctions>
#include <QObject>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

// The settings' small enumerations. Each is stored by its case name; the case lists are in the
// order of the settings' choices. fromRawValue is exact and case-sensitive. QML reads them as
// "Choice" (Choice.windowless).
namespace Choice {
Q_NAMESPACE

enum class MusicServiceKind { appleMusic, spotify };
Q_ENUM_NS(MusicServiceKind)
enum class ShowOnOpenSource { recentlyPlayed, dedicatedPlaylist, likedSongs };
Q_ENUM_NS(ShowOnOpenSource)
enum class ViewSize { small, medium, big };
Q_ENUM_NS(ViewSize)
enum class WindowMode { window, windowless };
Q_ENUM_NS(WindowMode)
enum class PlaybackOrder { inOrder, shuffled };
Q_ENUM_NS(PlaybackOrder)
enum class SummonGesture {
    none,
    threeFingerTap,
    fourFingerTap,
    fiveFingerTap,
    threeFingerDoubleTap,
    fourFingerDoubleTap,
    threeFingerSwipeUp,
    fourFingerSwipeUp,
    threeFingerSwipeDown,
    fourFingerSwipeDown,
};
Q_ENUM_NS(SummonGesture)

} // namespace Choice

using Choice::MusicServiceKind;
using Choice::PlaybackOrder;
using Choice::ShowOnOpenSource;
using Choice::SummonGesture;
using Choice::ViewSize;
using Choice::WindowMode;

template <typename E> struct EnumCases;

template <> struct EnumCases<MusicServiceKind> {
    static constexpr std::array<std::pair<MusicServiceKind, const char*>, 2> all{
        {{MusicServiceKind::appleMusic, "appleMusic"}, {MusicServiceKind::spotify, "spotify"}}};
};
template <> struct EnumCases<ShowOnOpenSource> {
    static constexpr std::array<std::pair<ShowOnOpenSource, const char*>, 3> all{
        {{ShowOnOpenSource::recentlyPlayed, "recentlyPlayed"},
         {ShowOnOpenSource::dedicatedPlaylist, "dedicatedPlaylist"},
         {ShowOnOpenSource::likedSongs, "likedSongs"}}};
};
template <> struct EnumCases<ViewSize> {
    static constexpr std::array<std::pair<ViewSize, const char*>, 3> all{
        {{ViewSize::small, "small"}, {ViewSize::medium, "medium"}, {ViewSize::big, "big"}}};
};
template <> struct EnumCases<WindowMode> {
    static constexpr std::array<std::pair<WindowMode, const char*>, 2> all{
        {{WindowMode::window, "window"}, {WindowMode::windowless, "windowless"}}};
};
template <> struct EnumCases<PlaybackOrder> {
    static constexpr std::array<std::pair<PlaybackOrder, const char*>, 2> all{
        {{PlaybackOrder::inOrder, "inOrder"}, {PlaybackOrder::shuffled, "shuffled"}}};
};
template <> struct EnumCases<SummonGesture> {
    static constexpr std::array<std::pair<SummonGesture, const char*>, 10> all{{
        {SummonGesture::none, "none"},
        {SummonGesture::threeFingerTap, "threeFingerTap"},
        {SummonGesture::fourFingerTap, "fourFingerTap"},
        {SummonGesture::fiveFingerTap, "fiveFingerTap"},
        {SummonGesture::threeFingerDoubleTap, "threeFingerDoubleTap"},
        {SummonGesture::fourFingerDoubleTap, "fourFingerDoubleTap"},
        {SummonGesture::threeFingerSwipeUp, "threeFingerSwipeUp"},
        {SummonGesture::fourFingerSwipeUp, "fourFingerSwipeUp"},
        {SummonGesture::threeFingerSwipeDown, "threeFingerSwipeDown"},
        {SummonGesture::fourFingerSwipeDown, "fourFingerSwipeDown"},
    }};
};

template <typename E> QString rawValue(E value) {
    for (const auto& [c, name] : EnumCases<E>::all)
        if (c == value)
            return QString::fromLatin1(name);
    return {};
}

// False for a value outside the cases (an integer that QML passed).
template <typename E> bool isCase(E value) {
    return !rawValue(value).isEmpty();
}

template <typename E> std::optional<E> fromRawValue(QStringView text) {
    for (const auto& [c, name] : EnumCases<E>::all)
        if (text == QLatin1String(name))
            return c;
    return std::nullopt;
}

namespace Choice {
// Only the one-argument form: Qt derives qHash(value, seed) from it, and a seeded overload of our
// own would make every seeded call (QHash, QSet) ambiguous with Qt's. In the enumerations'
// namespace, where QHash finds it.
template <typename E>
requires requires {
    EnumCases<E>::all;
}
size_t qHash(E value) {
    return ::qHash(rawValue(value));
}
} // namespace Choice
