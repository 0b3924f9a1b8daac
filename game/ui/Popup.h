#ifndef ASHVALE_UI_POPUP_H
#define ASHVALE_UI_POPUP_H

#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTouchDelegate.h"
#include "framework/services/input/InputDelegate.h"
#include "game/profile/MySocialgamingDelegate.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTLabelTTF;
class KTLayerColor;
class KTSprite;
}

namespace ashvale {

class ControlHandler;
class KTScrollLayer;
class MenuButtonSprite;

// The modal dialog frame: a skinned panel that grows to its content (scrolling what is taller
// than the screen allows), icon buttons sliding out of its edges, an optional grey layer that
// eats the touches behind it, and the back key. Shown in the notification layer.
class Popup : public kite::KTNodeRGBA,
              public kite::KTTargetedTouchDelegate,
              public qvutil::InputDelegate,
              public MySocialgamingDelegate {
public:
    enum PopupSize { POPUP_SIZE_SMALL = 0, POPUP_SIZE_LARGE = 1 };

    static const kite::ktColor3B TEXT_COLOR_DEFAULT;
    static constexpr int kTagButtonOut = 3;
    static constexpr int kTagButtonNew = 4;
    static constexpr int kTagButtonHidden = 5;
    static constexpr int kTagScrollPart = 1;
    static constexpr int kButtonTouchPriority = -501;
    static constexpr int kGreyTouchPriority = -1;

    Popup() = default;
    ~Popup() override;

    static Popup* createWithNode(kite::KTNode* content);
    static Popup* createWithNodeLarge(kite::KTNode* content);
    // The width content of a popup of `size` has inside its paper's margins; 0 without the
    // popup's sheet.
    static float contentWidthFor(int size);
    bool initPopup(kite::KTNode* content, int size);

    // True when the key was taken; false while the pause screen is up. Without a behaviour of
    // its own, back cancels a popup that has a cancel button and confirms one whose only button
    // is OK.
    virtual bool handleBackKey(MenuButton* button);
    virtual void onOpened();
    // The frame's scale once shown: 1, or less where the window is too narrow for the frame with
    // a button on each side.
    float fittingScale() const;
    // The window was resized from `from` to `to` (design points) while the popup was up: the
    // frame, with its buttons, keeps its place relative to the window's middle and its fitting
    // scale, and the grey layer covers the new window.
    void followWindow(const kite::KTSize& from, const kite::KTSize& to);
    // The pad's pause button while the popup has the pad; the pause popup closes on it.
    virtual void onControllerPausePressed() {}
    // Keys reach the popup through its control handler; only the right stick's vertical axis (4)
    // comes here: it scrolls tall content.
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;
    void onDeviceConnected(const std::string&, qvutil::InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, qvutil::InputDevice*) override {}
    void onPausePressed(const std::string&, qvutil::InputDevice*) override {}
    void onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}
    void onGamepadButtonReleased(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes) override {}

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void update(float dt) override;

    // From then until it leaves the screen, the popup shown last takes the keys and the pad: the
    // screen and the popups beneath hear none of them until it has gone, so their focus stays
    // where it was.
    void show(bool greyBackground);
    // Popups that must hear their own closing override it.
    virtual void dismiss();
    void remove();
    // `sideButtons`: the most buttons the new page stands on one side edge; the frame grows so
    // that they stand apart instead of on top of each other.
    void replaceContentNode(kite::KTNode* content, int sideButtons = 0);
    // A small frame takes the large one's width, about its middle, for a page wider than it (its
    // side buttons stay at its edges); a large one stays as it is. False, and the frame as it
    // was, when a frame of the large skin is missing.
    bool growToLargeWidth();
    int getPopupSize() const { return popupSize; }

    // A confirming tick and a cross say so on hover and focus; a popup names what its other
    // icons do (MenuButton::setHintKey).
    MenuButtonSprite* addButtonLeft(kite::KTObject* target, SEL_MenuButton selector, const char* icon);
    MenuButtonSprite* addButtonRight(kite::KTObject* target, SEL_MenuButton selector, const char* icon);
    MenuButtonSprite* addOkButton(kite::KTObject* target, kite::SEL_CallFunc selector);
    // The button that closes the popup (the back key's too): a cross, or `icon` where closing
    // accepts what the popup says.
    MenuButtonSprite* addCancelButton(kite::KTObject* target, kite::SEL_CallFunc selector,
                                      const char* icon = "IconCancel");
    // A controller moves between OK and cancel either way; OK is selected first.
    void linkOkAndCancel(MenuButton* ok, MenuButton* cancel);
    void removeButton(kite::KTObject* button);
    void updateButtons();

    void onOkClicked(MenuButton* button);
    void onCancelClicked(MenuButton* button);

