#ifndef ASHVALE_SCENES_NOTIFICATIONMANAGER_H
#define ASHVALE_SCENES_NOTIFICATIONMANAGER_H

#include <cstdint>
#include <deque>
#include <string>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTNode.h"
#include "game/core/INotificationLayer.h"

namespace ashvale {

class FullsceenOverlay;
class PauseOverlay;
class Popup;
class Subtitle;

// The layer drawn above every scene: popups, the full-screen overlay, the subtitle, cloud-sync
// panels, quest notices and the pause screen live here and survive scene changes. It takes the
// back key (Escape, a controller's B) for whatever it shows, and schedules the daily-reward
// reminder.
class NotificationManager : public kite::KTNode, public kite::KTKeypadDelegate, public INotificationLayer {
public:
    static constexpr int kTagOverlay = 100;
    static constexpr int kTagSubtitle = 101;
    static constexpr int kTagPopup = 102;
    static constexpr int kTagPauseOverlay = 103;
    static constexpr int kTagCloudSync = 104;
    static constexpr int kZOrderOverlay = 0;
    static constexpr int kZOrderSubtitle = 1;
    static constexpr int kZOrderPopup = 2;
    static constexpr int kZOrderCloudSync = 3;
    static constexpr int kZOrderPauseOverlay = 100;
    // The reminder fires this long after the next local midnight.
    static constexpr int kReminderAfterMidnight = 60;

    static NotificationManager* sharedInstance();
    static void purgeInstance();

    ~NotificationManager() override;
    bool init() override;
    // Follows the window: what the layer shows is laid out again when the window's design size
    // changed (a resize, or the match's own shape coming or going), and a button's hint keeps
    // to its button.
    void update(float dt) override;

    void setPauseOverlayNode(PauseOverlay* overlay) override;
    void removePauseOverlayNode() override;
    void closePauseOverlayNode();
    PauseOverlay* getPauseOverlayNode() const { return pauseOverlay; }

    void setOverlayNode(FullsceenOverlay* node);
    void removeOverlayNode();
    void fadeOutAndRemoveOverlayNode(float duration);

    // The subtitle shown over the scene and under the popups; the old one is cleaned up.
    void setSubtitle(Subtitle* subtitle) override;
    void removeSubtitle() override;
    Subtitle* getSubtitle() const override { return subtitle; }

    // A cloud-sync panel over the popups; it removes itself, the layer keeps no slot for it.
    void displayCloudSync(kite::KTNode* node);

    void displayPopup(Popup* popup) override;
    // Shown at once when no popup is up, else after the popups shown now have gone.
    void queuePopup(Popup* popup, bool greyBackground = true);
    void onDismissedPopup() override;
    // The layer's popups, shown or queued, forget their controller callbacks to `target`, which
    // is leaving the stage: a popup still closing would otherwise keep it alive into the next
    // scene. Nothing when there is no layer.
    static void dropControlerTarget(kite::KTObject* target);
    Popup* getTopPopup() override;
    bool hasActivePopups();
    bool isActive() override;
    kite::KTNode* getLayerNode() override { return this; }

    // True when the key was used (or swallowed) by what the layer shows; false leaves it to
    // the scene.
    bool handleBackKey() override;
    // The back key when no scene takes it. A scene that takes the key itself and asks
    // handleBackKey first names itself here while it is registered, so one press is not spent
    // twice (a popup's inner page, then the popup).
    void keyBackClicked() override;
    void setBackKeyScene(kite::KTKeypadDelegate* scene) override { backKeyScene = scene; }
    kite::KTKeypadDelegate* getBackKeyScene() const override { return backKeyScene; }
    void dismissTopPopup() override;

    // The controller help in a popup of its own, offered once: the profile stops asking for it.
    void showControllerPopup();
    // The shown popup holding the controller help, or null.
    Popup* getActiveControllerPopup();
    void onControllerPopupCancel() {}

    void setControllerDetectionEnabled(bool enabled) { controllerDetectionEnabled = enabled; }
    bool isControllerDetectionEnabled() const { return controllerDetectionEnabled; }

    // Replaces every scheduled local notification by the daily-reward reminder, one minute after
    // the next local midnight.
    static void sendDailyRewardNotifications();
    // Seconds from `now` (seconds since 1970) to one minute after the next local midnight.
    static int64_t getDailyRewardNotificationDelay(int64_t now);

private:
    NotificationManager() = default;

    static NotificationManager* instance;

    struct QueuedPopup {
        Popup* popup;
        bool greyBackground;
    };

    PauseOverlay* pauseOverlay = nullptr;
    FullsceenOverlay* overlay = nullptr;
    Subtitle* subtitle = nullptr;
    std::deque<QueuedPopup> popupQueue;
    // The design size what the layer shows was laid out for.
    kite::KTSize laidOutFor;
    bool controllerDetectionEnabled = false;
    // Not retained: the scene clears it when it leaves the stage.
    kite::KTKeypadDelegate* backKeyScene = nullptr;
};

} // namespace ashvale

#endif
