#ifndef ASHVALE_BENCH_BUNDLECONTENT_H
#define ASHVALE_BENCH_BUNDLECONTENT_H

#include "engine/bench/BenchStage.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Utility.h"
#include "game/match/MatchLauncher.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"

namespace ashvale {
namespace bench {

// The game's own content (sheets, tables, levels and campaigns) loaded for a benchmark of whole
// matches, and let go when it ends: a frame drains what the matches left, then the application
// context, the levels, the campaigns and the bundle's frames go, which would otherwise stand in for
// the stand-in sheets of the benchmarks after.
class BundleContent {
public:
    explicit BundleContent(kite::bench::BenchStage* benchStage)
        : stage(benchStage), loaded(MatchLauncher::loadContent())
    {
    }
    ~BundleContent()
    {
        stage->frame();
        Utility::purgeApplicationContext();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    }
    BundleContent(const BundleContent&) = delete;
    BundleContent& operator=(const BundleContent&) = delete;

    bool isLoaded() const { return loaded; }

private:
    kite::bench::BenchStage* stage;
    bool loaded;
};

} // namespace bench
} // namespace ashvale

#endif
