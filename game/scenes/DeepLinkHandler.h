#ifndef ASHVALE_SCENES_DEEPLINKHANDLER_H
#define ASHVALE_SCENES_DEEPLINKHANDLER_H

#include <string>

#include "engine/base/KTObject.h"
#include "game/match/MyMultiplayerDelegate.h"

namespace ashvale {

// Opens an online match the player picked outside the game: on every successful login of the
// multiplayer service the pending match, if any, replaces the running scene. The splash scene
// opens a match pending at start-up itself, so the hook keeps out of its way.
class DeepLinkHandler : public kite::KTObject, public MyMultiplayerDelegate {
public:
    // Creates and registers the one handler; false when it exists already.
    static bool init();
    static void purgeInstance();
    static DeepLinkHandler* getInstance() { return instance; }

    void onLoginSuccess(const std::string& moduleId, qvutil::MultiplayerParticipant* participant) override;

private:
    DeepLinkHandler() = default;

    static DeepLinkHandler* instance;
};

} // namespace ashvale

#endif
