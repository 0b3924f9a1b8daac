#ifndef ASHVALE_SCENES_DEEPLINKHANDLER_H
#define ASHVALE_SCENES_DEEPLINKHANDLER_H

#include <string>

#include "engine/base/KTObject.h"
#include "game/match/MyMultiplayerDelegate.h"

namespace kite {
class KTScene;
}

namespace ashvale {

// Opens an online match the player picked outside the game: on every successful login of the
// multiplayer service the pending match, if any, replaces the running scene through the fade the
// other screens use; but only a screen showing no popup, and none of a match (its loading, the
// match, its result) gives way. The splash scene opens a match pending at start-up itself.
class DeepLinkHandler : public kite::KTObject, public MyMultiplayerDelegate {
public:
    // Creates and registers the one handler; false when it exists already.
    static bool init();
    static void purgeInstance();
    static DeepLinkHandler* getInstance() { return instance; }

    void onLoginSuccess(const std::string& moduleId, qvutil::MultiplayerParticipant* participant) override;
    // Whether a waiting match may replace `scene` now.
    static bool mayOpenMatchOver(kite::KTScene* scene);

private:
    DeepLinkHandler() = default;

    static DeepLinkHandler* instance;
};

} // namespace ashvale

#endif
