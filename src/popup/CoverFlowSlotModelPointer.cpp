// Pointer input on the cards: clicks select and confirm, hover drives the inspector.
#include "popup/CoverFlowSlotModel.h"

void CoverFlowSlotModel::click(int row) {
    if (!m_viewModel || row < 0 || row >= m_rows)
        return;
    switch (cardClick(m_cards[row].place)) {
    case CardClick::confirm:
        m_viewModel->playback()->confirm();
        break;
    case CardClick::select:
        m_viewModel->motion()->select(m_cards[row].albumIndex);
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
        context.trackListOpen = m_viewModel->trackList()->isOpen();
        context.flippedSize = m_viewModel->trackList()->trackListIsSingleTrack() ? 300 : 500;
        context.isScrolling = m_viewModel->motion()->isScrolling();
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
