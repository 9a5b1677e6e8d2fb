#include "popup/CoverFlowSlotModel.h"

#include "model/ArtworkStore.h"
#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InspectorTracker.h"
#include "popup/PopupViewModel.h"

namespace {
constexpr AnimationSpec confirmCurve = AnimationSpec::spring(0.18, 0.7);
constexpr AnimationSpec flipCurve = AnimationSpec::spring(0.25, 0.7);
constexpr AnimationSpec fadeCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec hoverCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec speedCurve = AnimationSpec::easeOut(1.0);

void follow(AnimatedValue& value, double target, const AnimationSpec& curve, double now) {
    if (value.target() != target)
        value.setTarget(target, curve, now);
}
} // namespace

// Asks for a new layout at every frame of the window's animation driver while something moves.
class CoverFlowSlotModel::FrameTicker final : public QAbstractAnimation {
public:
    explicit FrameTicker(CoverFlowSlotModel& model) : QAbstractAnimation(&model), m_model(model) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_model.advanceFrame(); }

private:
    CoverFlowSlotModel& m_model;
};

CoverFlowSlotModel::CoverFlowSlotModel(QObject* parent)
    : QAbstractListModel(parent), m_ticker(new FrameTicker(*this)) {}

CoverFlowSlotModel::~CoverFlowSlotModel() = default;

int CoverFlowSlotModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant CoverFlowSlotModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role < AlbumIdRole || role >= RoleEnd)
        return {};
    return m_cards[index.row()].values[role - AlbumIdRole];
}

QHash<int, QByteArray> CoverFlowSlotModel::roleNames() const {
    return {{AlbumIdRole, "albumId"},
            {AlbumIndexRole, "albumIndex"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {CoverSourceRole, "coverSource"},
            {DistanceRole, "distance"},
            {XRole, "cardX"},
            {YRole, "cardY"},
            {ZRole, "cardZ"},
            {FrontTransformRole, "frontTransform"},
            {FrontOpacityRole, "frontOpacity"},
            {TaperRole, "taper"},
            {InnerOnLeftRole, "innerOnLeft"},
            {BlurRole, "blur"},
            {BorderAlphaRole, "borderAlpha"},
            {ShadowAlphaRole, "shadowAlpha"},
            {ShadowRadiusRole, "shadowRadius"},
            {ShadowOffsetRole, "shadowOffset"},
            {GlowOpacityRole, "glowOpacity"},
            {GlowXRole, "glowX"},
            {GlowYRole, "glowY"},
            {TakesPointerRole, "takesPointer"}};
}

// ---- Inputs

void CoverFlowSlotModel::setViewModel(PopupViewModel* model) {
    if (m_viewModel == model)
        return;
    m_viewModel = model;
    connectInputs();
}

void CoverFlowSlotModel::setSettings(SettingsStore* settings) {
    if (m_settings == settings)
        return;
    m_settings = settings;
    connectInputs();
}

void CoverFlowSlotModel::setRegistry(FeatureRegistry* registry) {
    if (m_registry == registry)
        return;
    m_registry = registry;
    connectInputs();
}

void CoverFlowSlotModel::setInspector(InspectorTracker* inspector) {
    if (m_inspector == inspector)
        return;
    m_inspector = inspector;
    connectInputs();
}

void CoverFlowSlotModel::setClock(AnimationClock* clock) {
    if (m_clock == clock)
        return;
    m_clock = clock;
    connectInputs();
}

void CoverFlowSlotModel::setViewWidth(double width) {
    if (m_viewWidth == width)
        return;
    m_viewWidth = width;
    emit inputsChanged();
    relayout();
}

void CoverFlowSlotModel::setViewHeight(double height) {
    if (m_viewHeight == height)
        return;
    m_viewHeight = height;
    emit inputsChanged();
    relayout();
}

void CoverFlowSlotModel::connectInputs() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    emit inputsChanged();
    const auto onChange = [this] { retarget(); };
    if (m_viewModel) {
        for (auto signal : {&PopupViewModel::albumsChanged, &PopupViewModel::positionChanged})
            m_connections << connect(m_viewModel, signal, this, onChange);
        for (auto signal :
             {&CoverFlowMotion::scrollSpeedChanged, &CoverFlowMotion::isScrollingChanged,
              &CoverFlowMotion::isArrowMoveChanged, &CoverFlowMotion::arrowDroppletChanged})
            m_connections << connect(m_viewModel->motion(), signal, this, onChange);
        for (auto signal :
             {&TrackListController::isOpenChanged, &TrackListController::trackListAnimatingChanged,
              &TrackListController::trackListIsSingleTrackChanged})
            m_connections << connect(m_viewModel->trackList(), signal, this, onChange);
        m_connections << connect(m_viewModel->playback(), &PlaybackController::confirmingChanged,
                                 this, onChange);
        if (m_viewModel->artworkStore())
            m_connections << connect(m_viewModel->artworkStore(), &ArtworkStore::changed, this,
                                     onChange);
    }
    if (m_settings) {
        for (auto signal : {&SettingsStore::viewSizeChanged, &SettingsStore::windowModeChanged,
                            &SettingsStore::showAlbumTextChanged})
            m_connections << connect(m_settings, signal, this, onChange);
        m_connections << connect(m_settings, &SettingsStore::inspectorEnabledChanged, this, [this] {
            if (!m_inspector)
                return;
            if (m_settings->inspectorEnabled()) {
                m_inspector->setEnabled(!m_registry || m_registry->inspectorModuleEnabled());
            } else {
                m_inspector->setEnabled(false);
                clearHover(*m_inspector);
            }
            retarget();
        });
    }
    if (m_registry)
        m_connections << connect(m_registry, &FeatureRegistry::captionModuleEnabledChanged, this,
                                 onChange);
    if (m_inspector) {
        for (auto signal :
             {&InspectorTracker::hoveredAlbumIDChanged, &InspectorTracker::tiltXChanged,
              &InspectorTracker::tiltYChanged, &InspectorTracker::isEnabledChanged})
            m_connections << connect(m_inspector, signal, this, onChange);
        if (m_settings && m_registry)
            m_inspector->setEnabled(m_settings->inspectorEnabled() &&
                                    m_registry->inspectorModuleEnabled());
    }
    // What comes on screen shows as it is, without sliding or fading in.
    retarget();
    for (AnimatedValue* value : animatedValues())
        value->reset(value->target());
    relayout();
}

