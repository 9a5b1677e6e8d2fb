/*
 * Tests Cover: encode stores JPEG bytes no larger than 600 on the longer side, fromEncoded accepts
 * any image Qt can read, and each newly made cover has its own serial that copies share.
 */
#include "model/Cover.h"

#include "support/ColourMatch.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes the image in the named format into an in-memory buffer and returns the bytes.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return data;
}

} // namespace

TEST(Cover, KeepsJpegBytesAndDecodesToTheCoverSize) {
    const struct {
        QSize image;
        QSize decoded;
    } cases[] = {
        {{300, 200}, {300, 200}},
        {{600, 600}, {600, 600}},
        {{1200, 900}, {600, 450}}, // never larger than the cover size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.image.width()));
        const auto cover = Cover::encode(filled(c.image, QColor(200, 40, 90)));
        ASSERT_TRUE(cover);
        // FF D8 FF is the start of every JPEG file.
        EXPECT_TRUE(cover->bytes().startsWith("\xff\xd8\xff"));
        EXPECT_EQ(cover->size(), c.decoded);
        const QImage image = cover->decode();
        EXPECT_EQ(image.size(), c.decoded);
        // JPEG is lossy, so the centre colour is matched within a tolerance of 3 rather than
        // exactly.
        EXPECT_TRUE(nearColour(image.pixelColor(image.width() / 2, image.height() / 2),
                               QColor(200, 40, 90), 3));
        // A decoded 600-pixel cover is 1.4 MB; the point is to hold far less.
        EXPECT_LT(cover->bytes().size(), image.sizeInBytes() / 10);
    }
    // A null image gives no cover rather than an empty one.
    EXPECT_FALSE(Cover::encode(QImage()));
}

TEST(Cover, TakesAnyReadableImageAndRefusesTheRest) {
    const auto png = Cover::fromEncoded(encoded(filled({40, 30}, Qt::blue), "png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), QSize(40, 30));
    EXPECT_EQ(png->decode().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(Cover::fromEncoded("not an image"));
    EXPECT_FALSE(Cover::fromEncoded({}));
    EXPECT_TRUE(Cover().isNull());
    EXPECT_TRUE(Cover().decode().isNull());
}

TEST(Cover, EachNewCoverHasItsOwnSerialAndCopiesShareIt) {
    const Cover first = Cover::encode(filled({8, 8}, Qt::red)).value();
    const Cover same = first;
    const Cover second = Cover::encode(filled({8, 8}, Qt::red)).value();
    EXPECT_EQ(same.serial(), first.serial());
    EXPECT_NE(second.serial(), first.serial());
    // Decoding the same bytes again makes a new cover, so serials tell covers apart by origin and
    // not by content.
    EXPECT_NE(Cover::fromEncoded(first.bytes())->serial(), first.serial());
}
