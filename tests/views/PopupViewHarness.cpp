/*
 * Puts the popup's QML root view into a real QQuickWindow over the fixture's view model and gives
 * tests ways to drive and inspect it. showView builds a fresh engine, window and root on each
 * call. The album and tracklist helpers store data, create() the model and run the fake scheduler
 * so that covers and animations settle on virtual time. advance pairs each scheduler step with a
 * card-model layout frame. The find helpers walk the visual item tree from root, so they need
 * showView to have run first.
 */
#include "PopupViewHarness.h"

#include "PopupViews.h"
#include "model/ArtworkStore.h"
#include "popup/CoverFlowSlotModel.h"
#include "support/FrameWait.h"

#include <QDir>
#include <QQmlComponent>
#include <QTest>

using namespace std::chrono_literals;

// Tears down in the reverse order of showView: the root item first, then the window it sits in,
// then the engine that made it.
PopupViewHarness::~PopupViewHarness() {
    delete root;
    window.reset();
    engine.reset();
}

void PopupViewHarness::showView(QSize size, QStringList canvasOrigins) {
    // Each call replaces any earlier engine and window; installPopupViews reads the model's
    // artwork store, so create() must have run.
    engine = std::make_unique<QQmlEngine>();
    installPopupViews(*engine, *model->artworkStore());
    window = std::make_unique<QQuickWindow>();
    window->setColor(Qt::black);
    window->resize(size);
    QQmlComponent component(engine.get(), popupViewUrl());
    // Initial properties are set before the component completes, so the QML sees the view model,
    // settings, feature registry and clock from its first binding on.
    QObject* made =
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(model.get())},
                                               {"settings", QVariant::fromValue(&settings)},
                                               {"registry", QVariant::fromValue(&features)},
                                               {"clock", QVariant::fromValue(&clock)},
                                               {"canvasOrigins", canvasOrigins}});
    root = qobject_cast<QQuickItem*>(made);
    // ASSERT_TRUE returns from this void method on failure, so a component that fails to load
    // stops here and reports its error text.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QColor PopupViewHarness::coverColor(int album) {
    static const QColor colors[] = {Qt::red,    Qt::green, Qt::blue,
                                    Qt::yellow, Qt::cyan,  Qt::magenta};
    // Six colours repeat: album 7 gets 7 % 6 = 1, green, the same as album 1.
    return colors[album % 6];
}

void PopupViewHarness::publishCover(const QString& albumID, QColor color, int side) {
    QImage cover(side, side, QImage::Format_RGB32);
    cover.fill(color);
    // The solid square is encoded and published under albumID, the same way a fetched cover
    // reaches the artwork store.
    model->artworkStore()->publish(Cover::encode(cover).value(), albumID);
}

void PopupViewHarness::showAlbums(int count, bool withCovers) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, count));
    create();
    if (withCovers)
        for (int i = 0; i < count; ++i)
            publishCover(QStringLiteral("a%1").arg(i), coverColor(i));
    // Runs one virtual second of scheduled work before the view is built.
    scheduler.advance(1s);
    showView();
}

void PopupViewHarness::openTrackList(const QList<AlbumTrack>& tracks) {
    service(settings.musicServiceKind()).ops.forceLoadTracks.setResult(tracks);
    window->resize(605, 535);
    // Waits up to five seconds for the root to follow the window to the tracklist height before
    // the list opens.
    ASSERT_TRUE(QTest::qWaitFor([this] { return root->height() == 535; }, 5000)) << root->height();
    model->trackList()->openTrackList();
    // Two virtual steps, each followed by a card layout frame, let the opening run on the fake
    // scheduler.
    advance(400ms);
    advance(1s);
}

void PopupViewHarness::advance(std::chrono::milliseconds by) {
    scheduler.advance(by);
    // Cards are laid out only after the scheduler has run, so they see the advanced clock.
    cardModel().advanceFrame();
}

QImage PopupViewHarness::frame(const QString& name) {
    // Pending events are handled first, so the grab shows the latest state.
    QCoreApplication::processEvents();
    const QImage image = window->grabWindow();
    QDir().mkpath(QStringLiteral(MURRELOW_SCREENSHOT_DIR));
    image.save(QStringLiteral(MURRELOW_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
}

bool PopupViewHarness::nextFrame() {
    return waitForNextFrame(*window);
}

CoverFlowSlotModel& PopupViewHarness::cardModel() const {
    // The slot model is found under root by the object name cards; the check is an assertion, so
    // it applies only in debug builds.
    auto* model = root->findChild<CoverFlowSlotModel*>(QStringLiteral("cards"));
    Q_ASSERT(model);
    return *model;
}

namespace {
// Repeater delegates are visual children only, so the search walks the item tree.
void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found) {
    if (item->objectName() == objectName)
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, objectName, found);
}
} // namespace

QList<QQuickItem*> PopupViewHarness::findAll(const QString& objectName) const {
    QList<QQuickItem*> found;
    collect(root, objectName, found);
    return found;
}

QQuickItem* PopupViewHarness::find(const QString& objectName) const {
    const QList<QQuickItem*> found = findAll(objectName);
    // The first match in collect's depth-first order, where a parent comes before its children.
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem* PopupViewHarness::front(int slot) const {
    // A negative row means no card holds that slot.
    const int row = cardModel().rowOfSlot(slot);
    if (row < 0)
        return nullptr;
    const QString id = cardModel().index(row).data(CoverFlowSlotModel::AlbumIdRole).toString();
    const double x = cardModel().index(row).data(CoverFlowSlotModel::XRole).toDouble();
    // More than one item can carry the name front-<id>; the one whose x equals the model's x for
    // the row is taken, and if none matches the result is nullptr.
    for (QQuickItem* item : findAll(QStringLiteral("front-") + id))
        if (item->x() == x)
            return item;
    return nullptr;
}
