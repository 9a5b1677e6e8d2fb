// Pointer input on the cards: clicks select and confirm, hover drives the inspector.
#include "popup/CoverFlowSlotModel.h"

void CoverFlowSlotModel::click(int row) {
    if (!viewModel() || row < 0 || row >= m_rows)
        return;
    switch (cardClick(m_cards[row].place)) {
    case CardClick::confirm:
        viewModel()->playback()->confirm();
        break;
    case CardClick::select:
        viewModel()->motion()->select(m_cards[row].albumIndex);
        break;
    case CardClick::none:
        break;
    }
}

HoverContext CoverFlowSlotModel::hoverContext() const {
    HoverContext context;
    context.view = QSizeF(m_viewWidth, m_viewHeight);
    context.card = m_card;
    if (viewModel()) {
        context.trackListOpen = viewModel()->trackList()->isOpen();
        context.flippedSize = viewModel()->trackList()->trackListIsSingleTrack() ? 300 : 500;
        context.isScrolling = viewModel()->motion()->isScrolling();
        context.hasAlbums = !viewModel()->albums().isEmpty();
        if (const auto current = viewModel()->currentAlbum())
            context.currentAlbumID = current->id;
    }
    context.inspectorSetting = settings() && settings()->inspectorEnabled();
    context.inspectorModule = !registry() || registry()->inspectorModuleEnabled();
    return context;
}

void CoverFlowSlotModel::hoverMoved(double x, double y) {
    if (inspector())
        trackHover(*inspector(), QPointF(x, y), hoverContext());
}

void CoverFlowSlotModel::hoverExited() {
    if (inspector())
        trackHover(*inspector(), std::nullopt, hoverContext());
}
