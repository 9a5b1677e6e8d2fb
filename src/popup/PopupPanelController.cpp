/*
 * Owns the panel surface made by its factory and drives showing, hiding, fades and the tracklist
 * frame, while its coordinator turns input into calls back into it. ensurePanel makes the surface
 * lazily, and most entry points call it first; the surface is dropped when the attached view model
 * is destroyed. Fades carry a token from m_fadeToken, and their completion callbacks and scheduler
 * fallbacks act only while it still matches, so entry points that take a new token leave older
 * endings with nothing to do. m_isTrackListOpen and m_preTrackListFrame mark the tracklist frame,
 * which restoreNormalFrame undoes.
 */
#include "popup/PopupPanelController.h"

#include "model/SettingsStore.h"
#include "popup/PanelGeometry.h"
#include "popup/PopupViewModel.h"

#include <QPointer>

PopupPanelController::PopupPanelController(SurfaceFactory makeSurface, SettingsStore& settings,
                                           const FeatureRegistry& registry, Scheduler& scheduler,
                                           QObject* parent)
    : QObject(parent), m_makeSurface(std::move(makeSurface)), m_settings(settings),
      m_scheduler(scheduler), m_coordinator(*this, settings, registry) {}

PopupPanelController::~PopupPanelController() = default;

void PopupPanelController::attachViewModel(PopupViewModel& viewModel) {
    m_viewModel = &viewModel;
    m_coordinator.attachViewModel(viewModel);
    // Once the view model is destroyed, the surface goes too and the coordinator sees no view
    // model, so its input handlers stop reaching it.
    connect(&viewModel, &QObject::destroyed, this, [this] {
        m_surface.reset();
        m_viewModel = nullptr;
        m_coordinator.detachViewModel();
    });
}

void PopupPanelController::ensurePanel() {
    if (m_surface)
        return;
    // Starts at the origin with the window-mode size and ordered out; show later places and sizes
    // it.
    m_surface = m_makeSurface(*this);
    const QSizeF size = PanelGeometry::panelSize(m_settings.viewSize(), WindowMode::window);
    m_surface->setFrame(QRectF(QPointF(0, 0), size));
    relayout();
    m_surface->orderOut();
}

bool PopupPanelController::isPanelVisible() const {
    return m_surface && m_surface->isVisible();
}

void PopupPanelController::toggle() {
    togglePanel(*this);
}

QSizeF PopupPanelController::normalSize() const {
    return PanelGeometry::panelSize(m_settings.viewSize(), m_settings.windowMode());
}

QRectF PopupPanelController::placementArea() const {
    return m_surface->screenAreaUnderPointer().value_or(m_surface->frame());
}

void PopupPanelController::relayout() {
    if (!m_surface)
        return;
    const bool window = m_settings.windowMode() == WindowMode::window;
    const double radius = PanelGeometry::glassCornerRadius(m_settings.viewSize());
    // The tracklist frame has no glass; the new look and size wait until it closes.
    if (m_isTrackListOpen)
        return;
    m_surface->setGlass(window ? std::optional(radius) : std::nullopt);
    const QSizeF size = normalSize();
    const QRectF frame = m_surface->frame();
    // The new size is centred in the current frame, and only when it differs from the current
    // size.
    if (frame.size() != size)
        m_surface->setFrame(PanelGeometry::centredIn(frame, size, false));
    if (m_surface->isVisible())
        m_surface->focusContent();
}

void PopupPanelController::show() {
    ensurePanel();
    // A tracklist frame left from the last showing is undone first, since relayout returns early
    // while it is applied.
    if (m_isTrackListOpen)
        restoreNormalFrame();
    relayout();
    m_fading = false;
    newFadeToken();
    // The window system gives a shown window its focus a moment later: a loss of focus from
    // before this show must not take the panel away meanwhile.
    m_resignCheck.cancel();
    positionOnPointerScreen();
    m_coordinator.resetPinch();
    if (m_viewModel)
        m_viewModel->prepareForShow();
    m_surface->setContentOpacity(0);
    m_surface->orderFront();
    m_surface->focusContent();
    // Focus is asked for again right away and after focusRetryDelay, each time only if the panel
    // is still visible.
    for (const auto delay : {std::chrono::milliseconds(0), focusRetryDelay}) {
        m_scheduler.after(delay, this, [this] { focusContentIfVisible(); });
    }
    m_surface->fadeContent(1, fadeDuration, PanelSurface::Curve::easeIn, {});
}

void PopupPanelController::prepareFirstShow() {
    ensurePanel();
    // A panel that is already visible needs no hidden draw; otherwise, after coverWait, the
    // surface renders hidden unless a show came first.
    if (m_surface->isVisible())
        return;
    if (m_viewModel)
        m_viewModel->prepareFirstShow();
    m_scheduler.after(coverWait, this, [this] {
        // A show meanwhile has drawn it.
        if (m_surface && !m_surface->isVisible())
            m_surface->renderHidden({});
    });
}

void PopupPanelController::focusContentIfVisible() {
    if (isPanelVisible())
        m_surface->focusContent();
}

void PopupPanelController::hide() {
    if (!m_surface)
        return;
    const bool visible = m_surface->isVisible();
    // A visible panel that is not yet fading fades out; a hide during that fade, or on a hidden
    // panel, resets everything at once without animation.
    if (visible && !m_fading) {
        fadeOut();
        return;
    }
    // Taking a new token leaves the pending fade's callback and fallback with a stale token, so
    // they do nothing.
    newFadeToken();
    closeTrackListOfViewModel();
    restoreNormalFrame();
    m_fading = false;
    m_surface->setContentOpacity(1);
    if (visible)
        m_surface->orderOut();
}

