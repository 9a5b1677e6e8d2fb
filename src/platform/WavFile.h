#pragma once

#include <QByteArray>

// A RIFF/WAVE file around 16-bit signed little-endian PCM samples.
QByteArray wavFile(const QByteArray& pcm16, int sampleRate, int channels);
