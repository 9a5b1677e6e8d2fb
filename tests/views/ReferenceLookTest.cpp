// The look of the cards, the caption and the settings window's symbols, frame by frame against
// frames kept in views/reference: a change in how they are drawn must leave the picture as it
// was, within a small tolerance. Each state leaves its frame, the reference and an amplified
// difference in the screenshot folder.
#include "PopupViewHarness.h"
#include "model/ArtworkStore.h"
#include "popup/CoverFlowSlotModel.h"

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// A cover with fine detail, so that a blur or a shifted sample shows: a gradient, thin stripes
// and a checkerboard, different for each album.
QImage texturedCover(int seed) {
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor::fromHsv(seed * 53 % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv(seed * 97 % 360, 160, 70));
    painter.fillRect(image.rect(), gradient);
    for (int x = 0; x < 300; x += 6)
        painter.fillRect(x, 0, 3, 300, QColor(255, 255, 255, 160));
    for (int y = 300; y < 600; y += 20)
        for (int x = (y / 20 % 2) * 20; x < 300; x += 40)
            painter.fillRect(x, y, 20, 20, QColor::fromHsv(seed * 31 % 360, 255, 255));
    painter.fillRect(380, 380, 160, 160, Qt::black);
    painter.fillRect(420, 420, 80, 80, Qt::white);
    return image;
}

struct Difference {
    double mean = 0;   // of each pixel's largest channel difference
    double beyond = 0; // share of pixels that match no reference pixel next to them
    int largest = 0;
};

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Edges that land a fraction of a pixel elsewhere (text drawn through another chain of
// textures) match a reference pixel next to them; anything else drawn differently does not.
Difference compare(const QImage& actual, const QImage& expected, int tolerance, QImage& map) {
    Difference difference;
    map = QImage(actual.size(), QImage::Format_RGB32);
    qint64 sum = 0;
    qint64 beyond = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb drawn = actual.pixel(x, y);
            const int d = channelDifference(drawn, expected.pixel(x, y));
            int nearest = d;
            for (int dy = -1; dy <= 1 && nearest > tolerance; ++dy)
                for (int dx = -1; dx <= 1 && nearest > tolerance; ++dx)
                    if (expected.rect().contains(x + dx, y + dy))
                        nearest = std::min(
                            nearest, channelDifference(drawn, expected.pixel(x + dx, y + dy)));
            sum += d;
            beyond += nearest > tolerance ? 1 : 0;
            difference.largest = std::max(difference.largest, d);
            const int shown = std::min(255, d * 8);
            map.setPixelColor(x, y,
                              nearest > tolerance ? QColor(255, 0, 128) : QColor(0, shown, 0));
        }
    }
    const double pixels = double(actual.width()) * actual.height();
    difference.mean = double(sum) / pixels;
    difference.beyond = double(beyond) / pixels;
    return difference;
}

class ReferenceLookTest : public PopupViewHarness {
protected:
    // Albums a0 ... with textured covers, centre a0, in a window the panel's size for `size`.
    void showTexturedAlbums(int count, ViewSize size = ViewSize::small) {
        settings.setViewSize(size);
        storeSnapshot(Source::recentlyPlayed, albums("a", 0, count));
        create();
        for (int i = 0; i < count; ++i)
            model->artworkStore()->publish(Cover::encode(texturedCover(i)).value(),
                                           QStringLiteral("a%1").arg(i));
        scheduler.advance(1s);
        const QSize sizes[] = {{530, 240}, {660, 300}, {795, 360}};
        showView(sizes[int(size)]);
    }

    // The window as drawn now against the reference frame `name`.
    void expectLooksLikeReference(const QString& name) { expectLike(frame(name), name); }

    void expectLike(const QImage& drawn, const QString& name) {
        const QString screenshots = QStringLiteral(MURRELOW_SCREENSHOT_DIR "/reference-look");
        QDir().mkpath(screenshots);
        drawn.save(screenshots + "/" + name + "-after.png");
        const QImage reference(QStringLiteral(MURRELOW_REFERENCE_DIR "/") + name + ".png");
        ASSERT_FALSE(reference.isNull())
            << "no reference frame " << name.toStdString() << "; the frame drawn now is in "
            << screenshots.toStdString();
        ASSERT_EQ(reference.size(), drawn.size());
        reference.save(screenshots + "/" + name + "-before.png");
        QImage map;
        const Difference difference =
            compare(drawn.convertToFormat(QImage::Format_ARGB32),
                    reference.convertToFormat(QImage::Format_ARGB32), tolerance, map);
        map.save(screenshots + "/" + name + "-difference.png");
        EXPECT_LE(difference.mean, 0.5) << name.toStdString();
        EXPECT_LE(difference.beyond, 0.001)
            << name.toStdString() << ": largest difference " << difference.largest;
    }

