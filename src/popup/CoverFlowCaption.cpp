/*
 * Setters of the caption's properties. Each stores a new value and signals only when it differs
 * from the stored one, so the view redraws just what moved. setText and setLook each touch several
 * properties, and each of those signals on its own.
 */
#include "popup/CoverFlowCaption.h"

namespace {

// Shared by every setter. It compares with ==, so an equal value emits nothing, and it calls the
// signal through a member pointer on caption.
template <typename Value, typename Signal>
void update(CoverFlowCaption& caption, Value& stored, const Value& value, Signal changed) {
    if (stored == value)
        return;
    // Stored before emitting, so a slot that reads the property back sees the new value.
    stored = value;
    Q_EMIT(caption.*changed)();
}

} // namespace

CoverFlowCaption::CoverFlowCaption(QObject* parent) : QObject(parent) {}

void CoverFlowCaption::setShown(bool shown) {
    update(*this, m_shown, shown, &CoverFlowCaption::shownChanged);
}

void CoverFlowCaption::setOpacity(double opacity) {
    update(*this, m_opacity, opacity, &CoverFlowCaption::opacityChanged);
}

void CoverFlowCaption::setText(const QString& title, const QString& artist) {
    update(*this, m_title, title, &CoverFlowCaption::titleChanged);
    update(*this, m_artist, artist, &CoverFlowCaption::artistChanged);
}

void CoverFlowCaption::setLook(const CaptionLook& look) {
    update(*this, m_look.titleSize, look.titleSize, &CoverFlowCaption::titleSizeChanged);
    update(*this, m_look.artistSize, look.artistSize, &CoverFlowCaption::artistSizeChanged);
    update(*this, m_look.offsetY, look.offsetY, &CoverFlowCaption::offsetYChanged);
    update(*this, m_look.maxWidth, look.maxWidth, &CoverFlowCaption::maxWidthChanged);
}
