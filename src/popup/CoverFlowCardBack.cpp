/*
 * Takes a whole frame of the card back at once and signals each property whose value differs
 * between the old frame and the new.
 */
#include "popup/CoverFlowCardBack.h"

#include <utility>

CoverFlowCardBack::CoverFlowCardBack(QObject* parent) : QObject(parent) {}

void CoverFlowCardBack::setFrame(const CardBackFrame& frame) {
    // The old frame is kept so that every comparison runs after m_frame already holds the new one.
    // A slot reading any property then sees the full new frame, never a half-updated one.
    const CardBackFrame old = std::exchange(m_frame, frame);
    // Each property tells of its own change only.
    const auto tell = [this](bool changed, void (CoverFlowCardBack::*signal)()) {
        if (changed)
            Q_EMIT(this->*signal)();
    };
    tell(old.shown != frame.shown, &CoverFlowCardBack::shownChanged);
    // x and y are told apart, so a card back that moves only sideways emits xChanged alone.
    tell(old.position.x() != frame.position.x(), &CoverFlowCardBack::xChanged);
    tell(old.position.y() != frame.position.y(), &CoverFlowCardBack::yChanged);
    tell(old.size != frame.size, &CoverFlowCardBack::sizeChanged);
    tell(old.transform != frame.transform, &CoverFlowCardBack::transformChanged);
    tell(old.glowOpacity != frame.glowOpacity, &CoverFlowCardBack::glowOpacityChanged);
    tell(old.glow.x() != frame.glow.x(), &CoverFlowCardBack::glowXChanged);
    tell(old.glow.y() != frame.glow.y(), &CoverFlowCardBack::glowYChanged);
    tell(old.coverSource != frame.coverSource, &CoverFlowCardBack::coverSourceChanged);
}
