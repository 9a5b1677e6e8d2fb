#pragma once

#include "popup/CoverFlowCaption.h"
#include "popup/CoverFlowCardBack.h"
#include "popup/CoverFlowDisplay.h"
#include "popup/CoverFlowInputs.h"
#include "popup/CoverFlowLayout.h"
#include "popup/CoversAhead.h"

#include <QAbstractListModel>
#include <array>

class FrameTicker;

// The nine cards of the cover flow as list rows, laid out every frame from a displayed position
// that follows the view model's along its published curve. A row keeps its card while the flow
// scrolls (row = position modulo nine), so a card passing the centre changes only its geometry.
// Also publishes the card side, the caption and the card back, and turns pointer input on cards
// into the view model's select and confirm and the hover inspector's state.
class CoverFlowSlotModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(PopupViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(SettingsStore* settings READ settings WRITE setSettings NOTIFY inputsChanged)
    Q_PROPERTY(FeatureRegistry* registry READ registry WRITE setRegistry NOTIFY inputsChanged)
    Q_PROPERTY(InspectorTracker* inspector READ inspector WRITE setInspector NOTIFY inputsChanged)
    Q_PROPERTY(AnimationClock* clock READ clock WRITE setClock NOTIFY inputsChanged)
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY inputsChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY inputsChanged)

    Q_PROPERTY(double card READ card NOTIFY cardChanged)
    Q_PROPERTY(CoverFlowCaption* caption READ caption CONSTANT)
    Q_PROPERTY(CoverFlowCardBack* back READ back CONSTANT)
    // Whether a frame is still moving.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    enum Role {
        AlbumIdRole = Qt::UserRole + 1,
        AlbumIndexRole,
        TitleRole,
        ArtistRole,
        CoverSourceRole,
        DistanceRole,
        XRole,
        YRole,
        ZRole,
        FrontTransformRole,
        FrontOpacityRole,
        TaperRole,
        InnerOnLeftRole,
        BlurRole,
        BorderAlphaRole,
        ShadowAlphaRole,
        ShadowRadiusRole,
        ShadowOffsetRole,
        GlowOpacityRole,
        GlowXRole,
        GlowYRole,
        TakesPointerRole,
        RoleEnd
    };
    Q_ENUM(Role)

    static constexpr int cardCount = 2 * coverFlowWindowRadius + 1;

    explicit CoverFlowSlotModel(QObject* parent = nullptr);
    ~CoverFlowSlotModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] PopupViewModel* viewModel() const { return m_inputs->viewModel(); }
    void setViewModel(PopupViewModel* model) { m_inputs->setViewModel(model); }
    [[nodiscard]] SettingsStore* settings() const { return m_inputs->settings(); }
    void setSettings(SettingsStore* settings) { m_inputs->setSettings(settings); }
    [[nodiscard]] FeatureRegistry* registry() const { return m_inputs->registry(); }
    void setRegistry(FeatureRegistry* registry) { m_inputs->setRegistry(registry); }
    [[nodiscard]] InspectorTracker* inspector() const { return m_inputs->inspector(); }
    void setInspector(InspectorTracker* inspector) { m_inputs->setInspector(inspector); }
    [[nodiscard]] AnimationClock* clock() const { return m_inputs->clock(); }
    void setClock(AnimationClock* clock) { m_inputs->setClock(clock); }
    [[nodiscard]] double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    [[nodiscard]] double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double height);

    [[nodiscard]] double card() const { return m_card; }
    [[nodiscard]] CoverFlowCaption* caption() const { return m_caption; }
    [[nodiscard]] CoverFlowCardBack* back() const { return m_back; }
    [[nodiscard]] bool animating() const { return m_animating; }

    // Lays the cards out for the clock's present time.
    Q_INVOKABLE void advanceFrame();
    // A single click on the card of `row`.
    Q_INVOKABLE void click(int row);
    // The pointer moved over the view (view coordinates), or left it.
    Q_INVOKABLE void hoverMoved(double x, double y);
    Q_INVOKABLE void hoverExited();

    // The placement of the card in `row` at the last frame.
    [[nodiscard]] const CardPlacement& placement(int row) const { return m_cards[row].place; }
    // The row that shows the card `slot` places from the centre, or -1.
    [[nodiscard]] int rowOfSlot(int slot) const;

Q_SIGNALS:
    void inputsChanged();
    void cardChanged();
    void animatingChanged();

private:
    static constexpr int roleCount = RoleEnd - AlbumIdRole;
    struct Card {
        CardPlacement place;
        qsizetype albumIndex = 0;
        std::array<QVariant, roleCount> values;
    };

    // Another object stands for one of the inputs: what comes on screen shows as it is.
    void rewire();
    // The view model or the settings changed: new targets for the animated values.
    void retarget();
    void relayout();
    // The values of one card's roles; the changed roles are added to `changed`.
    void fillCard(Card& card, const CoverFlowSlot& slot, const CoverFlowState& state,
                  QList<int>& changed, CardBackFrame& back);
    void setAnimating(bool animating);
    [[nodiscard]] double now() const;

    CoverFlowInputs* m_inputs;
    double m_viewWidth = 0;
    double m_viewHeight = 0;

    CoverFlowDisplay m_display;

    double m_card = 0;
    CoverFlowCaption* m_caption;
    CoverFlowCardBack* m_back;
    int m_rows = 0;
    std::array<Card, cardCount> m_cards;
    CoversAhead m_coversAhead;
    bool m_animating = false;
    FrameTicker* m_ticker;
};