double CoverFlowSlotModel::now() const {
    return m_clock ? m_clock->seconds() : 0;
}

bool CoverFlowSlotModel::trackListShown() const {
    return m_viewModel &&
           (m_viewModel->trackList()->isOpen() || m_viewModel->trackList()->trackListAnimating());
}

void CoverFlowSlotModel::retarget() {
    if (!m_viewModel || !m_settings)
        return relayout();
    const double t = now();
    const PopupViewModel& vm = *m_viewModel;
    if (vm.position() != m_position.target())
        m_position.setTarget(vm.position(), vm.positionAnimation(), t);
    const CoverFlowMotion& motion = *vm.motion();
    follow(m_scrollSpeed, motion.scrollSpeed(), speedCurve, t);
    if (motion.arrowDropplet() != m_dropplet.target())
        m_dropplet.setTarget(motion.arrowDropplet(), motion.arrowDroppletAnimation(), t);
    follow(m_confirm, vm.playback()->confirming() ? 1 : 0, confirmCurve, t);
    const bool open = vm.trackList()->isOpen();
    follow(m_flip, open ? 1 : 0, flipCurve, t);
    follow(m_trackListFade, open ? 1 : 0, fadeCurve, t);

    const auto current = vm.currentAlbum();
    const bool hovered = m_inspector && current && m_inspector->isHovered(current->id, 0);
    follow(m_hover, hovered ? 1 : 0, hoverCurve, t);
    follow(m_tiltX, m_inspector ? m_inspector->tiltX() : 0, hoverCurve, t);
    follow(m_tiltY, m_inspector ? m_inspector->tiltY() : 0, hoverCurve, t);

    m_captionShown = current && (!m_registry || m_registry->captionModuleEnabled());
    const bool captionOn = captionVisible(m_settings->showAlbumText(), trackListShown(),
                                          motion.isScrolling(), vm.position());
    // A caption fading out goes on naming the album it stood under: the centre album changes as
    // a move begins, before its card has come.
    if (captionOn || m_captionFade.valueAt(t) == 0) {
        m_captionTitle = current ? current->title : QString();
        m_captionArtist = current ? current->artist : QString();
    }
    follow(m_captionFade, captionOn ? 1 : 0, fadeCurve, t);
    relayout();
}

void CoverFlowSlotModel::setAnimating(bool animating) {
    if (m_animating == animating)
        return;
    m_animating = animating;
    if (animating)
        m_ticker->start();
    else
        m_ticker->stop();
    emit animatingChanged();
}
