#include "popup/CoverFlowSlotModel.h"

#include "model/ArtworkStore.h"
#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/FeatureRegistry.h"
#include "popup/InspectorTracker.h"
#include "popup/PopupViewModel.h"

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
    : QAbstractListModel(parent), m_caption(new CoverFlowCaption(this)),
      m_back(new CoverFlowCardBack(this)), m_ticker(new FrameTicker(*this)) {}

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
    Q_EMIT inputsChanged();
    relayout();
}

void CoverFlowSlotModel::setViewHeight(double height) {
    if (m_viewHeight == height)
        return;
    m_viewHeight = height;
    Q_EMIT inputsChanged();
    relayout();
}

void CoverFlowSlotModel::connectInputs() {
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    Q_EMIT inputsChanged();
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
    m_display.jumpToTargets();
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
    const CoverFlowMotion& motion = *vm.motion();
    const auto current = vm.currentAlbum();
    CoverFlowDisplay::Targets targets;
    targets.position = vm.position();
    targets.positionCurve = vm.positionAnimation();
    targets.scrollSpeed = motion.scrollSpeed();
    targets.arrowDropplet = motion.arrowDropplet();
    targets.arrowDroppletCurve = motion.arrowDroppletAnimation();
    targets.confirming = vm.playback()->confirming();
    targets.trackListOpen = vm.trackList()->isOpen();
    targets.hovered = m_inspector && current && m_inspector->isHovered(current->id, 0);
    targets.tiltX = m_inspector ? m_inspector->tiltX() : 0;
    targets.tiltY = m_inspector ? m_inspector->tiltY() : 0;
    targets.captionOn = captionVisible(m_settings->showAlbumText(), trackListShown(),
                                       motion.isScrolling(), vm.position());

    m_caption->setShown(current && (!m_registry || m_registry->captionModuleEnabled()));
    // A caption fading out goes on naming the album it stood under: the centre album changes as
    // a move begins, before its card has come.
    if (targets.captionOn || m_display.captionOpacity(t) == 0)
        m_caption->setText(current ? current->title : QString(),
                           current ? current->artist : QString());
    m_display.follow(targets, t);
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
    Q_EMIT animatingChanged();
}
