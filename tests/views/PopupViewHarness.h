#pragma once

#include "PopupViewModelFixture.h"
#include "popup/AnimationClock.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

class CoverFlowSlotModel;

// The popup's root view in a real window on the X server (OpenGL), over a view model with fake
// services on virtual time. Animations move only when the test advances the clock.
class PopupViewHarness : public PopupViewModelFixture {
protected:
    ~PopupViewHarness() override;

    // Shows the root view `size` big (the small window by default) over the view model as it is;
    // create() it first.
    void showView(QSize size = {530, 240}, QStringList canvasOrigins = {});
    // Albums a0 ... with a solid cover each (published), centre a0.
    void showAlbums(int count, bool withCovers = true);
    static QColor coverColor(int album);
    void publishCover(const QString& albumID, QColor color, int side = 64);

    // Opens the centre album's tracklist with `tracks` in the window grown to the tracklist
    // frame, as the panel does.
    void openTrackList(const QList<AlbumTrack>& tracks);

    // Advances virtual time and lays the cards out for it.
    void advance(std::chrono::milliseconds by);
    // The window as drawn now; kept as `name`.png in the screenshot folder.
    QImage frame(const QString& name);
    // Waits until the window has drawn another frame.
    bool nextFrame();

    CoverFlowSlotModel& cardModel() const;
    QQuickItem* find(const QString& objectName) const;
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // The front item of the card `slot` places from the centre.
    QQuickItem* front(int slot) const;

    AnimationClock clock{scheduler};
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
};
