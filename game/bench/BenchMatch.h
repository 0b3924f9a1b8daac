#ifndef ASHVALE_BENCH_BENCHMATCH_H
#define ASHVALE_BENCH_BENCHMATCH_H

#include <functional>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/scene/KTScene.h"
#include "engine/bench/BenchStage.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/core/Context.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/AiPlayer.h"
#include "game/match/HumanPlayer.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitFixtureData.h"

namespace ashvale {
namespace bench {

// White stand-ins for the tile frame the map measures its tiles by and the coin every unit's gold
// animation is made with.
inline void addStandInFrames()
{
    std::vector<unsigned char> white(64 * 72 * 4, 255);
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(white.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 72, kite::KTSize(64.0f, 72.0f));
    texture->autorelease();
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 64, 72)), "TileSnow1");
    frames->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 14, 14)), "GoldAnimation");
}

// A square fixture map of two human sides (German on turn, Soviet) shown on the bench stage, with
// the fixture's tile and unit tables; `end` removes the units and leaves nothing behind.
struct BenchMatch {
    BenchMatch(kite::bench::BenchStage* benchStage, int side, const std::function<int(int, int)>& terrain,
               const char* name, float scale)
        : BenchMatch(benchStage, side, side, terrain, name, scale, false)
    {
    }

    // A width by height map; with `computerSecond` the Soviet side is a computer player.
    BenchMatch(kite::bench::BenchStage* benchStage, int width, int height, const std::function<int(int, int)>& terrain,
               const char* name, float scale, bool computerSecond)
        : stage(benchStage)
    {
        const std::vector<unsigned char> bytes = test::fixtureLevelFile(width, height, terrain);
        LevelData::loadData(bytes.data(), bytes.size(), name);
        test::installTileTable();
        test::installUnitTypes();
        Unit::resetUnitList();
        kite::KTScene* scene = kite::KTScene::create();
        map = HexMap::createWithTileset("", test::kFixtureLevel, Utility::getApplicationContext());
        scene->addChild(map);
        map->setScale(scale);
        players = kite::KTArray::create();
        for (int i = 0; i < 2; ++i) {
            const auto fraction = static_cast<PlayerFraction>(i + 1);
            players->addObject(i == 1 && computerSecond
                                   ? static_cast<Player*>(Player::createWithFraction<AiPlayer>(fraction, i, 1000, 0, 0))
                                   : Player::createWithFraction<HumanPlayer>(fraction, i, 1000, 0, 0));
        }
        Context* application = Utility::getApplicationContext();
        application->set("player.list", players);
        application->set("active.player", players->objectAtIndex(0));
        stage->show(scene);
    }

    Player* player(int index) const { return static_cast<Player*>(players->objectAtIndex(static_cast<unsigned>(index))); }

    void end(const std::vector<Unit*>& units)
    {
        for (Unit* unit : units) {
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        // Ended units are disposed of by queued events, one a frame; none may outlive the players.
        for (size_t i = 0; i < units.size() + 4; ++i) {
            stage->frame();
        }
        Context* application = Utility::getApplicationContext();
        application->set("player.list", nullptr);
        application->set("active.player", nullptr);
        stage->show(kite::KTScene::create());
        Unit::resetUnitList();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        test::removeTileTable();
        LevelData::releaseLevelData();
    }

    kite::bench::BenchStage* stage;
    HexMap* map = nullptr;
    kite::KTArray* players = nullptr;
};

} // namespace bench
} // namespace ashvale

#endif
