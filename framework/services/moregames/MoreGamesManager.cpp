/*
 * Connects the game with the modules of the more-games service. Display requests go down to the
 * connector of the named module, and the play-button callback comes back up to the delegates
 * registered for that module.
 */
#include "framework/services/moregames/MoreGamesManager.h"

#include "framework/services/moregames/MoreGamesBackendDummy.h"
#include "framework/services/moregames/MoreGamesCallbacks.h"

namespace qvutil {

MoreGamesManager::MoreGamesManager() : AbstractManager("MoreGamesManager")
{
    // Runs inside the constructor, so the configuration may use only what the base class has
    // already set up.
    qvinternal::readMoreGamesManagerConfiguration(this);
}

qvinternal::MoreGamesConnector* MoreGamesManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::MoreGamesBackendDummy(moduleIdentifier);
}

bool MoreGamesManager::onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                                        const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                        char* /*data*/)
{
    if (callbackId == qvinternal::MOREGAMES_CALLBACK_PLAY_BUTTON_CLICKED) {
        for (MoreGamesDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onPlayButtonClicked(moduleIdentifier);
        }
    }
    // The result is false for a handled callback too, so it does not tell whether a delegate was
    // called.
    return false;
}

void MoreGamesManager::displayMoreGames(const std::string& moduleIdentifier)
{
    qvinternal::MoreGamesConnector* connector = getInitializedModule(moduleIdentifier);
    if (connector != nullptr) {
        connector->displayMoreGames();
    }
}

}  // namespace qvutil
