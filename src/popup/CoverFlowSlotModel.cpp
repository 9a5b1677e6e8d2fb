#include "popup/CoverFlowSlotModel.h"

#include "model/ArtworkStore.h"
#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/CoverImageProvider.h"
#include "popup/FeatureRegistry.h"
#include "popup/InspectorTracker.h"
#include "popup/PopupViewModel.h"

#include <QMatrix4x4>
#include <cmath>

namespace {
constexpr AnimationSpec confirmCurve = AnimationSpec::spring(0.18, 0.7);
constexpr AnimationSpec flipCurve = AnimationSpec::spring(0.25, 0.7);
constexpr AnimationSpec fadeCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec hoverCurve = AnimationSpec::easeOut(0.15);
constexpr AnimationSpec speedCurve = AnimationSpec::easeOut(1.0);
constexpr double flipPerspective = 0.6;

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
        m_connections << connect(m_viewModel, &PopupViewModel::changed, this, onChange);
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
           (m_viewModel->trackList().has_value() || m_viewModel->trackListAnimating());
}

void CoverFlowSlotModel::retarget() {
    if (!m_viewModel || !m_settings)
        return relayout();
    const double t = now();
    const PopupViewModel& vm = *m_viewModel;
    if (vm.position() != m_position.target())
        m_position.setTarget(vm.position(), vm.positionAnimation(), t);
    follow(m_scrollSpeed, vm.scrollSpeed(), speedCurve, t);
    if (vm.arrowDropplet() != m_dropplet.target())
        m_dropplet.setTarget(vm.arrowDropplet(), vm.arrowDroppletAnimation(), t);
    follow(m_confirm, vm.confirming() ? 1 : 0, confirmCurve, t);
    const bool open = vm.trackList().has_value();
    follow(m_flip, open ? 1 : 0, flipCurve, t);
    follow(m_trackListFade, open ? 1 : 0, fadeCurve, t);

    const auto current = vm.currentAlbum();
    const bool hovered = m_inspector && current && m_inspector->isHovered(current->id, 0);
    follow(m_hover, hovered ? 1 : 0, hoverCurve, t);
    follow(m_tiltX, m_inspector ? m_inspector->tiltX() : 0, hoverCurve, t);
    follow(m_tiltY, m_inspector ? m_inspector->tiltY() : 0, hoverCurve, t);

    m_captionShown = current && (!m_registry || m_registry->captionModuleEnabled());
    m_captionTitle = current ? current->title : QString();
    m_captionArtist = current ? current->artist : QString();
    const bool captionOn = captionVisible(m_settings->showAlbumText(), trackListShown(),
                                          vm.isScrolling(), vm.position());
    follow(m_captionFade, captionOn ? 1 : 0, fadeCurve, t);
    relayout();
}

// ---- Frames

bool CoverFlowSlotModel::settled(double at) {
    for (const AnimatedValue* value : animatedValues())
        if (!value->settledAt(at))
            return false;
    return true;
}

std::array<AnimatedValue*, 10> CoverFlowSlotModel::animatedValues() {
    return {&m_position,      &m_scrollSpeed, &m_dropplet, &m_confirm, &m_flip,
            &m_trackListFade, &m_hover,       &m_tiltX,    &m_tiltY,   &m_captionFade};
}

void CoverFlowSlotModel::advanceFrame() {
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

double CoverFlowSlotModel::captionOpacity() const {
    return m_captionFade.valueAt(now());
}

void CoverFlowSlotModel::relayout() {
    const double t = now();
    const bool moving = !settled(t);
    if (!moving) {
        for (AnimatedValue* value : animatedValues())
            value->reset(value->target());
    }

    const qsizetype count = m_viewModel ? m_viewModel->albums().size() : 0;
    m_card = m_settings ? cardSide(m_settings->viewSize(), m_settings->windowMode(), m_viewHeight,
                                   trackListShown())
                        : 0;
    // A view without height has no cards (and nothing to divide by).
    const int rows = count > 0 && m_card > 0 ? cardCount : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        for (Card& card : m_cards)
            card = Card();
        endResetModel();
    }
    if (m_settings)
        m_caption = captionLook(m_settings->viewSize(), m_card);

    m_back = Back();
    if (m_rows > 0) {
        const PopupViewModel& vm = *m_viewModel;
        CoverFlowState state;
        state.position = m_position.valueAt(t);
        state.card = m_card;
        state.trackListOpen = vm.trackList().has_value();
        state.trackListIsSingleTrack = vm.trackListIsSingleTrack();
        state.isArrowMove = vm.isArrowMove();
        state.arrowDropplet = m_dropplet.valueAt(t);
        state.scrollSpeed = m_scrollSpeed.valueAt(t);
        state.confirmAmount = m_confirm.valueAt(t);
        state.flipAmount = m_flip.valueAt(t);
        state.trackListOpacity = m_trackListFade.valueAt(t);
        for (const CoverFlowSlot& slot : coverFlowSlots(count, state.position)) {
            const int row = static_cast<int>(((slot.position % cardCount) + cardCount) % cardCount);
            QList<int> changed;
            fillCard(m_cards[row], slot, state, changed);
            if (!changed.isEmpty())
                emit dataChanged(index(row), index(row), changed);
        }
    }
    emit frameChanged();
    setAnimating(moving);
}

