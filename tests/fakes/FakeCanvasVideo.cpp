/*
 * Builds a playable AVI in memory: 12 JPEG frames of 180×320 at 6 frames per second, each frame
 * one colour, blending linearly between two colours. RIFF chunks are assembled from little-endian
 * writers and nested from the inside out. The file holds a header list, a movi list of frame
 * chunks, and an idx1 index that points back into movi.
 */
#include "fakes/FakeCanvasVideo.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QList>

namespace {

constexpr int width = 180;
constexpr int height = 320;
constexpr int framesPerSecond = 6;
constexpr int frameCount = 12;

// RIFF integers are little-endian, so the lowest byte comes first.
void putU32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putU16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

QByteArray chunk(const char* fourcc, const QByteArray& data) {
    QByteArray out(fourcc, 4);
    putU32(out, quint32(data.size()));
    out += data;
    // RIFF pads each chunk to an even length; the pad byte is not counted in the size field.
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray list(const char* type, const QByteArray& contents) {
    return chunk("LIST", QByteArray(type, 4) + contents);
}

QByteArray jpegFrame(QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

QColor mix(QColor from, QColor to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

QByteArray fakeCanvasVideo(QColor from, QColor to) {
    QList<QByteArray> frames;
    qsizetype largest = 0;
    for (int i = 0; i < frameCount; ++i) {
        // t runs from 0 to 1 in steps of 1/11, so the first frame is exactly `from` and the last
        // exactly `to`.
        frames.append(jpegFrame(mix(from, to, double(i) / (frameCount - 1))));
        largest = std::max(largest, frames.last().size());
    }

    QByteArray mainHeader;
    // 1000000 / 6 gives 166666 microseconds per frame.
    putU32(mainHeader, 1000000 / framesPerSecond); // microseconds per frame
    // The maximum data rate is estimated as the largest frame times 6 frames per second.
    putU32(mainHeader, quint32(largest * framesPerSecond));
    putU32(mainHeader, 0);
    putU32(mainHeader, 0x10); // has an index
    putU32(mainHeader, frameCount);
    putU32(mainHeader, 0);
    putU32(mainHeader, 1); // streams
    putU32(mainHeader, quint32(largest));
    putU32(mainHeader, width);
    putU32(mainHeader, height);
    for (int i = 0; i < 4; ++i)
        putU32(mainHeader, 0);

    // The stream type "vids" and the handler "MJPG" mark a Motion-JPEG video stream.
    QByteArray streamHeader("vidsMJPG", 8);
    putU32(streamHeader, 0); // flags
    putU16(streamHeader, 0); // priority
    putU16(streamHeader, 0); // language
    putU32(streamHeader, 0); // initial frames
    putU32(streamHeader, 1); // scale
    // The rate of 6 over the scale of 1 gives 6 frames per second.
    putU32(streamHeader, framesPerSecond);
    putU32(streamHeader, 0); // start
    putU32(streamHeader, frameCount);
    putU32(streamHeader, quint32(largest));
    putU32(streamHeader, 0xffffffff); // quality: default
    putU32(streamHeader, 0);          // sample size: varies
    putU16(streamHeader, 0);
    putU16(streamHeader, 0);
    putU16(streamHeader, width);
    putU16(streamHeader, height);

    QByteArray format;
    // A 40-byte bitmap header; its image size is 180 × 320 × 3 = 172800 bytes.
    putU32(format, 40);
    putU32(format, width);
    putU32(format, height);
    putU16(format, 1);  // planes
    putU16(format, 24); // bits per pixel
    format += QByteArray("MJPG", 4);
    putU32(format, width * height * 3);
    for (int i = 0; i < 4; ++i)
        putU32(format, 0);

    const QByteArray headers =
        list("hdrl", chunk("avih", mainHeader) +
                         list("strl", chunk("strh", streamHeader) + chunk("strf", format)));

    QByteArray movie;
    QByteArray index;
    for (const QByteArray& frame : frames) {
        index += QByteArray("00dc", 4);
        putU32(index, 0x10);                      // key frame
        // Offsets count from the "movi" type, so the first frame chunk is at 4, and each later
        // chunk at 4 plus the bytes already in movie.
        putU32(index, quint32(4 + movie.size())); // from the "movi" type
        putU32(index, quint32(frame.size()));
        movie += chunk("00dc", frame);
    }

    const QByteArray body =
        QByteArray("AVI ", 4) + headers + list("movi", movie) + chunk("idx1", index);
    // The whole file is one RIFF chunk whose form type is "AVI ".
    return chunk("RIFF", body);
}