    void setBackKeyBehaviour(kite::SEL_CallFunc selector, kite::KTObject* target);
    void setHandleBackKeyLikeCancel(const bool& likeCancel) { handleBackKeyLikeCancel = likeCancel; }
    void setControlerCallbacks(kite::KTObject* target, kite::SEL_CallFunc resume, kite::SEL_CallFunc suspend);
    kite::KTObject* getControlerTarget() const { return controllerTarget; }
    // Taken off the screen without closing (its layer or scene went): it stops listening.
    void onExit() override;
    // The popup on screen that takes the keys; null when none is.
    static Popup* getInputOwner();
    // Whether a key or pad listener (a node, or anything else) may hear the input now: one in
    // the popup on top, or drawn above it, or no screen's at all.
    static bool letsThrough(kite::KTObject* listener);
    // A social gaming screen shown over the popup closed: the controller works again.
    void onSocialGamingGUIFinished(const std::string& moduleId) override;
    // Give the gamepad focus to this popup's buttons, and take it back.
    void startControlHandler();
    void stopControlHandler();

    // Started when the popup has opened, stopped when it closes; B goes back.
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTNode* getCurrentContentNode() const { return contentNode; }
    kite::KTNode* getFrameNode() const { return frameNode; }
    float getPopupPositionX() const;
    float getPopupPositionY() const;
    void setPopupPositionX(float x);
    void setPopupPositionY(float y);
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }
    const kite::KTSize& getContentArea() const { return contentArea; }
    KTScrollLayer* getScrollLayer() const { return scrollLayer; }
    kite::KTNode* getScrollHandle() const { return scrollHandle; }
    kite::KTSprite* getSkinUpper() const { return skinUpper; }
    kite::KTSprite* getSkinLower() const { return skinLower; }
    const std::vector<MenuButtonSprite*>& getLeftButtons() const { return leftButtons; }
    const std::vector<MenuButtonSprite*>& getRightButtons() const { return rightButtons; }
    float getStickValue() const { return stickValue; }

protected:
    void createContentNode(kite::KTNode* content);
    void removeContentNode();
    void creatScrollbar(kite::KTLabelTTF* label);
    void contentMoved(kite::KTObject* sender);
    void greyOutBackground();
    MenuButtonSprite* createButton(kite::KTObject* target, SEL_MenuButton selector, const char* icon, bool left);
    void showButtons();
    void hideButtons();
    // Every button at or below `node` takes no more presses.
    static void disableButtons(kite::KTNode* node);
    void enableUpdate();
    void removeButtonNode(kite::KTNode* button);
    void placeNewContent();
    void onControllerBackClicked();
    void stopListeningToControllers();
    void stopListeningToSocialGaming();
    // The frame's gamepad focus handler, working while the interface is blocked; B goes back.
    void createControlHandler();
    // The frame grows by `extra` points (capped); the middle pieces stretch to match.
    void stretchSkin(float extra, float duration);
    float getBannerHeight(bool onlyVisible) const;

    kite::KTNodeRGBA* frameNode = nullptr;
    kite::KTNode* mainContentNode = nullptr;
    kite::KTNode* contentNode = nullptr;
    kite::KTNode* pendingContent = nullptr;
    kite::KTSprite* skinTop = nullptr;
    kite::KTSprite* skinBottom = nullptr;
    kite::KTSprite* skinUpper = nullptr;
    kite::KTSprite* skinLower = nullptr;
    kite::KTLayerColor* greyLayer = nullptr;
    KTScrollLayer* scrollLayer = nullptr;
    kite::KTNode* scrollHandle = nullptr;
    ControlHandler* controlHandler = nullptr;

    kite::KTObject* okTarget = nullptr;
    kite::SEL_CallFunc okCallback = nullptr;
    kite::KTObject* cancelTarget = nullptr;
    kite::SEL_CallFunc cancelCallback = nullptr;
    kite::KTObject* backKeyTarget = nullptr;
    kite::SEL_CallFunc backKeyCallback = nullptr;
    kite::KTObject* controllerTarget = nullptr;
    kite::SEL_CallFunc controllerResume = nullptr;
    kite::SEL_CallFunc controllerSuspend = nullptr;

    // Not retained: they live in the button lists while they stand.
    MenuButtonSprite* okButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
    std::vector<MenuButtonSprite*> leftButtons;
    std::vector<MenuButtonSprite*> rightButtons;

    int frameWidth = 0;
    int frameHeight = 0;
    float marginX = 0.0f;
    float marginY = 0.0f;
    kite::KTSize contentArea;
    int trackTop = 0;
    int trackBottom = 0;
    float handleLength = 0.0f;
    float stickValue = 0.0f;
    float growth = 0.0f;
    int popupSize = POPUP_SIZE_SMALL;
    int textAlignment = 1;
    bool isReplacing = false;
    bool canUpdate = true;
    bool handleBackKeyLikeCancel = false;
    bool listensToControllers = false;
    bool listensToSocialGaming = false;
    // Set once the popup starts closing: neither its own opening animation nor a popup closed
    // over it may start its controller handling again.
    bool dismissed = false;
};

} // namespace ashvale

#endif
