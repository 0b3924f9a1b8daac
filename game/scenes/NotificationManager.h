#ifndef ASHVALE_SCENES_NOTIFICATIONMANAGER_H
#define ASHVALE_SCENES_NOTIFICATIONMANAGER_H

#include <deque>

#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTNode.h"

namespace ashvale {

class FullsceenOverlay;
class PauseOverlay;
class Popup;

// The layer drawn above every scene: popups, the full-screen overlay and the pause screen live
// here and survive scene changes. It takes the back key (Escape) for whatever it shows.
class NotificationManager : public kite::KTNode, public kite::KTKeypadDelegate {
public:
    static constexpr int kTagOverlay = 100;
    static constexpr int kTagPopup = 102;
    static constexpr int kTagPauseOverlay = 103;

    static NotificationManager* sharedInstance();
    static void purgeInstance();

    ~NotificationManager() override;
    bool init() override;
    void update(float dt) override;

    void setPauseOverlayNode(PauseOverlay* overlay);
    void removePauseOverlayNode();
    void closePauseOverlayNode();
    PauseOverlay* getPauseOverlayNode() const { return pauseOverlay; }

    void setOverlayNode(FullsceenOverlay* node);
    void removeOverlayNode();
    void fadeOutAndRemoveOverlayNode(float duration);

    void displayPopup(Popup* popup);
    void queuePopup(Popup* popup);
    void onDismissedPopup();
    Popup* getTopPopup();
    bool hasActivePopups();
    bool isActive();

    // True when the key was used (or swallowed) by what the layer shows; false leaves it to
    // the scene.
    bool handleBackKey();
    void keyBackClicked() override;

private:
    NotificationManager() = default;

    static NotificationManager* instance;

    PauseOverlay* pauseOverlay = nullptr;
    FullsceenOverlay* overlay = nullptr;
    std::deque<Popup*> popupQueue;
};

} // namespace ashvale

#endif
