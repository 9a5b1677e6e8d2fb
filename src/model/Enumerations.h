#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

// The settings' small enumerations. Each is stored by its case name; the case lists are in the
// order of the settings' choices. fromRawValue is exact and case-sensitive.

enum class MusicServiceKind { appleMusic, spotify };
enum class ShowOnOpenSource { recentlyPlayed, dedicatedPlaylist, likedSongs };
enum class ViewSize { small, medium, big };
enum class WindowMode { window, windowless };
enum class PlaybackOrder { inOrder, shuffled };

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

template <typename E> QString rawValue(E value) {
    for (const auto& [c, name] : EnumCases<E>::all)
        if (c == value)
            return QString::fromLatin1(name);
    return {};
}

template <typename E> std::optional<E> fromRawValue(QStringView text) {
    for (const auto& [c, name] : EnumCases<E>::all)
        if (text == QLatin1String(name))
            return c;
    return std::nullopt;
}

// Only the one-argument form: Qt derives qHash(value, seed) from it, and a seeded overload of our
// own would make every seeded call (QHash, QSet) ambiguous with Qt's.
template <typename E>
requires requires {
    EnumCases<E>::all;
}
size_t qHash(E value) {
    return qHash(rawValue(value));
}
