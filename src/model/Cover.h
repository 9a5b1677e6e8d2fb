#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// An album cover as it is kept in memory: its encoded bytes (the JPEG the artwork folder holds),
// decoded only where it is drawn. A decoded 600-pixel cover takes 1.4 MB, its JPEG a few dozen KB,
// so a whole library's covers can stay at hand.
class Cover {
public:
    Cover() = default;

    // Bytes that decode to an image; decoding them once to be sure, so it blocks.
    static std::optional<Cover> fromEncoded(QByteArray bytes);
    // The image as JPEG at the artwork folder's quality. Blocking.
    static std::optional<Cover> encode(const QImage& image);

    [[nodiscard]] bool isNull() const { return m_bytes.isEmpty(); }
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }
    // The size it decodes to.
    [[nodiscard]] QSize size() const { return m_size; }
    // Tells covers apart: a cover made anew has a new serial, its copies share it.
    [[nodiscard]] quint64 serial() const { return m_serial; }

    // Blocking; orientation applied, the longer side at most the cover size.
    [[nodiscard]] QImage decode() const;
    // The same, just large enough to fill `box` (cropping what sticks out), never enlarged; JPEG
    // decodes a smaller size for less work.
    [[nodiscard]] QImage decodeToFill(QSize box) const;

private:
    Cover(QByteArray bytes, QSize size);

    QByteArray m_bytes;
    QSize m_size;
    quint64 m_serial = 0;
};
