#include "framework/services/multiplayer/MultiplayerManager.h"

namespace qvinternal {

void readMultiplayerManagerConfiguration(qvutil::MultiplayerManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    // The first declaration stays: this platform plays over the shared match folder.
    manager->createModule("MultiplayerPlugin", "local", qvutil::Framework::PLATFORM_LINUX);
    manager->createModule("MultiplayerPlugin", "dummy", all);
}

}  // namespace qvinternal
