/*
 * Joins the more-games service to its platform half: the constructor gives the base class the
 * bridge functions for a module's life cycle, and the display call crosses the bridge directly.
 */
#include "framework/services/moregames/MoreGamesConnectorObjC.h"

#include "framework/services/moregames/MoreGamesManager.h"
#include "framework/services/moregames/platform/MoreGamesManager.h"

namespace qvinternal {

MoreGamesConnectorObjC::MoreGamesConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                               const std::string& platformClass)
    : MoreGamesConnector(moduleIdentifier, backendType, platformClass,
                         PlatformData::bridge(MoreGamesManager_configure, MoreGamesManager_createModule,
                                              MoreGamesManager_initModule, MoreGamesManager_disposeModule))
{
}

void MoreGamesConnectorObjC::displayMoreGames()
{
    // Only the identifier crosses, as a C string that stays owned by this connector.
    MoreGamesManager_displayMoreGames(moduleIdentifier.c_str());
}

}  // namespace qvinternal
