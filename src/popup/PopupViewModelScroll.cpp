// Scrolling, snapping and selection: the view model's side of CoverFlowMotion.
#include "popup/PopupViewModel.h"

#include "popup/InterfaceSounds.h"

// Input goes to the motion, which moves the list back through `MotionHost`.
void PopupViewModel::scroll(const ScrollInput& input) {
    m_motion.scroll(input);
}

void PopupViewModel::select(qsizetype index) {
    m_motion.select(index);
}

void PopupViewModel::step(int by) {
    m_motion.step(by);
}

qsizetype PopupViewModel::MotionHost::albumCount() const {
    return m_model.m_list.albums.size();
}

double PopupViewModel::MotionHost::position() const {
    return m_model.m_list.position;
}

qsizetype PopupViewModel::MotionHost::currentIndex() const {
    return m_model.currentIndex();
}

// An unchanged position emits nothing; the curve is stored before the signals, so readers of
// `positionAnimation` see the curve of this move.
void PopupViewModel::MotionHost::setPosition(double position, const AnimationSpec& curve) {
    if (m_model.m_list.position == position)
        return;
    m_model.m_list.position = position;
    m_model.m_positionAnimation = curve;
    emit m_model.positionChanged();
    emit m_model.changed();
}

// Each motion value has its own signal, and every one is followed by the general `changed`.
void PopupViewModel::MotionHost::motionValueChanged(CoverFlowMotion::Value value) {
    switch (value) {
    case CoverFlowMotion::Value::scrollSpeed:
        emit m_model.scrollSpeedChanged();
        break;
    case CoverFlowMotion::Value::scrollDirection:
        emit m_model.scrollDirectionChanged();
        break;
    case CoverFlowMotion::Value::isScrolling:
        emit m_model.isScrollingChanged();
        break;
    case CoverFlowMotion::Value::isArrowMove:
        emit m_model.isArrowMoveChanged();
        break;
    case CoverFlowMotion::Value::arrowDropplet:
        emit m_model.arrowDroppletChanged();
        break;
    }
    emit m_model.changed();
}

void PopupViewModel::MotionHost::playTickSound() {
    m_model.m_sounds.playTickSound();
}

void PopupViewModel::MotionHost::playSettleSound() {
    m_model.m_sounds.playSettleSound();
}

void PopupViewModel::MotionHost::prefetchArtwork() {
    m_model.prefetchArtwork();
}

void PopupViewModel::MotionHost::scheduleTrackPrefetch() {
    m_model.scheduleTrackPrefetch();
}

void PopupViewModel::MotionHost::loadMoreIfNeeded() {
    m_model.loadMoreIfNeeded();
}

// Once the motion settles, the centre album's canvas is prefetched; an empty list has no centre
// and prefetches nothing.
void PopupViewModel::MotionHost::motionSettled() {
    if (const auto album = m_model.currentAlbum())
        m_model.prefetchCanvas(*album);
}