void PopupPanelController::fadeOut() {
    ensurePanel();
    m_fading = true;
    const quint64 token = newFadeToken();
    m_surface->fadeContent(0, fadeDuration, PanelSurface::Curve::standard,
                           [self = QPointer(this), token] {
                               if (self)
                                   self->finishFadeOut(token);
                           });
    // Both this fallback and the fade's callback call finishFadeOut; whichever runs first clears
    // m_fading, so the other returns.
    m_scheduler.after(fadeFallback, this, [this, token] { finishFadeOut(token); });
}

void PopupPanelController::finishFadeOut(quint64 token) {
    if (!m_fading || token != m_fadeToken)
        return;
    closeTrackListOfViewModel();
    restoreNormalFrame();
    m_surface->orderOut();
    m_surface->setContentOpacity(1);
    m_fading = false;
}

void PopupPanelController::dismissAfterPlay() {
    ensurePanel();
    // A hidden panel only has its tracklist closed and its normal frame restored.
    if (!m_surface->isVisible()) {
        closeTrackListOfViewModel();
        restoreNormalFrame();
        return;
    }
    const quint64 token = newFadeToken();
    m_surface->fadeContent(0, fadeDuration, PanelSurface::Curve::standard,
                           [self = QPointer(this), token] {
                               if (self)
                                   self->finishDismissAfterPlay(token);
                           });
    m_scheduler.after(fadeFallback, this, [this, token] {
        // The fallback runs only while the panel still counts as visible, so it skips a panel that
        // the fade's callback has already ordered out.
        if (isPanelVisible())
            finishDismissAfterPlay(token);
    });
}

void PopupPanelController::finishDismissAfterPlay(quint64 token) {
    if (token != m_fadeToken)
        return;
    closeTrackListOfViewModel();
    restoreNormalFrame();
    m_surface->orderOut();
    m_surface->setContentOpacity(1);
}

void PopupPanelController::applyTrackListFrame(bool singleTrack) {
    ensurePanel();
    if (m_isTrackListOpen)
        return;
    m_isTrackListOpen = true;
    // restoreNormalFrame requires the saved frame but does not return to it: it centres the normal
    // size in the placement area.
    m_preTrackListFrame = m_surface->frame();
    const QSizeF size = PanelGeometry::trackListSize(singleTrack);
    m_surface->setGlass(std::nullopt);
    // Glass is dropped, and the tracklist size is centred in the screen area under the pointer, or
    // in the current frame when there is none.
    m_surface->setFrame(PanelGeometry::centredIn(placementArea(), size, true));
}

void PopupPanelController::restoreNormalFrame() {
    if (!m_surface || !m_isTrackListOpen || !m_preTrackListFrame)
        return;
    m_isTrackListOpen = false;
    m_preTrackListFrame.reset();
    const bool window = m_settings.windowMode() == WindowMode::window;
    m_surface->setFrame(PanelGeometry::centredIn(placementArea(), normalSize(), true));
    m_surface->setGlass(window
                            ? std::optional(PanelGeometry::glassCornerRadius(m_settings.viewSize()))
                            : std::nullopt);
}

void PopupPanelController::animateAlpha(double alpha, std::chrono::milliseconds duration) {
    ensurePanel();
    // A fade that starts meanwhile owns the opacity; the settling write leaves it alone.
    const quint64 token = m_fadeToken;
    m_surface->fadeContent(alpha, duration, PanelSurface::Curve::standard, {});
    // Example: with a duration of 200 ms the opacity is written straight to alpha at 200 ms plus
    // fadeDuration, unless a new fade token was taken meanwhile.
    m_scheduler.after(duration + fadeDuration, this, [this, alpha, token] {
        if (token == m_fadeToken)
            m_surface->setContentOpacity(alpha);
    });
}

void PopupPanelController::closeTrackListAnimated() {
    ensurePanel();
    // Content goes transparent before the frame changes, then fades back to full over
    // trackListFadeIn.
    m_surface->setContentOpacity(0);
    closeTrackListOfViewModel();
    restoreNormalFrame();
    animateAlpha(1, trackListFadeIn);
    if (m_viewModel)
        m_viewModel->loader()->prefetchArtwork();
}

void PopupPanelController::positionOnPointerScreen() {
    const std::optional<QRectF> area = m_surface->screenAreaUnderPointer();
    // With no screen area under the pointer the panel keeps its place.
    if (!area)
        return;
    m_surface->setFrame(PanelGeometry::centredIn(*area, m_surface->frame().size(), false));
}

void PopupPanelController::refocus() {
    if (!isPanelVisible())
        return;
    m_surface->orderFront();
    m_surface->focusContent();
}

void PopupPanelController::panelBecameKey() {
    focusContentIfVisible();
}

void PopupPanelController::panelResignedKey() {
    // After resignCheckDelay, a panel that is still visible while the application has no focus
    // window closes an open tracklist, and otherwise fades out.
    m_resignCheck.schedule(m_scheduler, resignCheckDelay, [this] {
        if (!m_surface || m_surface->applicationHasFocusWindow() || !m_surface->isVisible())
            return;
        const bool trackListOpen = m_viewModel && m_viewModel->trackList()->isOpen();
        if (trackListOpen)
            closeTrackListAnimated();
        else
            fadeOut();
    });
}

void PopupPanelController::closeTrackListOfViewModel() {
    if (m_viewModel)
        m_viewModel->trackList()->closeTrackList();
}
