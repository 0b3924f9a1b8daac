#ifndef ASHVALE_SCENES_ONLINENOTICES_H
#define ASHVALE_SCENES_ONLINENOTICES_H

#include <string>

#include "engine/base/KTObject.h"

namespace kite {
class KTScene;
}

namespace ashvale {

// Tells the player what the online match service did to his matches beyond its callbacks: that
// his open match gave way to an older one of the same map, which he joined, or that his last
// change to a match did not survive the match folder's sync. A popup says it; a screen showing
// that match (its loading screen or the match itself) makes way for the match as it now stands,
// and a stake paid into the match given up comes back.
class OnlineNotices : public kite::KTObject {
public:
    // Hands the notices of the game's match service to the one instance; nothing without a local
    // match service.
    static void install();
    static void purgeInstance();

    // A notice of the service: `kind` 0 when a change was not kept, 1 when `replacedId` gave way
    // to `matchId`.
    void tell(int kind, const std::string& matchId, const std::string& replacedId);
    void onPopupClosed() {}

    // The online match the scene shows (a match, or its loading screen); empty for any other.
    static std::string matchShownBy(kite::KTScene* scene);

private:
    OnlineNotices() = default;

    static OnlineNotices* instance;
};

} // namespace ashvale

#endif
