#include "framework/services/moregames/MoreGamesBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/moregames/MoreGamesManager.h"

namespace qvinternal {

MoreGamesBackendDummy::MoreGamesBackendDummy(const std::string& moduleIdentifier)
    : MoreGamesConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void MoreGamesBackendDummy::displayMoreGames()
{
    NativeMessageHandler::fireNativeCallback(qvutil::MoreGamesManager::sharedInstance()->getReceiverId(), 0,
                                             moduleIdentifier, {}, 0, nullptr);
}

}  // namespace qvinternal
