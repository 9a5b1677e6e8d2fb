/*
 * Checks the embedded interface sounds and the classes that play them. readWav parses a canonical
 * PCM WAV header, and expectMp3 checks an MP3 frame header's bits before decoding the file to WAV,
 * so the formats and lengths of the embedded data can be asserted. InterfaceSounds is tested
 * against a recording player. EffectSoundPlayer is tested on the WAV files it writes, on starting
 * nothing without an audio output, and on preloading its sounds on a worker thread.
 */
#include "fakes/RecordingSoundPlayer.h"
#include "platform/EffectSoundPlayer.h"
#include "platform/Mp3Decoding.h"
#include "popup/EmbeddedSounds.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QSet>
#include <QSoundEffect>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Fields read from a WAV header; seconds is derived from the data length.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    double seconds = 0;
};

// Reads the format of a canonical PCM WAV file (fmt chunk first, then data).
std::optional<WavFormat> readWav(const QByteArray& file) {
    // Rejects data shorter than a 44-byte minimal header, data that is not RIFF/WAVE with fmt
    // first, and an audio format other than 1, PCM, at offset 20.
    if (file.size() < 44 || !file.startsWith("RIFF") || file.mid(8, 8) != "WAVEfmt " ||
        qFromLittleEndian<quint16>(file.constData() + 20) != 1)
        return std::nullopt;
    // The fmt body starts at 20, so the data chunk header follows at 20 + fmt size, which is 36
    // for the usual 16-byte fmt.
    const auto fmtSize = qFromLittleEndian<quint32>(file.constData() + 16);
    const qsizetype dataChunk = 20 + qsizetype(fmtSize);
    if (file.mid(dataChunk, 4) != "data")
        return std::nullopt;
    WavFormat format;
    format.channels = qFromLittleEndian<quint16>(file.constData() + 22);
    format.sampleRate = int(qFromLittleEndian<quint32>(file.constData() + 24));
    format.bitsPerSample = qFromLittleEndian<quint16>(file.constData() + 34);
    const auto dataBytes = qFromLittleEndian<quint32>(file.constData() + dataChunk + 4);
    // The data chunk must reach exactly to the end of the file, so any trailing chunk makes the
    // read fail.
    if (dataChunk + 8 + qsizetype(dataBytes) != file.size())
        return std::nullopt;
    // Seconds = bytes / bytes per frame / rate; for example, 7008 bytes of 16-bit mono at 48000 Hz
    // is 7008 / 2 / 48000 = 0.073 s.
    format.seconds =
        double(dataBytes) / (format.channels * format.bitsPerSample / 8) / format.sampleRate;
    return format;
}

QByteArray fromBase64(const char* text) {
    return QByteArray::fromBase64(QByteArray(text));
}

// An MPEG-2 Layer III file at 22 050 Hz mono with an ID3v2.4 tag: checked on its bytes, then
// decoded.
void expectMp3(const QByteArray& mp3, double minSeconds, double maxSeconds) {
    // An ID3v2.4 tag opens with "ID3" and major version 4.
    ASSERT_TRUE(mp3.startsWith(QByteArray("ID3\x04", 4)));
    const QByteArray frame = mp3.mid(45, 4);
    EXPECT_EQ(quint8(frame[0]), 0xFF);
    EXPECT_EQ(quint8(frame[1]), 0xF3) << "MPEG-2 Layer III without CRC";
    EXPECT_EQ(quint8(frame[2]) >> 4, 10) << "96 kbit/s (MPEG-2 index)";
    EXPECT_EQ((quint8(frame[3]) >> 6), 3) << "mono";
    // Decoding must give 16-bit mono PCM at 22 050 Hz whose length lies within the given bounds.
    const auto wav = decodeMp3ToWav(mp3);
    ASSERT_TRUE(wav);
    const auto format = readWav(*wav);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->sampleRate, 22050);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_GE(format->seconds, minSeconds);
    EXPECT_LE(format->seconds, maxSeconds);
}

TEST(EmbeddedSoundsTest, SettleSoundIsShortMonoPcmAt48kHz) {
    const auto format = readWav(fromBase64(EmbeddedSounds::settleSoundData));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->sampleRate, 48000);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_NEAR(format->seconds, 0.073, 0.002);
}

TEST(EmbeddedSoundsTest, TicksAreThreeDifferentShortMp3s) {
    QSet<QByteArray> distinct;
    // Each tick must be about 1925 bytes and decode to 0.12 to 0.2 s, and the set then counts how
    // many are distinct.
    for (const char* text : EmbeddedSounds::tickSoundData) {
        const QByteArray mp3 = fromBase64(text);
        SCOPED_TRACE(mp3.size());
        EXPECT_NEAR(mp3.size(), 1925, 10);
        expectMp3(mp3, 0.12, 0.2);
        distinct.insert(mp3);
    }
    EXPECT_EQ(distinct.size(), 3);
}

TEST(EmbeddedSoundsTest, ConfirmSoundIsAnMp3OfAboutOneSecond) {
    const QByteArray mp3 = fromBase64(EmbeddedSounds::confirmSoundData);
    EXPECT_NEAR(mp3.size(), 12270, 50);
    expectMp3(mp3, 0.9, 1.1);
}

