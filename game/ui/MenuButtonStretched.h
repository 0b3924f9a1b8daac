#ifndef ASHVALE_UI_MENUBUTTONSTRETCHED_H
#define ASHVALE_UI_MENUBUTTONSTRETCHED_H

#include "game/ui/MenuButton.h"

namespace kite {
class KTNode;
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

// What the horizontally stretched buttons share: two edge pieces (the right one mirrored) around
// a body scaled to the width, each with a default, a select and a pressed frame.
class MenuButtonStretched : public MenuButton {
public:
    ~MenuButtonStretched() override;

    // Pressed look at touch-down, select look while highlighted, default look otherwise (the
    // highlight ends through onFocusLost).
    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void onClicked() override;
    void highlightStart() override;
    // Shows the default look.
    virtual void resetSprites();

protected:
    MenuButtonStretched() = default;

    // Takes the six frames in this order and makes the three sprites.
    void initFrames(const char* edge, const char* body, const char* edgeSelect, const char* bodySelect,
                    const char* edgePressed, const char* bodyPressed);
    // Content size W x H; the body centred and scaled to bodyWidth; the edges `inset` points
    // inside the two ends.
    void layoutFrames(float width, float height, float bodyWidth, float inset);
    void showFrames(kite::KTSpriteFrame* edge, kite::KTSpriteFrame* bodyFrameToShow);
    void showDefaultFrames() { showFrames(edgeFrame, bodyFrame); }
    void showSelectFrames() { showFrames(edgeSelectFrame, bodySelectFrame); }
    void showPressedFrames() { showFrames(edgePressedFrame, bodyPressedFrame); }
    virtual void showPressedLook() { showPressedFrames(); }
    virtual void showHighlightLook() { showSelectFrames(); }
    // The frames of a label beside an icon: W = I + L + 3 x select edge, H = the body's height,
    // the body narrower by half the select edge's extra width. Answers W.
    float layoutBesideIcon(float iconWidth, float labelWidth, float inset);
    // How far an icon sits from the end it is anchored to.
    float iconInset() const;
    // Adds body, right edge and left edge as children.
    void addFrameSprites();
    // The frame sprites, then the label centred at labelX and 0.53 of the height, then the icon
    // (either may be null); the button's anchor goes to its centre.
    void addWithLabel(kite::KTNode* label, float labelX, kite::KTNode* icon);
    static float frameWidth(kite::KTSpriteFrame* frame);
    static float frameHeight(kite::KTSpriteFrame* frame);

    kite::KTSpriteFrame* edgeFrame = nullptr;
    kite::KTSpriteFrame* bodyFrame = nullptr;
    kite::KTSpriteFrame* edgeSelectFrame = nullptr;
    kite::KTSpriteFrame* bodySelectFrame = nullptr;
    kite::KTSpriteFrame* edgePressedFrame = nullptr;
    kite::KTSpriteFrame* bodyPressedFrame = nullptr;
    kite::KTSprite* leftEdge = nullptr;
    kite::KTSprite* rightEdge = nullptr;
    kite::KTSprite* body = nullptr;
};

} // namespace ashvale

#endif
