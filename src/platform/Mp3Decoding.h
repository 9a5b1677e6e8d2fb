#pragma once

#include <QByteArray>
#include <optional>

// Decodes a whole MP3 file into a 16-bit PCM WAV file at the MP3's own rate and channel count;
// absent when the data holds no decodable audio.
std::optional<QByteArray> decodeMp3ToWav(const QByteArray& mp3);