TEST(Mp3DecodingTest, DataWithoutAudioGivesNothing) {
    EXPECT_FALSE(decodeMp3ToWav(QByteArray()));
    // 4000 bytes of 'x' hold no audio, and the confirm sound cut to 45 bytes ends where its first
    // frame header would begin.
    EXPECT_FALSE(decodeMp3ToWav(QByteArray(4000, 'x')));
    EXPECT_FALSE(decodeMp3ToWav(fromBase64(EmbeddedSounds::confirmSoundData).left(45)));
}

class InterfaceSoundsTest : public ::testing::Test {
protected:
    FeatureRegistry registry;
    RecordingSoundPlayer player;
    InterfaceSounds sounds{registry, player};
};

TEST_F(InterfaceSoundsTest, EachSoundPlaysItsEmbeddedFile) {
    // Each play hands the player its kind and the decoded embedded bytes, in call order.
    sounds.playSettleSound();
    sounds.playConfirmSound();
    ASSERT_EQ(player.kinds(), (QList<SoundKind>{SoundKind::settle, SoundKind::confirm}));
    EXPECT_EQ(player.played[0].file, fromBase64(EmbeddedSounds::settleSoundData));
    EXPECT_EQ(player.played[1].file, fromBase64(EmbeddedSounds::confirmSoundData));
}

TEST_F(InterfaceSoundsTest, EveryTickPlaysOneOfTheThreeTicksAtRandom) {
    QSet<QByteArray> ticks;
    for (const char* text : EmbeddedSounds::tickSoundData)
        ticks.insert(fromBase64(text));
    QSet<QByteArray> heard;
    for (int step = 0; step < 60; ++step)
        sounds.playTickSound();
    ASSERT_EQ(player.played.size(), 60);
    for (const auto& sound : player.played) {
        EXPECT_EQ(sound.kind, SoundKind::tick);
        EXPECT_TRUE(ticks.contains(sound.file));
        heard.insert(sound.file);
    }
    EXPECT_EQ(heard.size(), 3) << "60 draws of three leave one out with odds below 1e-10";
}

TEST_F(InterfaceSoundsTest, NothingPlaysWithTheSoundsModuleOff) {
    // With the module off, no play reaches the player.
    registry.setSoundsModuleEnabled(false);
    sounds.playTickSound();
    sounds.playSettleSound();
    sounds.playConfirmSound();
    EXPECT_TRUE(player.played.isEmpty());
}

TEST(EffectSoundPlayerTest, EverySoundPlaysFromAWavFileDecodedOnce) {
    EffectSoundPlayer player;
    const struct {
        const char* name;
        QByteArray file;
        int sampleRate;
    } sounds[] = {
        {"settle", fromBase64(EmbeddedSounds::settleSoundData), 48000},
        {"tick", fromBase64(EmbeddedSounds::tickSoundData[0]), 22050},
        {"confirm", fromBase64(EmbeddedSounds::confirmSoundData), 22050},
    };
    for (const auto& sound : sounds) {
        // playableFile turns encoded bytes into a local WAV file at the sound's own rate. The same
        // bytes give the same URL again, and bytes that are not audio give none.
        const std::optional<QUrl> url = player.playableFile(sound.file);
        ASSERT_TRUE(url && url->isLocalFile()) << sound.name;
        QFile wav(url->toLocalFile());
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << sound.name;
        const auto format = readWav(wav.readAll());
        ASSERT_TRUE(format) << sound.name;
        EXPECT_EQ(format->sampleRate, sound.sampleRate) << sound.name;
        EXPECT_EQ(player.playableFile(sound.file), url) << sound.name;
    }
    EXPECT_FALSE(player.playableFile(QByteArray(4000, 'x')));
}

TEST(EffectSoundPlayerTest, WithoutAnAudioOutputNothingIsStarted) {
    // Runs only where there is no default audio output; there, playing must create no QSoundEffect
    // child.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output";
    FeatureRegistry registry;
    EffectSoundPlayer player;
    InterfaceSounds sounds(registry, player);
    sounds.playTickSound();
    sounds.playSettleSound();
    sounds.playConfirmSound();
    EXPECT_TRUE(player.findChildren<QSoundEffect*>().isEmpty());
}

TEST(EffectSoundPlayerTest, PreloadingDecodesEverySoundAwayFromTheMainThread) {
    EffectSoundPlayer player;
    Qt::HANDLE decodingThread = nullptr;
    // The loader runs on the thread preload uses and records that thread's id. All five files it
    // returns must be prepared once the future finishes, with up to 10 s allowed.
    QFuture<void> ready = player.preload([&decodingThread] {
        decodingThread = QThread::currentThreadId();
        return InterfaceSounds::allSoundFiles();
    });
    const QList<QByteArray> files = InterfaceSounds::allSoundFiles();
    ASSERT_EQ(files.size(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready.isFinished(); }, 10000));
    EXPECT_NE(decodingThread, QThread::currentThreadId());
    for (const QByteArray& file : files)
        EXPECT_TRUE(player.isPrepared(file));
}

} // namespace
