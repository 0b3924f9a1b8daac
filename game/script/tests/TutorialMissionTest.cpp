#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/tests/DrawingFixture.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"
#include "game/units/Player.h"
#include "game/model/StartSettings.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/ScriptManager.h"
#include "game/ui/ScriptPopup.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/script/Subtitle.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

const int kTutorialLevel = 1001;
// Where the level places its neutral depot.
const int kDepotX = 6;
const int kDepotY = 4;
// Unit types of the level's own army.
const int kTruck = 3;
const int kVolksgrenadiers = 54;

// The first mission of the tutorial as the game ships it (map, army, script), played on the
// person's side: no string table, so a subtitle shows its text key.
class TutorialMissionTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-tutorial-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        DrawingTest::SetUp();
        ASSERT_TRUE(MatchLauncher::loadContent());
        StartSettings settings;
        settings.gameMode = GAME_MODE_CAMPAIGN;
        settings.faction = PLAYER_FRACTION_GERMAN;
        scene = GameScene::createWithLevelId(kTutorialLevel, settings, nullptr, false);
        ASSERT_NE(scene, nullptr);
        scene->retain();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        manager = ScriptManager::sharedInstance();
        ASSERT_NE(manager, nullptr);
        // The briefing skipped and its popup answered, as a player does.
        frames(30);
        manager->skipCutscene();
        frames(30);
        auto* popup = dynamic_cast<ScriptPopup*>(manager->getCurrentPopup());
        ASSERT_NE(popup, nullptr);
        popup->onOkClicked(popup->getOkButton());
        frames(60);
    }

    void TearDown() override
    {
        if (scene != nullptr) {
            frames(4);
            scene->onExit();
            scene->cleanup();
            scene->release();
        }
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        frames(8);
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        Utility::purgeApplicationContext();
        Utility::resetBlockCount();
        Unit::resetUnitList();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
        }
    }

    static std::string shown()
    {
        auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
        Subtitle* subtitle = hud != nullptr ? hud->getCurrentSubtitle() : nullptr;
        return subtitle != nullptr ? subtitle->getString() : std::string();
    }

    // The side that owns the unit, -1 for none.
    static int owner(Unit* unit) { return unit->getPlayer() != nullptr ? unit->getPlayer()->getIndex() : -1; }

    // The first unit of the person's army of the type.
    static Unit* ownUnit(int type)
    {
        for (int id = 0; id < 100; ++id) {
            Unit* unit = Unit::getUnitByID(id);
            if (unit != nullptr && unit->getTemplateID() == type && owner(unit) == 0) {
                return unit;
            }
        }
        return nullptr;
    }

    // A walk's last step as the walk reports it, without the walk's animation: the unit's sight
    // takes in the new tile before the tile's triggers hear of it.
    void stepTo(Unit* unit, HexTile* tile)
    {
        HexMap* map = scene->getMap();
        const int leftX = unit->getMapPositionX();
        const int leftY = unit->getMapPositionY();
        unit->getTile()->removeUnit(unit);
        unit->setMapPosition(tile->getMapPositionX(), tile->getMapPositionY());
        unit->setPosition(map->getPixelCoordinates(static_cast<float>(tile->getMapPositionX()),
                                                   static_cast<float>(tile->getMapPositionY())));
        tile->addUnit(unit);
        unit->scheduleTask(TaskData(kTaskEnteredTile, leftX, leftY));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventEnteredTile, leftX, leftY, unit));
        frames(2);
    }

    // A tile beside the depot with no unit on it, that a unit of the army may stand on.
    HexTile* freeTileBesideTheDepot() const
    {
        HexTile* depot = scene->getMap()->getTile(kDepotX, kDepotY);
        for (int direction = 0; direction < 6; ++direction) {
            HexTile* tile = depot->getNeighbour(direction);
            if (tile != nullptr && !tile->hasUnits() && tile->getCost(kVolksgrenadiers) >= 0) {
                return tile;
            }
        }
        return nullptr;
    }

    void tapTile(int x, int y)
    {
        scene->getMap()->scheduleTask(TaskData(kTaskSelectTile, x, y));
        frames(20);
    }

    std::string root;
    GameScene* scene = nullptr;
    ScriptManager* manager = nullptr;
};

// A truck stopping beside the still neutral depot reaches it, and the mission says so; only
// infantry that takes the depot has it secured.
TEST_F(TutorialMissionTest, TheDepotIsSecuredWhenItIsCapturedNotWhenAUnitArrivesBesideIt)
{
    Unit* depot = nullptr;
    for (IMapUnit* unit : scene->getMap()->getTile(kDepotX, kDepotY)->getUnits()) {
        depot = dynamic_cast<Unit*>(unit);
    }
    ASSERT_NE(depot, nullptr);
    ASSERT_LT(owner(depot), 0) << "the depot starts neutral";
    Unit* truck = ownUnit(kTruck);
    ASSERT_NE(truck, nullptr);
    HexTile* besideTheDepot = freeTileBesideTheDepot();
    ASSERT_NE(besideTheDepot, nullptr);
    stepTo(truck, besideTheDepot);
    EXPECT_EQ(shown(), "T_TUT_1001_REACHED");
    EXPECT_LT(owner(depot), 0);

    // The lesson's pupil, whose first step frees the rest of the map for the taps.
    Unit* infantry = Unit::getUnitByID(manager->getValue("pupil"));
    ASSERT_NE(infantry, nullptr);
    ASSERT_EQ(infantry->getTemplateID(), kVolksgrenadiers);
    besideTheDepot = freeTileBesideTheDepot();
    ASSERT_NE(besideTheDepot, nullptr);
    stepTo(infantry, besideTheDepot);
    EXPECT_NE(shown(), "T_TUT_1001_DEPOT");
    // The player's taps: the infantry, then the depot to aim and again to take it.
    tapTile(infantry->getMapPositionX(), infantry->getMapPositionY());
    tapTile(kDepotX, kDepotY);
    tapTile(kDepotX, kDepotY);
    // The line comes as the depot changes hands.
    for (int frame = 0; frame < 300 && shown() != "T_TUT_1001_DEPOT"; ++frame) {
        frames(1);
    }
    EXPECT_EQ(owner(depot), 0) << "the infantry took the depot";
    EXPECT_EQ(shown(), "T_TUT_1001_DEPOT");
}

} // namespace
} // namespace ashvale
