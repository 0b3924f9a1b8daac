/*
 * Presents a choice between two factions and random as a node that also receives touches itself.
 * The choice is one number, `selected`, which starts at random; flag clicks, arrow moves and drags
 * are different inputs to that single value. Separate booleans beside it record being ready,
 * dragging, enabled and registered for touch, so changing one does not imply a change in the
 * others. Construction only sets defaults; initSelector is a second step that takes the popup and
 * can report failure.
 */
#ifndef ASHVALE_SCENES_FACTIONSELECTOR_H
#define ASHVALE_SCENES_FACTIONSELECTOR_H

#include <cstdint>

#include "engine/base/KTNode.h"
#include "engine/base/KTTouchDelegate.h"

namespace kite {
class KTSprite;
class KTSpriteFrame;
} // namespace kite

namespace qvutil {
class KTOutlineLabelTTF;
}

namespace ashvale {

class ControlHandler;
class LevelPopup;
class MenuButton;
class MenuButtonToggleSprite;

// The online popup's faction choice: German, random and Soviet flags in a row under a selection
// rectangle the player taps, steps with its arrows, drags or moves with the gamepad. A random
// choice is drawn only when the popup reads it.
class FactionSelector : public kite::KTNode, public kite::KTTargetedTouchDelegate {
public:
    // The choices; 1 and 2 are the players' factions.
    enum Selection : int32_t { SELECTION_RANDOM = 0, SELECTION_GERMAN = 1, SELECTION_SOVIET = 2 };

    static constexpr float kWidth = 250.0f;
    static constexpr float kHeight = 90.0f;
    static constexpr int kTouchPriority = -100;
    static constexpr float kArrowFade = 0.1f;
    static constexpr float kSnapDuration = 0.1f;

    // Runs just the member initialisers below, so a fresh object has null pointers, the random
    // choice, and `ready` and `enabled` already true.
    FactionSelector() = default;
    ~FactionSelector() override;

    static FactionSelector* create(LevelPopup* popup);
    // The plate the flags stand on, centred at `centre` in `parent`.
    static void addPlate(kite::KTNode* parent, kite::KTPoint centre);
    bool initSelector(LevelPopup* popup);

    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event) override;

    int getSelectedFraction();
    // Returns the stored choice unresolved, so 0 is a normal result and must not be used as a
    // player's faction; getSelectedFraction is the call for that.
    int getSelection() const { return selected; }
    void setIsEnabled(bool enabled);
    bool getIsEnabled() const { return enabled; }
    void switchToGermanFlag(bool move, float duration);
    void switchToRandomFlag(bool move, float duration);
    void switchToSovietFlag(bool move, float duration);
    void moveSelectionRectToFlag(MenuButtonToggleSprite* flag, float duration);
    // Raises the flag that isReady reports and does nothing else, so the choice itself has to be
    // settled elsewhere than at the end of the move.
    void onMoveSelectorRectFinished() { ready = true; }
    MenuButtonToggleSprite* getNearestButtonToSelectionRect() const;
    void startControlHandler();
    void stopControlHandler();
    ControlHandler* getControlHandler() const { return controlHandler; }

    void onGermanFlagClicked(MenuButton* button);
    void onRandomFlagClicked(MenuButton* button);
    void onSovietFlagClicked(MenuButton* button);
    void onMoveUp();
    void onMoveDown();
    void onMoveLeft();
    void onMoveRight();
    void cancelAndStoleTouch(kite::KTTouch* touch, kite::KTEvent* event);
    void claimTouch(kite::KTTouch* touch);

    // This and the pointer getters below take no reference: the result can be null before set-up,
    // and a caller that keeps it must retain it.
    kite::KTSprite* getSelectionRect() const { return selectionRect; }
    kite::KTSprite* getLeftArrow() const { return leftArrow; }
    kite::KTSprite* getRightArrow() const { return rightArrow; }
    MenuButtonToggleSprite* getGermanFlag() const { return germanFlag; }
    MenuButtonToggleSprite* getRandomFlag() const { return randomFlag; }
    MenuButtonToggleSprite* getSovietFlag() const { return sovietFlag; }
    bool isReady() const { return ready; }

private:
    // The callback is typed as a member of KTObject, so a handler declared in this class needs a
    // cast before it is passed in.
    MenuButtonToggleSprite* makeFlag(const char* inactive, const char* active, float x,
                                     void (kite::KTObject::*callback)(MenuButton*));
    void switchTo(int selection, bool move, float duration);
    MenuButtonToggleSprite* flagOf(int selection) const;
    void registerTouches();
    void focusPopup(bool backButton);

    kite::KTSprite* selectionRect = nullptr;
    kite::KTSpriteFrame* pressedFrame = nullptr;
    kite::KTSpriteFrame* normalFrame = nullptr;
    kite::KTSprite* leftArrow = nullptr;
    kite::KTSprite* rightArrow = nullptr;
    qvutil::KTOutlineLabelTTF* factionLabel = nullptr;
    kite::KTSprite* labelBackground = nullptr;
    MenuButtonToggleSprite* germanFlag = nullptr;
    MenuButtonToggleSprite* randomFlag = nullptr;
    MenuButtonToggleSprite* sovietFlag = nullptr;
    // Held as a plain int32_t, so the compiler does not limit it to the Selection values; code
    // that writes it must keep to 0, 1 or 2.
    int32_t selected = SELECTION_RANDOM;
    bool ready = true;
    bool dragging = false;
    bool enabled = true;
    bool touchRegistered = false;
    LevelPopup* popup = nullptr;
    ControlHandler* controlHandler = nullptr;
};

} // namespace ashvale

#endif
