/*
 * Declares one module, "MoreGames", with the dummy backend type on all platforms.
 */
#include "framework/services/moregames/MoreGamesManager.h"

namespace qvinternal {

void readMoreGamesManagerConfiguration(qvutil::MoreGamesManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("MoreGames", "dummy", all);
}

}  // namespace qvinternal
