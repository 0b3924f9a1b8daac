#ifndef ASHVALE_SCENES_ONLINENOTICES_H
#define ASHVALE_SCENES_ONLINENOTICES_H

#include <string>
#include <vector>

#include "engine/base/KTObject.h"

namespace kite {
class KTScene;
}

namespace ashvale {

// Tells the player what the online match service did to his matches beyond its callbacks: that
// his open match gave way to an older one of the same map, which he joined; that his last change
// to a match did not survive the match folder's sync, or his last turn came back from the other
// player's copy, or lost to another change of the same moment and is his to play again; that a
// damaged, older or forged match file was written over with his copy's;
// that a turn the folder did not take at first has gone; or that a sync tool's second copy of a
// match was not taken. A popup says it; a screen showing a match whose state changed (its loading
// screen or the match itself) makes way for the match as it now stands, and a stake paid into the
// match given up comes back.
class OnlineNotices : public kite::KTObject {
public:
    // Hands the notices of the game's match service to the one instance; nothing without a local
    // match service.
    static void install();
    static void purgeInstance();
    // The one instance; null without a local match service.
    static OnlineNotices* getInstance() { return instance; }

    // A notice of the service (MultiplayerBackendLocal::Notice::Kind); `named` is the other
    // player as the service names him, for a match the game does not know yet.
    void tell(int kind, const std::string& matchId, const std::string& replacedId, const std::string& named = "");
    void onPopupClosed() {}

    // A popup with the line, queued as the notices' are. Told while the start-up runs (the splash,
    // before the popups can be drawn), it waits for the first screen after it.
    static void showLine(const std::string& text);
    // The lines that wait for the start-up to end, tried again on the director's clock.
    void showWaitingLines(float);

    // The online match the scene shows (a match, or its loading screen); empty for any other.
    static std::string matchShownBy(kite::KTScene* scene);

private:
    OnlineNotices() = default;
    // Whether a popup can be shown now: the notification layer stands and the start-up is over.
    static bool canShowPopups();

    std::vector<std::string> waiting;
    bool retrying = false;

    static OnlineNotices* instance;
};

} // namespace ashvale

#endif
