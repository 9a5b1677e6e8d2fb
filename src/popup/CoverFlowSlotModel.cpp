/*
 * Wires the input holder, caption, card back and frame ticker into one list model. A replaced
 * input object leads to rewire and a changed input to retarget, and both end in relayout, which
 * refreshes the rows. data serves values cached per card and role. The ticker calls advanceFrame
 * only between setAnimating(true) and setAnimating(false).
 */
#include "popup/CoverFlowSlotModel.h"

#include "popup/FrameTicker.h"

CoverFlowSlotModel::CoverFlowSlotModel(QObject* parent)
    : QAbstractListModel(parent), m_inputs(new CoverFlowInputs(this)),
      m_caption(new CoverFlowCaption(this)), m_back(new CoverFlowCardBack(this)),
      m_ticker(new FrameTicker([this] { advanceFrame(); }, this)) {
    // Rewire also jumps the display to its targets, while retarget lets values animate towards
    // them.
    connect(m_inputs, &CoverFlowInputs::rewired, this, &CoverFlowSlotModel::rewire);
    connect(m_inputs, &CoverFlowInputs::changed, this, &CoverFlowSlotModel::retarget);
}

CoverFlowSlotModel::~CoverFlowSlotModel() = default;

int CoverFlowSlotModel::rowCount(const QModelIndex& parent) const {
    // A flat list: valid parents have no children, and m_rows is 0 or cardCount.
    return parent.isValid() ? 0 : m_rows;
}

QVariant CoverFlowSlotModel::data(const QModelIndex& index, int role) const {
    // Roles are offsets into the card's value array: TitleRole reads values[2]. Rows outside 0 to
    // m_rows - 1 and child indexes are rejected.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role < AlbumIdRole || role >= RoleEnd)
        return {};
    return m_cards[index.row()].values[role - AlbumIdRole];
}

QHash<int, QByteArray> CoverFlowSlotModel::roleNames() const {
    // These names follow the enum and the value order built in fillCard; the three must change
    // together.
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

void CoverFlowSlotModel::rewire() {
    Q_EMIT inputsChanged();
    retarget();
    // Nothing animates from the replaced object's values.
    m_display.jumpToTargets();
    relayout();
}

double CoverFlowSlotModel::now() const {
    // Without a clock, time stays at 0.
    return clock() ? clock()->seconds() : 0;
}

void CoverFlowSlotModel::retarget() {
    // Without a view model or settings, relayout finds no albums or card side and shows no rows.
    if (!viewModel() || !settings())
        return relayout();
    const double t = now();
    const auto current = viewModel()->currentAlbum();
    const CoverFlowDisplay::Targets targets = m_inputs->displayTargets();
    m_caption->setShown(current && (!registry() || registry()->captionModuleEnabled()));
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
    // The ticker drives advanceFrame only while some value still moves.
    if (animating)
        m_ticker->start();
    else
        m_ticker->stop();
    Q_EMIT animatingChanged();
}
