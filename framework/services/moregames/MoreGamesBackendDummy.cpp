/*
 * Answers a display request with the play-button-clicked callback under its own module's name,
 * sent to the more-games manager's receiver, so a caller still gets that event although nothing is
 * displayed.
 */
#include "framework/services/moregames/MoreGamesBackendDummy.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/services/moregames/MoreGamesCallbacks.h"
#include "framework/services/moregames/MoreGamesManager.h"

namespace qvinternal {

MoreGamesBackendDummy::MoreGamesBackendDummy(const std::string& moduleIdentifier)
    : MoreGamesConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void MoreGamesBackendDummy::displayMoreGames()
{
    NativeMessageHandler::fireNativeCallback(qvutil::MoreGamesManager::sharedInstance()->getReceiverId(),
                                             MOREGAMES_CALLBACK_PLAY_BUTTON_CLICKED, moduleIdentifier, {}, 0, nullptr);
}

}  // namespace qvinternal
