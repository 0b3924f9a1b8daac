#ifndef ASHVALE_UI_MENUBUTTON_H
#define ASHVALE_UI_MENUBUTTON_H

#include <string>
#include <vector>

#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTouchDelegate.h"

namespace kite {
class KTEvent;
class KTTouch;
}

namespace ashvale {

class ButtonComponent;
class MenuButton;

// A member function of the callback target that receives the button.
typedef void (kite::KTObject::*SEL_MenuButton)(MenuButton*);

// The base of every button: its own claiming touch handler with an enabled state, links to four
// neighbours for controller focus, and a list of behaviour components (owned, in ascending
// priority) that give it its look, sound and feel. Clicks go to a member function of `target`.
class MenuButton : public kite::KTNodeRGBA, public kite::KTTargetedTouchDelegate {
public:
    MenuButton();
    ~MenuButton() override;

    virtual void onClicked();
    virtual void onFocusGained();
    virtual void onFocusLost(bool clicked);
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event) override;
    virtual void highlightStart();
    virtual void highlightEnd();
    // The touch handlers keep their own reference on the button; these add nothing.
    virtual void touchDelegateRetain() {}
    virtual void touchDelegateRelease() {}
    virtual void onUpdateController(bool connected);
    // The controller key bound to the button; 0 for none.
    virtual int getButtonKeycode();

    void onEnter() override;
    void onExit() override;

    MenuButton* getNextFocusLeft() const { return nextFocusLeft; }
    void setNextFocusLeft(MenuButton* button) { nextFocusLeft = button; }
    MenuButton* getNextFocusRight() const { return nextFocusRight; }
    void setNextFocusRight(MenuButton* button) { nextFocusRight = button; }
    MenuButton* getNextFocusUp() const { return nextFocusUp; }
    void setNextFocusUp(MenuButton* button) { nextFocusUp = button; }
    MenuButton* getNextFocusDown() const { return nextFocusDown; }
    void setNextFocusDown(MenuButton* button) { nextFocusDown = button; }

    int getTouchPriority() const { return touchPriority; }
    // Takes effect at the next onEnter.
    void setTouchPriority(int priority) { touchPriority = priority; }
    bool getIsEnabled();
    void setIsEnabled(bool enabled);
    bool getHasFocus() const { return hasFocus; }
    void setHasFocus(bool focus);
    bool getIsHighlighted() const { return isHighlighted; }
    bool getIgnoresBlockedUI() const { return ignoresBlockedUI; }
    void setIgnoresBlockedUI(bool ignores);
    void setAdditionalClickArea(int points) { additionalClickArea = points; }
    int getDebugTrace() const { return debugTrace; }
    // 1 writes a "test" log line at the button's main entry points.
    void setDebugTrace(int value) { debugTrace = value; }

    void setTarget(kite::KTObject* callbackTarget) { target = callbackTarget; }
    void setClickCallback(SEL_MenuButton callback) { clickCallback = callback; }
    void registerOnFocusCallbacks(SEL_MenuButton focusGained, SEL_MenuButton focusLost);
    void registerOnPressReleasCallbacks(SEL_MenuButton press, SEL_MenuButton release);
    void onPressCall();
    void onReleaseCall();

    bool isTouchForMe(kite::KTTouch* touch);

    // The text key of what the button does, said beside it on hover and on focus (ButtonHint);
    // for a button that shows only an icon or a figure.
    void setHintKey(const std::string& key);
    const std::string& getHintKey() const { return hintKey; }

    void addButtonComponent(ButtonComponent* component);
    void addButtonComponent(ButtonComponent* component, int tag);
    ButtonComponent* getButtonComponentByTag(int tag) const;
    // Takes the component out without deleting it.
    void removeBehaveComponent(ButtonComponent* component);
    void removeSoundButtonComponents();
    void removeAllButtonComponents();
    const std::vector<ButtonComponent*>& getButtonComponents() const { return buttonComponents; }

protected:
    void call(SEL_MenuButton callback);
    // Components that are reference counted are released (a holder may keep one alive), the
    // others deleted.
    static void destroyComponent(ButtonComponent* component);
    void trace();

    int debugTrace = 0;
    kite::KTObject* target = nullptr;
    MenuButton* nextFocusLeft = nullptr;
    MenuButton* nextFocusRight = nullptr;
    MenuButton* nextFocusUp = nullptr;
    MenuButton* nextFocusDown = nullptr;
    SEL_MenuButton clickCallback = nullptr;
    SEL_MenuButton focusGainedCallback = nullptr;
    SEL_MenuButton focusLostCallback = nullptr;
    SEL_MenuButton pressCallback = nullptr;
    SEL_MenuButton releaseCallback = nullptr;
    int touchPriority = 0;
    int additionalClickArea = 0;
    bool hasFocus = false;
    bool isEnabled = true;
    bool ignoresBlockedUI = false;
    bool isHighlighted = false;
    std::vector<ButtonComponent*> buttonComponents;
    std::string hintKey;
};

} // namespace ashvale

#endif
