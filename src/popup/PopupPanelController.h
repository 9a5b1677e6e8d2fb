#pragma once

#include "base/Scheduler.h"
#include "popup/PanelControl.h"
#include "popup/PanelSurface.h"
#include "popup/PopupCoordinator.h"
#include "shell/PanelController.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class FeatureRegistry;
class PopupViewModel;
class SettingsStore;

// The floating panel that carries the cover flow: built once and kept hidden, shown and hidden on
// demand with 0.15 s fades, grown for the tracklist and laid out again from the settings. Every
// fade carries a token; a fade's finish acts only while its token is still the current one, so a
// later show, hide or fade is never undone by an earlier fade's end. Main thread only.
class PopupPanelController final : public QObject, public PanelControl, public PanelController {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeDuration{150};
    static constexpr std::chrono::milliseconds fadeFallback{300};
    static constexpr std::chrono::milliseconds trackListFadeIn{100};
    static constexpr std::chrono::milliseconds focusRetryDelay{100};
    static constexpr std::chrono::milliseconds resignCheckDelay{100};
    // How long the first show's covers may take to load before the panel is drawn hidden.
    static constexpr std::chrono::milliseconds coverWait{2000};

    // Builds the panel's window for this controller, once, when the panel is first needed.
    using SurfaceFactory = std::function<std::unique_ptr<PanelSurface>(PopupPanelController&)>;

    PopupPanelController(SurfaceFactory makeSurface, SettingsStore& settings,
                         const FeatureRegistry& registry, Scheduler& scheduler,
                         QObject* parent = nullptr);
    ~PopupPanelController() override;

    // The view model is made with this controller as its panel, so it joins afterwards. The
    // window goes with it, since the views inside observe it.
    void attachViewModel(PopupViewModel& viewModel);
    [[nodiscard]] PopupViewModel* viewModel() const { return m_viewModel; }
    PopupCoordinator& coordinator() { return m_coordinator; }
    // Absent until ensurePanel().
    [[nodiscard]] PanelSurface* surface() const { return m_surface.get(); }

    // ---- The shell's summon toggle
    void ensurePanel() override;
    [[nodiscard]] bool isFadingOut() const override { return m_fading; }
    [[nodiscard]] bool isPanelVisible() const override;
    void show() override;
    void hide() override;
    void toggle();
    // Readies the first show, a moment after launch: the albums of the snapshot and the covers
    // of their first cards are loaded, then the panel is drawn once where nobody sees it.
    void prepareFirstShow();

    // ---- The view model's requests
    void fadeOut() override;
    void dismissAfterPlay() override;
    void applyTrackListFrame(bool singleTrack) override;

    // Closes the tracklist and fades the normal panel back in.
    void closeTrackListAnimated();
    void restoreNormalFrame();
    // Applies size, glass and arrangement from the settings.
    void relayout();
    // Gives the focus back to the panel when it is shown.
    void refocus();
    [[nodiscard]] bool isTrackListOpen() const { return m_isTrackListOpen; }

    // ---- Window notifications
    void panelBecameKey();
    void panelResignedKey();

private:
    void animateAlpha(double alpha, std::chrono::milliseconds duration);
    void positionOnPointerScreen();
    [[nodiscard]] QSizeF normalSize() const;
    // The area to centre on: the screen under the pointer, or the panel's own frame.
    [[nodiscard]] QRectF placementArea() const;
    void finishFadeOut(quint64 token);
    void finishDismissAfterPlay(quint64 token);
    void closeTrackListOfViewModel();
    void focusContentIfVisible();
    quint64 newFadeToken() { return ++m_fadeToken; }

    SurfaceFactory m_makeSurface;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    PopupCoordinator m_coordinator;
    PopupViewModel* m_viewModel = nullptr;
    std::unique_ptr<PanelSurface> m_surface;
    bool m_fading = false;
    bool m_isTrackListOpen = false;
    std::optional<QRectF> m_preTrackListFrame;
    quint64 m_fadeToken = 0;
    WorkItemSlot m_resignCheck;
};
