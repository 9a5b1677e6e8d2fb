#pragma once

#include "model/Album.h"
#include "model/UrlDecoder.h"

#include <QFuture>
#include <QList>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <vector>

// Decodes a snapshot's album list. The walk over the JSON checks every type and case name and
// notes where each text lies in the parser's buffer; every few hundred albums, the texts of those
// albums are built on a pool thread while the walk goes on, titles and artists cut as a server's
// are (cutServerText). A decoder that only checks builds nothing. The parser and its document
// must outlive the decoder.
class AlbumListDecoder {
public:
    enum class Mode { build, check };

    explicit AlbumListDecoder(Mode mode = Mode::build);
    ~AlbumListDecoder(); // waits for the builds in flight
    AlbumListDecoder(const AlbumListDecoder&) = delete;
    AlbumListDecoder& operator=(const AlbumListDecoder&) = delete;

    // Reads an array of album objects; false when it is no such array. A later read replaces
    // the albums of an earlier one.
    bool read(simdjson::ondemand::value albums);

    // The albums read, once all are built; nothing when one of them has a bad URL.
    std::optional<QList<Album>> albums();
    // How many albums were read; nothing when one of them has a bad URL. Builds no album.
    std::optional<qsizetype> checkedCount();

    struct Chunk;

private:
    void startBuilding(std::unique_ptr<Chunk> chunk);
    void waitForBuilds();
    // Checks the URLs of a chunk and lets go of it.
    void check(std::unique_ptr<Chunk> chunk);

    Mode m_mode;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<QFuture<void>> m_builds;
    // Check mode: the albums checked so far and whether all their URLs were accepted.
    UrlDecoder m_checkURLs;
    qsizetype m_checked = 0;
    bool m_accepted = true;
};
