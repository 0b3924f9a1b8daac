#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/platform/KTFileUtils.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {
namespace {

// A profile of a player far into the game: every level unlocked and finished.
PlayerProfile* playedProfile()
{
    PlayerProfile* profile = PlayerProfile::create();
    for (int id = 0; id < 200; ++id) {
        profile->addUnlockedLevel(id);
        profile->addFinishedLevel(id, id % 3 == 0);
    }
    for (int id = 0; id < 12; ++id) {
        profile->addUnlockedCampaign(id);
    }
    return profile;
}

struct WritableFolder {
    WritableFolder()
    {
        char pattern[] = "/tmp/ashvale-profile-bench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~WritableFolder() { std::filesystem::remove_all(root); }
    std::string root;
};

// Both files, each synced to the disk with its folder: what a save after a reward costs.
void BM_ProfileSave(benchmark::State& state)
{
    WritableFolder folder;
    PlayerProfile* profile = playedProfile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile->save());
    }
    kite::KTPoolManager::purgePoolManager();
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond);

void BM_ProfileLoad(benchmark::State& state)
{
    WritableFolder folder;
    playedProfile()->save();
    for (auto _ : state) {
        PlayerProfile* profile = PlayerProfile::create();
        profile->loadPresets();
        benchmark::DoNotOptimize(profile->getUnlockedLevels().size());
        kite::KTPoolManager::purgePoolManager();
    }
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ashvale
