/*
 * Builds a 44-byte canonical WAVE header, all fields little-endian, in front of the unchanged
 * samples.
 */
#include "platform/WavFile.h"

#include <QtEndian>

namespace {
void append32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}
void append16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
} // namespace

QByteArray wavFile(const QByteArray& pcm16, int sampleRate, int channels) {
    const quint16 blockAlign = quint16(channels * 2);
    QByteArray out;
    out.reserve(44 + pcm16.size());
    out.append("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    append32(out, quint32(36 + pcm16.size()));
    out.append("WAVEfmt ");
    append32(out, 16);
    append16(out, 1); // PCM
    append16(out, quint16(channels));
    append32(out, quint32(sampleRate));
    // This is the byte rate. At 44100 Hz and 2 channels, blockAlign is 4, which gives 176400.
    append32(out, quint32(sampleRate) * blockAlign);
    append16(out, blockAlign);
    append16(out, 16);
    out.append("data");
    append32(out, quint32(pcm16.size()));
    out.append(pcm16);
    return out;
}
