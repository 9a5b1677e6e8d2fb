#pragma once

#include "model/Album.h"

#include <QFuture>
#include <QList>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <vector>

// Decodes a snapshot's album list. The walk over the JSON checks every type and case name and
// notes where each text lies in the parser's buffer; every few hundred albums, the QStrings and
// QUrls of those albums (most of the work) are built on a pool thread while the walk goes on.
// The parser and its document must outlive the decoder.
class AlbumListDecoder {
public:
    AlbumListDecoder();
    ~AlbumListDecoder(); // waits for the builds in flight
    AlbumListDecoder(const AlbumListDecoder&) = delete;
    AlbumListDecoder& operator=(const AlbumListDecoder&) = delete;

    // Reads an array of album objects; false when it is no such array. A later read replaces
    // the albums of an earlier one.
    bool read(simdjson::ondemand::value albums);

    // The albums read, once all are built; nothing when one of them has a bad URL.
    std::optional<QList<Album>> albums();

    struct Chunk;

private:
    void startBuilding(std::unique_ptr<Chunk> chunk);
    void waitForBuilds();

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<QFuture<void>> m_builds;
};
