#ifndef ASHVALE_CORE_INOTIFICATIONLAYER_H
#define ASHVALE_CORE_INOTIFICATIONLAYER_H

namespace kite {
class KTKeypadDelegate;
class KTNode;
class KTObject;
} // namespace kite

namespace ashvale {

class PauseOverlay;
class Popup;
class Subtitle;

// What the mission scripts and the folders below the shell ask of the layer over every scene that
// shows the popups, overlays and subtitles (the shell's NotificationManager), so that they name no
// scene.
class INotificationLayer {
public:
    // The layer, made on first use by what the shell installs (game/scenes/NotificationManager.cpp);
    // null in a program without the shell.
    using Getter = INotificationLayer* (*)();
    static void setGetter(Getter given) { getter = given; }
    static INotificationLayer* shared() { return getter != nullptr ? getter() : nullptr; }

    virtual ~INotificationLayer() = default;
    // A popup or overlay is up: what the script waits for holds back under it.
    virtual bool isActive() = 0;
    // The subtitle shown over the scene and under the popups; the old one is cleaned up.
    virtual void setSubtitle(Subtitle* subtitle) = 0;
    virtual void removeSubtitle() = 0;
    virtual Subtitle* getSubtitle() const = 0;

    // What the shared menus, the shop and the HUD ask of it.
    // The layer's node, over every scene: the button hints and quest notices are its children.
    virtual kite::KTNode* getLayerNode() = 0;
    // A popup shows itself on the layer, and says when it has gone.
    virtual void displayPopup(Popup* popup) = 0;
    virtual void onDismissedPopup() = 0;
    // The popup on top of those shown, or null.
    virtual Popup* getTopPopup() = 0;
    // True when the back key was used (or swallowed) by what the layer shows.
    virtual bool handleBackKey() = 0;
    // The pause screen over everything, while the application is away.
    virtual void setPauseOverlayNode(PauseOverlay* overlay) = 0;
    virtual void removePauseOverlayNode() = 0;
    // What the match asks of the layer, so that it names no scene.
    // The scene that takes the back key itself while it is registered; null for none.
    virtual void setBackKeyScene(kite::KTKeypadDelegate* scene) = 0;
    virtual kite::KTKeypadDelegate* getBackKeyScene() const = 0;
    // Dismisses the topmost popup while a popup or overlay is up.
    virtual void dismissTopPopup() = 0;
    // The layer's popups forget their controller callbacks to `target`, which leaves the stage;
    // nothing when there is no layer, and none is made for it.
    using TargetDropper = void (*)(kite::KTObject* target);
    static void setTargetDropper(TargetDropper given) { targetDropper = given; }
    static void dropControlerTarget(kite::KTObject* target)
    {
        if (targetDropper != nullptr) {
            targetDropper(target);
        }
    }

private:
    static inline Getter getter = nullptr;
    static inline TargetDropper targetDropper = nullptr;
};

} // namespace ashvale

#endif
