#include "framework/services/multiplayer/MultiplayerManager.h"

namespace qvinternal {

void readMultiplayerManagerConfiguration(qvutil::MultiplayerManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("MultiplayerPlugin", "dummy", all);
}

}  // namespace qvinternal