void CoverFlowSlotModel::fillCard(Card& card, const CoverFlowSlot& slot,
                                  const CoverFlowState& state, QList<int>& changed) {
    const double t = now();
    const Album& album = m_viewModel->albums().at(slot.index);
    const CardPlacement place = placeCard(slot.position, state);
    card.place = place;
    card.albumIndex = slot.index;

    const bool centre = std::abs(place.distance) < 0.5;
    const double hover = centre && !place.flipped ? m_hover.valueAt(t) : 0;
    const double tiltX = m_tiltX.valueAt(t);
    const double tiltY = m_tiltY.valueAt(t);
    const CardFace face = cardFace(place.centrality, hover);
    const double side = state.card;
    const QPointF middle(m_viewWidth / 2, m_viewHeight / 2);
    const QPointF cardCentre(side / 2, side / 2);
    const double backSide = place.flippedSize;

    // The front: the slot's scale and turn, then the flip that grows it into the card back.
    const double confirm = centre ? state.confirmAmount : 0;
    const QMatrix4x4 front =
        turnMatrix({0, 180 * place.flip}, cardCentre,
                   eyeDistance(QSizeF(backSide, backSide), flipPerspective)) *
        scaleMatrix(1 + (backSide / side / place.scale - 1) * place.flip, cardCentre) *
        turnMatrix(cardTurn(hover, tiltX, tiltY, place.centrality, place.rotation), cardCentre,
                   eyeDistance(QSizeF(side, side), place.perspective)) *
        scaleMatrix(cardScale(place.scale, hover, confirm), cardCentre);
    const double frontOpacity = place.flip < 0.5 ? place.opacity * (1 - place.flip) : 0;

    // The back turns in from edge-on as the front turns away; hovered, it tilts to the pointer.
    const bool backShown = centre && place.flip > 0.5 && m_viewModel->trackList().has_value();
    const double backHover =
        backShown && m_inspector && m_inspector->isHovered(album.id, place.distance) ? 1 : 0;
    const QPointF backCentre(backSide / 2, backSide / 2);
    const double backEye = eyeDistance(QSizeF(backSide, backSide), flipPerspective);
    const QMatrix4x4 back =
        turnMatrix({0, 180 * place.flip - 180}, backCentre, backEye) *
        turnMatrix({10 * tiltY * backHover, 12 * tiltX * backHover}, backCentre, backEye);

    const QPointF glow = glowOffset(tiltX, tiltY, side);
    const ArtworkStore* store = m_viewModel->artworkStore();
    const std::array<QVariant, roleCount> values{
        album.id,
        QVariant::fromValue(slot.index),
        album.title,
        album.artist,
        store ? CoverImageProvider::coverSource(*store, album.id) : QString(),
        place.distance,
        middle.x() - side / 2 + place.offset.x(),
        middle.y() - side / 2 + place.offset.y(),
        place.z,
        QVariant::fromValue(front),
        frontOpacity,
        place.taper,
        place.innerOnLeft ? 1.0 : 0.0,
        place.blur,
        face.borderAlpha,
        face.shadowAlpha,
        face.shadowRadius,
        face.shadowOffsetY,
        hover,
        glow.x(),
        glow.y(),
        place.takesPointer,
    };
    if (backShown) {
        m_back.shown = true;
        m_back.position =
            QPointF(middle.x() - backSide / 2 + place.offset.x(), middle.y() - backSide / 2);
        m_back.size = backSide;
        m_back.transform = back;
        m_back.glowOpacity = backHover;
        m_back.glow = QPointF(120 * tiltX, 120 * tiltY);
        m_back.coverSource = values[CoverSourceRole - AlbumIdRole].toString();
    }
    for (int i = 0; i < roleCount; ++i) {
        if (card.values[i] != values[i]) {
            card.values[i] = values[i];
            changed << AlbumIdRole + i;
        }
    }
}

int CoverFlowSlotModel::rowOfSlot(int slot) const {
    if (m_rows == 0 || !m_viewModel)
        return -1;
    for (int row = 0; row < m_rows; ++row) {
        const double d = m_cards[row].place.distance;
        if (std::round(d) == slot || (slot == 0 && std::abs(d) < 0.5))
            return row;
    }
    return -1;
}

// ---- Pointer

void CoverFlowSlotModel::click(int row) {
    if (!m_viewModel || row < 0 || row >= m_rows)
        return;
    switch (cardClick(m_cards[row].place)) {
    case CardClick::confirm:
        m_viewModel->confirm();
        break;
    case CardClick::select:
        m_viewModel->select(m_cards[row].albumIndex);
        break;
    case CardClick::none:
        break;
    }
}

HoverContext CoverFlowSlotModel::hoverContext() const {
    HoverContext context;
    context.view = QSizeF(m_viewWidth, m_viewHeight);
    context.card = m_card;
    if (m_viewModel) {
        context.trackListOpen = m_viewModel->trackList().has_value();
        context.flippedSize = m_viewModel->trackListIsSingleTrack() ? 300 : 500;
        context.isScrolling = m_viewModel->isScrolling();
        context.hasAlbums = !m_viewModel->albums().isEmpty();
        if (const auto current = m_viewModel->currentAlbum())
            context.currentAlbumID = current->id;
    }
    context.inspectorSetting = m_settings && m_settings->inspectorEnabled();
    context.inspectorModule = !m_registry || m_registry->inspectorModuleEnabled();
    return context;
}

void CoverFlowSlotModel::hoverMoved(double x, double y) {
    if (m_inspector)
        trackHover(*m_inspector, QPointF(x, y), hoverContext());
}

void CoverFlowSlotModel::hoverExited() {
    if (m_inspector)
        trackHover(*m_inspector, std::nullopt, hoverContext());
}
