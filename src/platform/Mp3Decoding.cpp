/*
 * Decodes an in-memory MP3 with libmpg123 in feed mode. The whole file is fed in one call, then
 * decoded blocks are read and appended until the decoder runs dry. The gathered samples go to
 * wavFile with the last format the decoder reported.
 */
#include "platform/Mp3Decoding.h"

#include "platform/WavFile.h"

#include <memory>
#include <mpg123.h>

std::optional<QByteArray> decodeMp3ToWav(const QByteArray& mp3) {
    if (mp3.isEmpty())
        return std::nullopt;
    int error = MPG123_OK;
    const std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> handle(
        mpg123_new(nullptr, &error), &mpg123_delete);
    if (!handle)
        return std::nullopt;
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);

    // Keep the file's own rate and channels; only the sample encoding is fixed.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open_feed(mh) != MPG123_OK)
        return std::nullopt;
    if (mpg123_feed(mh, reinterpret_cast<const unsigned char*>(mp3.constData()),
                    size_t(mp3.size())) != MPG123_OK)
        return std::nullopt;

    QByteArray pcm;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, buffer, sizeof buffer, &done);
        pcm.append(reinterpret_cast<const char*>(buffer), qsizetype(done));
        if (result == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
            continue;
        }
        if (result == MPG123_OK)
            continue;
        // With the whole file already fed, NEED_MORE means the input is used up, so it ends the
        // loop like DONE. Any other code is a decoding error and gives nothing.
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break;
        return std::nullopt;
    }
    // Data with no decodable frame, such as a text file, leaves no samples or no reported format.
    if (pcm.isEmpty() || rate <= 0 || channels <= 0)
        return std::nullopt;
    return wavFile(pcm, int(rate), channels);
}
