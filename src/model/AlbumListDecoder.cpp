#include "model/AlbumListDecoder.h"

#include "base/ServerText.h"
#include "model/SnapshotValueReads.h"
#include "model/TextBlock.h"
#include "model/UrlDecoder.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <string_view>

using namespace snapshotvalue;

namespace {

// Albums built at once on one thread: enough to outweigh handing them over, few enough that a
// short list is built on the walking thread alone.
constexpr size_t albumsPerChunk = 512;

// One thread walks the JSON; the others build. Kept apart from the global pool, where a blocking
// job would hold the builds back.
QThreadPool& buildPool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// As much of a stored name as cutServerText() needs to cut it as it would cut the whole: a longer
// text is cut anyway, and a character takes at most three UTF-8 bytes per UTF-16 unit, so this
// keeps more than `longestServerName` units. Ends where a character begins.
std::string_view enoughToCut(std::string_view utf8) {
    constexpr size_t enough = 3 * size_t(longestServerName) + 4;
    if (utf8.size() <= enough)
        return utf8;
    size_t end = enough;
    while ((uchar(utf8[end]) & 0xc0) == 0x80) // a continuation byte
        --end;
    return utf8.substr(0, end);
}

struct RawImage {
    qint64 width;
    std::string_view url;
};

struct RawAlbum {
    std::string_view id, title, artist, groupingKey;
    std::optional<std::string_view> artworkURL, trackID;
    std::optional<MusicServiceKind> service;
    size_t firstImage = 0;
    std::optional<size_t> imageCount; // no "artworkImages"
};

} // namespace

struct AlbumListDecoder::Chunk {
    std::vector<RawAlbum> raw;
    std::vector<RawImage> images;
    qsizetype textRoom = 0; // in a TextBlock, for every text of the raw albums
    QList<Album> albums;
    bool built = false;

    bool read(od::value value);
    void build();
    bool urlsAccepted(UrlDecoder& urls) const;

private:
    bool readImage(od::value value);
};

namespace {

// Builds albums from their raw texts. A text or URL that an album repeats (its grouping key is
// usually its id, its artworkURL one of its images) is built once and shared.
class AlbumBuilder {
public:
    AlbumBuilder(const std::vector<RawImage>& images, qsizetype textRoom)
        : m_images(images), m_texts(textRoom), m_urls(&m_texts) {}

    bool build(const RawAlbum& raw, Album& album) {
        album.id = m_texts.text(raw.id);
        album.title = name(raw.title);
        album.artist = name(raw.artist);
        album.groupingKey = raw.groupingKey == raw.id ? album.id : m_texts.text(raw.groupingKey);
        album.service = raw.service;
        if (raw.trackID)
            album.trackID = m_texts.text(*raw.trackID);
        m_albumURLs.clear();
        if (raw.imageCount) {
            QList<ArtworkImage> images;
            images.reserve(qsizetype(*raw.imageCount));
            for (size_t i = raw.firstImage; i < raw.firstImage + *raw.imageCount; ++i) {
                const RawImage& image = m_images[i];
                auto url = this->url(image.url);
                if (!url)
                    return false;
                images.append(ArtworkImage{image.width, std::move(*url)});
            }
            album.artworkImages = std::move(images);
        }
        if (raw.artworkURL && !(album.artworkURL = url(*raw.artworkURL)))
            return false;
        return true;
    }

private:
    // A stored name is cut as the server's names are: anyone may have written the file.
    QString name(std::string_view utf8) {
        // A text of no more bytes than the limit has no more UTF-16 units either.
        if (utf8.size() <= size_t(longestServerName))
            return m_texts.text(utf8);
        return cutServerText(m_texts.text(utf8), longestServerName);
    }

    std::optional<UrlText> url(std::string_view text) {
        for (const auto& [seen, url] : m_albumURLs)
            if (seen == text)
                return url;
        auto url = m_urls.decode(text);
        if (url)
            m_albumURLs.emplace_back(text, *url);
        return url;
    }

    const std::vector<RawImage>& m_images;
    TextBlock m_texts;
    UrlDecoder m_urls;
    std::vector<std::pair<std::string_view, UrlText>> m_albumURLs;
};

} // namespace

bool AlbumListDecoder::Chunk::readImage(od::value value) {
    od::object object;
    if (value.get_object().get(object))
        return false;
    std::optional<qint64> width;
    std::optional<std::string_view> url;
    for (auto entry : object) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        if (key == "width") {
            if (!(width = readInteger(field.value())))
                return false;
        } else if (key == "url") {
            std::string_view text;
            if (!readText(field.value(), text))
                return false;
            url = text;
        }
    }
    if (!width || !url)
        return false;
    images.push_back({*width, *url});
    textRoom += TextBlock::roomFor(*url);
    return true;
}

