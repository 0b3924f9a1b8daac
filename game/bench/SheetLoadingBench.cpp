// One step of a loading scene's sheet list: decoding, uploading and reading the frames of one
// sheet must fit in a 60 Hz frame (16.7 ms) so the loading screen keeps animating. Measured on the
// HD set that the 960 x 640 window takes.
#include <benchmark/benchmark.h>

#include "engine/bench/BenchStage.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "game/scenes/LoadingScene.h"

namespace {

class OneSheetScene : public ashvale::LoadingScene {
public:
    explicit OneSheetScene(const char* sheet)
    {
        init();
        loadList.emplace_back(sheet, kite::kKTTexture2DPixelFormat_RGBA8888);
    }
};

void BM_DoTextureLoading(benchmark::State& state, const char* sheet)
{
    if (kite::bench::BenchStage::shared() == nullptr) {
        state.SkipWithError("no GL surface");
        return;
    }
    kite::KTFileUtils::sharedFileUtils()->setSearchPaths({"gfx-hd", ""});
    for (auto _ : state) {
        state.PauseTiming();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        kite::KTTextureCache::sharedTextureCache()->removeAllTextures();
        OneSheetScene* scene = new OneSheetScene(sheet);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->doTextureLoading());
        state.PauseTiming();
        scene->release();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_DoTextureLoading, explosions, "gfx/explosions")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DoTextureLoading, artwork, "gfx/artwork")->Unit(benchmark::kMillisecond);

} // namespace
