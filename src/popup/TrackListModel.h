#pragma once

#include "base/WorkItem.h"
#include "model/TrackListState.h"

#include <QAbstractListModel>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class AnimationClock;
class PopupViewModel;

// The rows of the tracklist on the back of the centre card, with what the back shows around
// them: the header, the loading indicator after half a second without tracks, the Canvas video.
// A selection moved by the keyboard scrolls its row to the middle of the list; one moved by the
// pointer resting on a row does not, and a pointer still resting where the list opened selects
// nothing.
class TrackListModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("popup/AnimationClock.h")
    Q_MOC_INCLUDE("popup/PopupViewModel.h")
    Q_PROPERTY(PopupViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(AnimationClock* clock READ clock WRITE setClock NOTIFY clockChanged)
    // Origins besides https that may serve Canvas videos ("http://127.0.0.1:8080"), for tests.
    Q_PROPERTY(QList<QString> canvasOrigins READ canvasOrigins WRITE setCanvasOrigins NOTIFY
                   canvasOriginsChanged)
    // The height of the list's viewport, for centring a row.
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY
                   viewportHeightChanged)
    Q_PROPERTY(QString albumTitle READ albumTitle NOTIFY stateChanged)
    Q_PROPERTY(QString albumArtist READ albumArtist NOTIFY stateChanged)
    Q_PROPERTY(bool hasTracks READ hasTracks NOTIFY stateChanged)
    Q_PROPERTY(bool loadingShown READ loadingShown NOTIFY stateChanged)
    Q_PROPERTY(bool isSingleTrack READ isSingleTrack NOTIFY stateChanged)
    // The Canvas video as a local file; empty while there is none the view may play, while it is
    // fetched and once it has failed.
    Q_PROPERTY(QUrl videoUrl READ videoUrl NOTIFY stateChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY stateChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY stateChanged)
    Q_PROPERTY(double rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(double rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(double edgeSpace READ edgeSpace CONSTANT)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        NumberTextRole,
        DurationTextRole,
        SelectedRole,
        PlayingRole,
    };
    Q_ENUM(Role)

    static constexpr std::chrono::milliseconds loadingDelay{500};

    explicit TrackListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] PopupViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(PopupViewModel* model);
    [[nodiscard]] AnimationClock* clock() const { return m_clock; }
    void setClock(AnimationClock* clock);
    [[nodiscard]] QStringList canvasOrigins() const { return m_canvasOrigins; }
    void setCanvasOrigins(const QStringList& origins);
    [[nodiscard]] double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);

    [[nodiscard]] QString albumTitle() const;
    [[nodiscard]] QString albumArtist() const;
    [[nodiscard]] bool hasTracks() const { return !m_tracks.isEmpty(); }
    [[nodiscard]] bool loadingShown() const { return m_loadingAllowed && m_tracks.isEmpty(); }
    [[nodiscard]] bool isSingleTrack() const;
    [[nodiscard]] QUrl videoUrl() const;
    [[nodiscard]] bool hasVideo() const { return !videoUrl().isEmpty(); }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] double rowHeight() const { return 32; }
    [[nodiscard]] double rowSpacing() const { return 2; }
    [[nodiscard]] double edgeSpace() const { return 48; }

    // The pointer entered `row`; `screen` is where it is on the screen.
    Q_INVOKABLE void hoverRow(int row, QPointF screen);
    Q_INVOKABLE void clickRow(int row);
    // The player could not play the video `file`; `reason` is its error.
    Q_INVOKABLE void videoFailed(const QUrl& file, const QString& reason);
    // Where the list's content must stand for `row` to sit in the middle of the viewport.
    [[nodiscard]] double centredContentY(int row) const;
    // Where the pointer is on the screen; the cursor's position unless a test says.
    void setPointerLocator(std::function<QPointF()> locator) { m_pointer = std::move(locator); }

    // "2:05" for 125 seconds; empty below one second.
    static QString durationText(qint64 seconds);
    // Whether the view may play a Canvas video from `url`.
    static bool canvasAllowed(const QUrl& url, const QStringList& testOrigins);

Q_SIGNALS:
    void viewModelChanged();
    void clockChanged();
    void canvasOriginsChanged();
    void viewportHeightChanged();
    void stateChanged();
    // Scroll the list, animated, until its content stands at `contentY`.
    void scrollRequested(double contentY);

private:
    void sync();
    void opened();
    // Asks for the clip of the selected track's Canvas, if the view may play it.
    void showVideo();

    QPointer<PopupViewModel> m_viewModel;
    QPointer<AnimationClock> m_clock;
    QList<QMetaObject::Connection> m_connections;
    QStringList m_canvasOrigins;
    double m_viewportHeight = 0;

    bool m_open = false;
    QList<AlbumTrack> m_tracks;
    int m_selected = -1;
    std::optional<QString> m_playing;
    bool m_loadingAllowed = false;
    bool m_suppressNextScroll = false;
    std::optional<QPointF> m_openPointer;
    WorkItemSlot m_loadingWork;
    std::function<QPointF()> m_pointer;
};
