// Feeds arbitrary bytes to the loader of the level, animation, tile and unit files: one loader
// reads every chunk kind, so one target covers all four files.
#include "engine/base/KTAutoreleasePool.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ashvale::LevelData::loadData(data, size, "fuzz.dat");
    ashvale::LevelData::releaseLevelData();
    ashvale::CampaignData::releaseCampaignData();
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
