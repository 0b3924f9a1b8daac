#include "framework/services/moregames/MoreGamesManager.h"

#include "framework/services/moregames/MoreGamesBackendDummy.h"

namespace qvutil {

namespace {
const int kCallbackPlayButtonClicked = 0;
}  // namespace

MoreGamesManager::MoreGamesManager() : AbstractManager("MoreGamesManager")
{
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
    if (callbackId == kCallbackPlayButtonClicked) {
        for (MoreGamesDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onPlayButtonClicked(moduleIdentifier);
        }
    }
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
