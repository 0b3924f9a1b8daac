#ifndef ASHVALE_UNITS_TESTS_UNITTESTSUPPORT_H
#define ASHVALE_UNITS_TESTS_UNITTESTSUPPORT_H

#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/tests/DrawingFixture.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/HumanPlayer.h"
#include "game/match/NeutralHandler.h"
#include "game/units/Unit.h"
#include "game/units/tests/UnitFixtureData.h"

namespace ashvale {
namespace test {

// Tiles 64 x 72 from a white strip; units 96 x 96, one red and one blue, so that units on
// neighbouring tiles overlap.
inline void addFixtureFrames()
{
    const int width = 256;
    const int height = 96;
    std::vector<kite::testing::Pixel> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            kite::testing::Pixel& pixel = pixels[static_cast<size_t>(y * width + x)];
            pixel = x < 64 ? kite::testing::Pixel{255, 255, 255, 255}
                    : x < 160 ? kite::testing::Pixel{255, 0, 0, 255}
                              : kite::testing::Pixel{0, 0, 255, 255};
        }
    }
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, width, height,
                          kite::KTSize(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 64, 72)), "TileSnow1");
    cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(64, 0, 96, 96)), "RedUnit");
    cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(160, 0, 96, 96)), "BlueUnit");
}

// A match of two human sides on the fixture map, drawn headless.
class UnitTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        addFixtureFrames();
        const std::vector<unsigned char> bytes = levelFile();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "unit-fixture.dat"));
        // The tables are the fixture's own: the level file has none.
        installTileTable();
        installUnitTypes();
        Unit::resetUnitList();
        map = HexMap::createWithTileset("", kFixtureLevel, Utility::getApplicationContext());
        ASSERT_NE(map, nullptr);
        map->retain();
        map->onEnter();
        kite::KTArray* players = kite::KTArray::create();
        for (int i = 0; i < 2; ++i) {
            players->addObject(Player::createWithFraction<HumanPlayer>(static_cast<PlayerFraction>(i + 1), i, 1000,
                                                                        0, 0));
        }
        Utility::getApplicationContext()->set("player.list", players);
        Utility::getApplicationContext()->set("active.player", players->objectAtIndex(0));
        // As the game scene sets the match up: the shared selection key and neutral units hung under
        // the map's context. Without them a selected unit keeps itself in its own context, outlives
        // the test and still hears the next test's events.
        Utility::getApplicationContext()->set("active.selection", nullptr);
        neutrals = NeutralHandler::create();
        neutrals->retain();
    }

    void TearDown() override
    {
        // Units that ended are disposed of by queued events, one per frame.
        for (int i = 0; i < 8; ++i) {
            frame();
        }
        if (neutrals != nullptr) {
            neutrals->release();
            neutrals = nullptr;
        }
        Utility::purgeApplicationContext();
        if (map != nullptr) {
            map->onExit();
            // As the game scene lets go of its map: the scheduler holds the map, and units on it
            // hold it back.
            map->cleanup();
            map->removeAllChildrenWithCleanup(true);
            GameEventDispatcher::sharedInstance()->unregisterEventReceiver(map);
            map->release();
        }
        Unit::resetUnitList();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        removeTileTable();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
    }

    virtual std::vector<unsigned char> levelFile() const { return fixtureLevelFile(); }

    // As in a match, the units see the match's keys through their owners and the map.
    void attachPlayersToMap() const
    {
        for (int i = 0; i < 2; ++i) {
            player(i)->getContext()->setParent(map->getContext());
        }
    }

    Player* player(int index) const
    {
        auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
        return dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(index)));
    }

    // One frame of game time: queued events and actions advance.
    static void frame() { kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f); }

    HexMap* map = nullptr;
    NeutralHandler* neutrals = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
