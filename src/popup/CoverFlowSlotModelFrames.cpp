// Frames: the cards, caption and card back laid out for the clock's present time.
#include "popup/CoverFlowSlotModel.h"

#include "model/ArtworkStore.h"
#include "popup/CardGeometry.h"
#include "popup/CoverImageProvider.h"

#include <QQmlEngine>

#include <cmath>

void CoverFlowSlotModel::advanceFrame() {
    // One frame is a full relayout at the clock's present time.
    relayout();
}

void CoverFlowSlotModel::relayout() {
    const double t = now();
    const bool moving = !m_display.settledAt(t);
    // Once settled, values are set exactly to their targets before they are read.
    if (!moving)
        m_display.jumpToTargets();

    const qsizetype count = viewModel() ? viewModel()->albums().size() : 0;
    const double card = settings() ? cardSide(settings()->viewSize(), settings()->windowMode(),
                                              m_viewHeight, m_inputs->trackListShown())
                                   : 0;
    if (card != m_card) {
        m_card = card;
        Q_EMIT cardChanged();
    }
    // A view without height has no cards (and nothing to divide by).
    const int rows = count > 0 && m_card > 0 ? cardCount : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        for (Card& card : m_cards)
            card = Card();
        endResetModel();
    }
    if (settings())
        m_caption->setLook(captionLook(settings()->viewSize(), m_card));
    // The caption opacity comes from the display even when there are no rows.
    m_caption->setOpacity(m_display.captionOpacity(t));

    CardBackFrame back;
    if (m_rows > 0) {
        const PopupViewModel& vm = *viewModel();
        CoverFlowState state;
        // Every card in this frame is placed from the same displayed position.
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
        if (const ArtworkStore* store = vm.artworkStore())
            m_coversAhead.decode(qmlEngine(this), *store, vm.albums(), state.position);
        for (const CoverFlowSlot& slot : coverFlowSlots(count, state.position)) {
            // The remainder is kept non-negative: slot position -1 maps to row 8 and 10 to row 1,
            // so a card keeps its row as it passes the centre.
            const int row = static_cast<int>(((slot.position % cardCount) + cardCount) % cardCount);
            QList<int> changed;
            fillCard(m_cards[row], slot, state, changed, back);
            // Only roles whose values differ are reported, so a settled frame emits nothing.
            if (!changed.isEmpty())
                Q_EMIT dataChanged(index(row), index(row), changed);
        }
    }
    // The back stays hidden unless a card shows it; when several do, the last one filled wins.
    m_back->setFrame(back);
    // A settled frame stops the ticker, and a moving one keeps it running.
    setAnimating(moving);
}

void CoverFlowSlotModel::fillCard(Card& card, const CoverFlowSlot& slot,
                                  const CoverFlowState& state, QList<int>& changed,
                                  CardBackFrame& back) {
    const double t = now();
    const Album& album = viewModel()->albums().at(slot.index);
    // The placement is stored before the geometry is built from it, and rowOfSlot reads it later.
    card.place = placeCard(slot.position, state);
    card.albumIndex = slot.index;

    CardScene scene;
    scene.view = QSizeF(m_viewWidth, m_viewHeight);
    scene.side = state.card;
    scene.hover = m_display.hover(t);
    scene.tiltX = m_display.tiltX(t);
    scene.tiltY = m_display.tiltY(t);
    scene.confirm = state.confirmAmount;
    scene.trackListOpen = viewModel()->trackList()->isOpen();
    const CardGeometry geometry = cardGeometry(card.place, scene);

    const ArtworkStore* store = viewModel()->artworkStore();
    // The order must match the Role enum from AlbumIdRole on, since roles index this array by
    // offset.
    const std::array<QVariant, roleCount> values{
        album.id,
        QVariant::fromValue(slot.index),
        album.title,
        album.artist,
        store ? CoverImageProvider::coverSource(*store, album.id) : QString(),
        card.place.distance,
        geometry.position.x(),
        geometry.position.y(),
        card.place.z,
        QVariant::fromValue(geometry.front),
        geometry.frontOpacity,
        card.place.taper,
        card.place.innerOnLeft ? 1.0 : 0.0,
        card.place.blur,
        geometry.face.borderAlpha,
        geometry.face.shadowAlpha,
        geometry.face.shadowRadius,
        geometry.face.shadowOffsetY,
        geometry.hover,
        geometry.glow.x(),
        geometry.glow.y(),
        card.place.takesPointer,
    };
    if (geometry.backShown) {
        back.shown = true;
        back.position = geometry.backPosition;
        back.size = geometry.backSize;
        back.transform = geometry.back;
        back.glowOpacity = geometry.backGlowOpacity;
        back.glow = geometry.backGlow;
        // The back shows the same cover source as the card's front.
        back.coverSource = values[CoverSourceRole - AlbumIdRole].toString();
    }
    // Only differing entries are copied into the cache and added to changed.
    for (int i = 0; i < roleCount; ++i) {
        if (card.values[i] != values[i]) {
            card.values[i] = values[i];
            changed << AlbumIdRole + i;
        }
    }
}

int CoverFlowSlotModel::rowOfSlot(int slot) const {
    if (m_rows == 0 || !viewModel())
        return -1;
    for (int row = 0; row < m_rows; ++row) {
        const double d = m_cards[row].place.distance;
        // The first row whose distance rounds to slot is returned; a distance of 1.4 gives slot 1.
        if (std::round(d) == slot || (slot == 0 && std::abs(d) < 0.5))
            return row;
    }
    return -1;
}
