// Frames: the cards, caption and card back laid out for the clock's present time.
#include "popup/CoverFlowSlotModel.h"

#include "model/ArtworkStore.h"
#include "popup/CoverImageProvider.h"

#include <QQmlEngine>

#include <cmath>

namespace {
constexpr double flipPerspective = 0.6;
} // namespace

void CoverFlowSlotModel::advanceFrame() {
    relayout();
}

double CoverFlowSlotModel::captionOpacity() const {
    return m_display.captionOpacity(now());
}

void CoverFlowSlotModel::relayout() {
    const double t = now();
    const bool moving = !m_display.settledAt(t);
    if (!moving)
        m_display.jumpToTargets();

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
        state.position = m_display.position(t);
        state.card = m_card;
        state.trackListOpen = vm.trackList()->isOpen();
        state.trackListIsSingleTrack = vm.trackList()->trackListIsSingleTrack();
        state.isArrowMove = vm.motion()->isArrowMove();
        state.arrowDropplet = m_display.arrowDropplet(t);
        state.scrollSpeed = m_display.scrollSpeed(t);
        state.confirmAmount = m_display.confirm(t);
        state.flipAmount = m_display.flip(t);
        state.trackListOpacity = m_display.trackListOpacity(t);
        decodeCoversAhead(count, state.position);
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
    const double hover = centre && !place.flipped ? m_display.hover(t) : 0;
    const double tiltX = m_display.tiltX(t);
    const double tiltY = m_display.tiltY(t);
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
    const bool backShown = centre && place.flip > 0.5 && m_viewModel->trackList()->isOpen();
    // The hover of the current album, eased as the front's is; the back shows only for it.
    const double backHover = backShown ? m_display.hover(t) : 0;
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

void CoverFlowSlotModel::decodeCoversAhead(qsizetype count, double position) {
    const ArtworkStore* store = m_viewModel->artworkStore();
    if (!store)
        return;
    QStringList sources;
    QStringList albumIDs;
    for (const CoverFlowSlot& slot : coverFlowSlots(count, position, coverFlowWindowRadius + 1)) {
        const QString& albumID = m_viewModel->albums().at(slot.index).id;
        sources << CoverImageProvider::coverSource(*store, albumID);
        albumIDs << albumID;
    }
    if (sources == m_coversAhead)
        return;
    QQmlEngine* engine = qmlEngine(this);
    auto* covers = engine ? dynamic_cast<CoverImageProvider*>(
                                engine->imageProvider(QLatin1String(CoverImageProvider::name)))
                          : nullptr;
    if (covers && covers->decodeAhead(albumIDs))
        m_coversAhead = sources;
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