bool AlbumListDecoder::Chunk::read(od::value value) {
    od::object object;
    if (value.get_object().get(object))
        return false;
    RawAlbum& album = raw.emplace_back();
    bool hasID = false, hasTitle = false, hasArtist = false, hasGroupingKey = false;
    for (auto entry : object) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        od::value& fieldValue = field.value();
        bool ok = true;
        if (key == "id") {
            ok = hasID = readText(fieldValue, album.id);
        } else if (key == "title") {
            ok = hasTitle = readText(fieldValue, album.title);
            album.title = enoughToCut(album.title);
        } else if (key == "artist") {
            ok = hasArtist = readText(fieldValue, album.artist);
            album.artist = enoughToCut(album.artist);
        } else if (key == "groupingKey") {
            ok = hasGroupingKey = readText(fieldValue, album.groupingKey);
        } else if (key == "artworkURL" || key == "trackID" || key == "service" ||
                   key == "artworkImages") {
            bool null = false;
            if (!readIsNull(fieldValue, null))
                return false;
            if (null)
                continue;
            std::string_view text;
            if (key == "artworkURL") {
                ok = readText(fieldValue, text);
                album.artworkURL = text;
            } else if (key == "trackID") {
                ok = readText(fieldValue, text);
                album.trackID = text;
            } else if (key == "service") {
                ok = readCase(fieldValue, album.service);
            } else {
                od::array items;
                if (fieldValue.get_array().get(items))
                    return false;
                album.firstImage = images.size();
                for (auto item : items) {
                    od::value image;
                    if (std::move(item).get(image) || !readImage(image))
                        return false;
                }
                album.imageCount = images.size() - album.firstImage;
            }
        }
        if (!ok)
            return false;
    }
    if (!(hasID && hasTitle && hasArtist && hasGroupingKey))
        return false;
    for (const std::string_view text : {album.id, album.title, album.artist, album.groupingKey})
        textRoom += TextBlock::roomFor(text);
    for (const auto& text : {album.artworkURL, album.trackID})
        if (text)
            textRoom += TextBlock::roomFor(*text);
    return true;
}

void AlbumListDecoder::Chunk::build() {
    AlbumBuilder builder(images, textRoom);
    albums.resize(qsizetype(raw.size()));
    Album* out = albums.data();
    for (const RawAlbum& album : raw)
        if (!builder.build(album, *out++))
            return;
    built = true;
}

bool AlbumListDecoder::Chunk::urlsAccepted(UrlDecoder& urls) const {
    for (const RawImage& image : images)
        if (!urls.accepts(image.url))
            return false;
    for (const RawAlbum& album : raw)
        if (album.artworkURL && !urls.accepts(*album.artworkURL))
            return false;
    return true;
}

AlbumListDecoder::AlbumListDecoder(Mode mode) : m_mode(mode) {}

AlbumListDecoder::~AlbumListDecoder() {
    waitForBuilds();
}

bool AlbumListDecoder::read(od::value value) {
    waitForBuilds();
    m_chunks.clear();
    m_checked = 0;
    m_accepted = true;
    od::array items;
    if (value.get_array().get(items))
        return false;
    auto chunk = std::make_unique<Chunk>();
    for (auto item : items) {
        od::value album;
        if (std::move(item).get(album) || !chunk->read(album))
            return false;
        if (chunk->raw.size() == albumsPerChunk) {
            if (m_mode == Mode::build)
                startBuilding(std::move(chunk));
            else
                check(std::move(chunk));
            chunk = std::make_unique<Chunk>();
        }
    }
    m_chunks.push_back(std::move(chunk)); // the rest is built or checked on this thread, later
    return true;
}

void AlbumListDecoder::startBuilding(std::unique_ptr<Chunk> chunk) {
    m_builds.push_back(QtConcurrent::run(&buildPool(), &Chunk::build, chunk.get()));
    m_chunks.push_back(std::move(chunk));
}

void AlbumListDecoder::waitForBuilds() {
    // A build not yet started runs on this thread: the latest first, as the pool takes the
    // earliest.
    for (auto build = m_builds.rbegin(); build != m_builds.rend(); ++build)
        build->waitForFinished();
    m_builds.clear();
}

std::optional<QList<Album>> AlbumListDecoder::albums() {
    Q_ASSERT(m_mode == Mode::build);
    if (m_chunks.empty())
        return std::nullopt;
    m_chunks.back()->build();
    waitForBuilds();
    qsizetype count = 0;
    for (const auto& chunk : m_chunks) {
        if (!chunk->built)
            return std::nullopt;
        count += chunk->albums.size();
    }
    QList<Album> albums;
    albums.reserve(count);
    for (const auto& chunk : m_chunks)
        albums.append(std::move(chunk->albums));
    m_chunks.clear();
    return albums;
}

void AlbumListDecoder::check(std::unique_ptr<Chunk> chunk) {
    m_accepted = m_accepted && chunk->urlsAccepted(m_checkURLs);
    m_checked += qsizetype(chunk->raw.size());
}

std::optional<qsizetype> AlbumListDecoder::checkedCount() {
    Q_ASSERT(m_mode == Mode::check);
    if (m_chunks.empty())
        return std::nullopt;
    check(std::move(m_chunks.back()));
    m_chunks.clear();
    return m_accepted ? std::optional(m_checked) : std::nullopt;
}
