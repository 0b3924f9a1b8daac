// One frame of a 20 x 20 map with 60 marked units: every marker bobs, a third show a pulsing
// action-target icon and the enemy's markers are compact; the frame updates the actions and
// draws the map.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/bench/BenchStage.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "game/bench/BenchMatch.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitFixtureData.h"

namespace ashvale {
namespace {

constexpr int kSide = 20;
constexpr int kUnits = 60;

// White stand-ins for the tile, unit, marker and coin frames and the bar and number images.
void addStandInArt()
{
    // One buffer serves the texture and the images below. It holds 96 * 96 * 4 = 36,864 bytes, and
    // the largest image, 120 x 18 at 4 bytes a pixel, takes 8,640 of them. A larger image needs a
    // larger buffer, or it would be read past its end.
    std::vector<unsigned char> white(96 * 96 * 4, 255);
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(white.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 96, 96, kite::KTSize(96.0f, 96.0f));
    texture->autorelease();
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    auto add = [&](const char* name, float width, float height) {
        // Each frame is cut from the top corner of the same texture, so its size must stay within
        // 96 x 96; the largest here is 64 x 72.
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    };
    add("TileSnow1", 64, 72);
    add("RedUnit", 48, 48);
    for (const char* side : {"Neutral", "German", "Soviet"}) {
        add((std::string("triangle") + side).c_str(), 18, 16);
        add((std::string("triangleFlag") + side).c_str(), 18, 16);
        add((std::string("enemy") + side).c_str(), 12, 11);
    }
    for (const char* name : {"triangleShot", "smallWings", "attackLeft", "triangleExtention1", "triangleExtention2",
                             "ammo icon", "fuel icon", "iconAttackActive", "iconSupplyActive", "iconCaptureActive",
                             "iconRestockActive", "iconBoardActive", "iconBoardBunkerActive", "iconAlertActive",
                             "GoldAnimation"}) {
        add(name, 14, 14);
    }
    add("wing", 40, 16);
    struct Image {
        const char* key;
        int width;
        int height;
    };
    for (const Image& image : {Image{"gfx/greenBar.PNG", 16, 3}, Image{"gfx/neutralBar.PNG", 30, 6},
                               Image{"gfx/numbers.PNG", 120, 18}}) {
        auto* made = new kite::KTImage();
        made->initWithImageData(white.data(), image.width * image.height * 4, kite::KTImage::kFmtRawData, image.width,
                                image.height);
        // The key is the path of the picture that the white one stands in for. The release after
        // it gives up only the reference taken by new.
        kite::KTTextureCache::sharedTextureCache()->addUIImage(made, image.key);
        made->release();
    }
}

void BM_UnitMarkerFrame(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    // The frames and images go in before the match and its units are built, so that a lookup by
    // name during their creation finds them.
    addStandInArt();
    bench::BenchMatch match(stage, kSide, [](int, int) { return 0; }, "unit-markers.dat", 0.35f);
    // Changes the shared entry of the tank template rather than one unit, so it comes before the
    // units are created and holds for all of them.
    sUnitData[test::kTank].combat.maxAttacks = 1;
    HexMap* map = match.map;

    std::vector<Unit*> units;
    for (int id = 1; id <= kUnits; ++id) {
        // Spreads the units without a random generator. Both 7 * id and 3 * id repeat after 20
        // ids, so the id / kSide term moves y on by one each round: id 1 lands on (7, 3), id 21 on
        // (7, 4) and id 41 on (7, 5). The 60 ids thus get 60 different tiles.
        const int x = (id * 7) % kSide;
        const int y = (id * 3 + id / kSide) % kSide;
        // Matters once kUnits grows past 400, where the pattern starts over and id 401 would fall
        // on the tile of id 1. The id is then left out, which is why the counter at the end takes
        // the size of the list and not kUnits.
        if (map->getTile(x, y)->hasUnits()) {
            continue;
        }
        Unit* unit =
            UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, test::kTank, id % 2, x, y, 0, 0);
        units.push_back(unit);
        // Ids 3, 6 up to 60: twenty units, ten of each side.
        if (id % 3 == 0) {
            unit->scheduleTask(TaskData(kTaskShowAttackMarkers, 0, 0));
        }
    }
    GameEventDispatcher::sharedInstance()->sendMessage(
        PlayerMessage(kGameEventTurnStarted, 0, 0, match.player(0)));
    // Takes up the work of the setup, the tasks and the turn message, before timing begins; the
    // loop then measures frames in which only the animations move on.
    stage->frame();

    for (auto _ : state) {
        stage->frame();
    }
    state.counters["units"] = static_cast<double>(units.size());

    match.end(units);
    // Otherwise the white images would stay cached under the real paths for whatever runs next in
    // this process. It comes after the match has ended, when its units no longer need them.
    kite::KTTextureCache::sharedTextureCache()->removeAllTextures();
}
BENCHMARK(BM_UnitMarkerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ashvale