    // Largest channel difference that counts as the same colour: a rounding step in a blend.
    static constexpr int tolerance = 16;
};

TEST_F(ReferenceLookTest, CardsAtRest) {
    showTexturedAlbums(20);
    expectLooksLikeReference(QStringLiteral("rest-small"));
}

TEST_F(ReferenceLookTest, CardsAtRestBig) {
    showTexturedAlbums(20, ViewSize::big);
    expectLooksLikeReference(QStringLiteral("rest-big"));
}

// The caption's and the centre card's shadows show on a light ground.
TEST_F(ReferenceLookTest, ShadowsOnALightGround) {
    showTexturedAlbums(20);
    window->setColor(QColor(200, 200, 210));
    expectLooksLikeReference(QStringLiteral("light-ground"));
}

// Half way through a fade of the whole view, item by item and as one picture.
TEST_F(ReferenceLookTest, HalfFaded) {
    showTexturedAlbums(20);
    window->setColor(QColor(200, 200, 210));
    root->setOpacity(0.5);
    expectLooksLikeReference(QStringLiteral("half-faded"));
}

TEST_F(ReferenceLookTest, HalfFadedAsOnePicture) {
    showTexturedAlbums(20);
    window->setColor(QColor(200, 200, 210));
    QQmlProperty(root, QStringLiteral("layer.enabled")).write(true);
    root->setOpacity(0.5);
    expectLooksLikeReference(QStringLiteral("half-faded-as-one"));
}

TEST_F(ReferenceLookTest, HoveredCentreCard) {
    showTexturedAlbums(20);
    const double card = cardModel().card();
    QQuickItem* flow = find(QStringLiteral("coverFlow"));
    // Right of and below the centre card's middle: the card tilts and the glow follows.
    cardModel().hoverMoved(flow->width() / 2 + card * 0.3,
                           flow->height() / 2 - 0.025 * card - 11 + card * 0.2);
    advance(50ms);
    advance(1s);
    expectLooksLikeReference(QStringLiteral("hovered"));
}

// The moving states leave the caption out: which album it names while it fades is not a matter
// of look.
TEST_F(ReferenceLookTest, MidWheelStep) {
    features.setCaptionModuleEnabled(false);
    showTexturedAlbums(20);
    model->motion()->scroll({false, {}, {}, 0, -1});
    advance(20ms);
    advance(40ms);
    expectLooksLikeReference(QStringLiteral("wheel-step"));
}

TEST_F(ReferenceLookTest, FastTouchpadFling) {
    features.setCaptionModuleEnabled(false);
    showTexturedAlbums(20);
    model->motion()->scroll({true, ScrollPhase::began, {}, -20, 0});
    for (int i = 0; i < 6; ++i) {
        scheduler.advance(16ms);
        model->motion()->scroll({true, ScrollPhase::changed, {}, -20, 0});
    }
    advance(16ms);
    expectLooksLikeReference(QStringLiteral("fling"));
}

TEST_F(ReferenceLookTest, PlaceholdersWithoutCovers) {
    showAlbums(20, false);
    expectLooksLikeReference(QStringLiteral("placeholders"));
}

TEST_F(ReferenceLookTest, ConfirmedCentreCard) {
    showTexturedAlbums(20);
    model->playback()->confirm();
    advance(60ms);
    expectLooksLikeReference(QStringLiteral("confirmed"));
}

TEST_F(ReferenceLookTest, SettingsSymbols) {
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine.get());
    component.setData(R"(
import QtQuick
import Murrelow.Preferences
Rectangle {
    width: 200
    height: 40
    color: "#2b2b2d"
    Row {
        anchors.centerIn: parent
        spacing: 8
        SymbolImage { name: "paintbrush"; size: 20; color: "white" }
        SymbolImage { name: "play.circle"; size: 20; color: "#98989d" }
        SymbolImage { name: "keyboard"; size: 20; color: "white" }
        SymbolImage { name: "gear"; size: 20; color: "#98989d" }
        SymbolImage { name: "eye"; size: 16; color: "#98989d" }
        SymbolImage { name: "eye.slash"; size: 16; color: "white" }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/murrelow/tests/SymbolsTest.qml")));
    root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = std::make_unique<QQuickWindow>();
    window->resize(200, 40);
    root->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    expectLooksLikeReference(QStringLiteral("symbols"));
}

} // namespace
