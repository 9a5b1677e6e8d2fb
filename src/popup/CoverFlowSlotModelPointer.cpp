// Pointer input on the cards: clicks select and confirm, hover drives the inspector.
#include "popup/CoverFlowSlotModel.h"

// Does nothing while there is no view model or the row is outside 0 to m_rows - 1. Otherwise the
// card's place alone, through cardClick, decides whether the click confirms playback, selects that
// card's album or is ignored.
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

// While there is no inspector, hover is not tracked at all.
void CoverFlowSlotModel::hoverMoved(double x, double y) {
    if (inspector())
        trackHover(*inspector(), QPointF(x, y),
                   m_inputs->hoverContext(QSizeF(m_viewWidth, m_viewHeight), m_card));
}

// Leaving the view passes no location but the same view-size context, so trackHover can end the
// hover.
void CoverFlowSlotModel::hoverExited() {
    if (inspector())
        trackHover(*inspector(), std::nullopt,
                   m_inputs->hoverContext(QSizeF(m_viewWidth, m_viewHeight), m_card));
}
