#ifndef ASHVALE_SCENES_ABSTRACTLEVELSELECTORNODE_H
#define ASHVALE_SCENES_ABSTRACTLEVELSELECTORNODE_H

#include <cstdint>
#include <vector>

#include "framework/services/input/InputTypes.h"
#include "game/ui/KTScrollLayer.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class AbstractLevelSelectionScene;
class CampaignBox;

// The campaign pager: the campaign boxes side by side on one strip, one centred at a time, with a
// row of dots for the page. Swipes, taps on the free strips beside the centred box and the
// controller's shoulder keys page; a released drag snaps to the nearest box. The boxes hear when
// they gain and lose the focus.
class AbstractLevelSelectorNode : public KTScrollLayer {
public:
    static constexpr float kBoxSpacing = 25.0f;
    static constexpr float kDotSize = 15.0f;
    static constexpr float kDotGap = 8.0f;
    static constexpr float kIndicatorHeight = 17.0f;
    static constexpr float kIndicatorY = 21.0f;
    // Above this horizontal velocity a released touch is a swipe, and a moving touch no tap.
    static constexpr float kSwipeVelocity = 4.0f;
    // Points per second of a snap back.
    static constexpr float kSnapSpeed = 300.0f;
    static constexpr float kKeyPageTime = 0.5f;
    static constexpr float kSwipePageTime = 0.3f;

    AbstractLevelSelectorNode();
    ~AbstractLevelSelectorNode() override;

    bool initSelector(float height, AbstractLevelSelectionScene* owner, std::vector<CampaignBox*> boxes);

    void ktKeyDown(kite::ktKeypadCode) override {}
    virtual void onCampaignIndexChanged(int, int) {}

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

    // A negative duration snaps at kSnapSpeed.
    void moveToCampaign(unsigned index, float duration);
    // The sound of a page change of that duration: a key page and a swipe have one, jumps and
    // snaps none.
    static const char* pageSound(float duration);
    bool forwardKey(qvutil::InputTypes::KeyCodes code);
    bool moveLeft();
    bool moveRight();
    void show(float duration);
    void hide(float duration);
    void fadeTo(uint8_t opacity, float duration);
    void fadeOutAllNonActive(float duration);
    void fadeInAll(float duration);
    CampaignBox* getCurrentCampaignBox() const;
    CampaignBox* getCampaignBoxByIndex(unsigned index) const;
    CampaignBox* getCampaignBoxByID(int id) const;
    unsigned getIndexByID(int id) const;
    unsigned getCurrentIndex() const { return currentIndex; }
    kite::KTPoint getCampaignBoxWorldPosition(unsigned index) const;
    bool getShowArrows() const { return campaignBoxes.size() > 1; }
    void stopAllButtonsActions();
    void startAllButtonsActions();

    const std::vector<CampaignBox*>& getCampaignBoxes() const { return campaignBoxes; }
    kite::KTNode* getPageIndicator() const { return pageIndicator; }
    kite::KTSprite* getActiveDot() const { return activeDot; }
    const std::vector<kite::KTSprite*>& getIndicatorDots() const { return indicatorDots; }
    const kite::KTRect& getLeftTapArea() const { return leftTapArea; }
    const kite::KTRect& getRightTapArea() const { return rightTapArea; }
    bool isShown() const { return shown; }
    AbstractLevelSelectionScene* getScene() const { return scene; }

protected:
    // Jumps at once to the box of a remembered campaign id; nothing when no box has it.
    bool jumpToCampaign(int campaignId);

private:
    void updateCampaignIndex();
    void updateCampaignVisibility();
    void updatePageIndicator();
    void buildPageIndicator();
    float boxWorldX(unsigned index) const;

    std::vector<CampaignBox*> campaignBoxes;
    AbstractLevelSelectionScene* scene = nullptr;
    std::vector<kite::KTSprite*> indicatorDots;
    kite::KTSprite* activeDot = nullptr;
    kite::KTNode* pageIndicator = nullptr;
    kite::KTRect leftTapArea;
    kite::KTRect rightTapArea;
    uint32_t currentIndex = 0;
    bool shown = false;
    bool pagedThisTouch = false;
    bool dragging = false;
};

} // namespace ashvale

#endif
