#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/services/input/InputManager.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/hud/GlobalHud.h"
#include "game/map/HexMap.h"
#include "game/model/UnitUtils.h"
#include "game/map/HexTile.h"
#include "game/match/ControllerCursor.h"
#include "game/match/EndTurnQuestion.h"
#include "game/match/ReinforcementChoice.h"
#include "game/scenes/NotificationManager.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/units/AbstractAttack.h"
#include "game/units/BuyComponent.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

const int kKeysMapWidth = 16;
// The cursor's own unit type: it crosses everything but water.
const int kKeysCursorType = 65;

// A pass-and-play match on a 16 x 5 map played with the keyboard alone, its keys sent as SDL's
// key events through the window: a German tank at (1, 1) that can attack once, a Soviet tank at
// (3, 1) and a German base at (6, 2), which buys tanks. No controller is connected.
class MatchKeysTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The display's interaction buttons as shipped, so that the tank has its buttons.
        ASSERT_TRUE(test::loadBundleSheets({"hudGame", "hudGlobal", "hudMenu"}));
        useMapOfSize(kKeysMapWidth, test::kMapHeight);
        types.assign(sUnitData, sUnitData + sUnitDataSize);
        const std::vector<int> bought = UnitUtils::getMultiplayerReinforcements(PLAYER_FRACTION_GERMAN);
        types.resize(std::max(kKeysCursorType, *std::max_element(bought.begin(), bought.end())) + 1);
        types[kKeysCursorType].movementCosts = {0, 0, 0, -1, 0};
        types[test::kTank].combat.maxAttacks = 1;
        types[test::kTank].combat.damage = 30;
        types[test::kTank].maxFuel = 100;
        types[test::kTank].fuelPerSupply = 30;
        // What the German base buys beyond the fixture's own types is a tank here, the cheapest
        // of its list.
        for (int type : bought) {
            if (type >= test::kFixtureTypeCount) {
                types[type] = types[test::kTank];
                types[type].cost = 1;
            }
        }
        sUnitData = types.data();
        sUnitDataSize = static_cast<int>(types.size());
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kTank, 0, 1, 1);
        addUnit(2, test::kTank, 1, 3, 1);
        addUnit(3, test::kBase, 0, 6, 2);
        ControllerManager::createControllerManager();
        ControllerManager* manager = ControllerManager::sharedInstance();
        manager->inputEnabled = true;
        manager->connected = false;
        manager->keyboardFocus = false;
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        frames(2);
        if (scene->getTurnHandler()->isCurrentlyVisible()) {
            pressPlay();
        }
        cursor = scene->getControllerCursor();
        frames(30);
    }

    // A key pressed and let go within one pump of the window's events, as a quick tap arrives.
    void tap(SDL_Keycode key)
    {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.sym = key;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            view_->handleEvent(event);
        }
        // Longer than the pad's throttle between two confirms.
        frames(15);
    }

    std::pair<int, int> cursorAt() const
    {
        HexTile* tile = cursor->getCursorTile();
        return tile != nullptr ? std::make_pair(tile->getMapPositionX(), tile->getMapPositionY())
                               : std::make_pair(-1, -1);
    }

    // Arrows until the cursor stands on (x, y), one tap a step.
    void cursorTo(int x, int y)
    {
        for (int step = 0; step < 40 && cursorAt() != std::make_pair(x, y); ++step) {
            const std::pair<int, int> at = cursorAt();
            tap(at.second < y ? SDLK_UP : at.second > y ? SDLK_DOWN : at.first < x ? SDLK_RIGHT : SDLK_LEFT);
        }
        ASSERT_EQ(cursorAt(), std::make_pair(x, y));
    }

    static Unit* selected()
    {
        return dynamic_cast<Unit*>(Utility::getApplicationContext()->get("active.selection"));
    }

    bool sceneHasThePad() const
    {
        const std::vector<qvutil::InputDelegate*> listeners = qvutil::InputManager::sharedInstance()->getDelegates("");
        return std::find(listeners.begin(), listeners.end(), scene) != listeners.end();
    }

    std::vector<UnitData> types;
    ControllerCursor* cursor = nullptr;
};

// A whole turn by keys: the first arrow shows the cursor, each tap steps it once, Enter selects
// the tank, shows its path and walks it, aims at the enemy and attacks, Escape unselects, and E
// ends the turn.
TEST_F(MatchKeysTest, TheKeyboardMovesAttacksAndEndsTheTurnThroughTheCursor)
{
    ASSERT_FALSE(cursor->isShown());
    const HexTile* before = cursor->getCursorTile();
    tap(SDLK_RIGHT);
    ASSERT_TRUE(cursor->isShown()) << "the first arrow shows the cursor";
    ASSERT_NE(cursor->getCursorTile(), nullptr);
    EXPECT_TRUE(before == nullptr || before == cursor->getCursorTile()) << "and does not step it";
    const std::pair<int, int> shown = cursorAt();
    tap(shown.first > 8 ? SDLK_LEFT : SDLK_RIGHT);
    EXPECT_NE(cursorAt(), shown) << "a tap within one pump steps once";

    cursorTo(1, 1);
    tap(SDLK_RETURN);
    Unit* tank = Unit::getUnitByID(1);
    ASSERT_EQ(selected(), tank);
    cursorTo(2, 1);
    tap(SDLK_RETURN);
    EXPECT_EQ(tank->getMapPositionX(), 1) << "the first confirm only shows the path";
    tap(SDLK_RETURN);
    frames(180);
    EXPECT_EQ(tank->getMapPositionX(), 2);
    EXPECT_EQ(tank->getMapPositionY(), 1);

    Unit* enemy = Unit::getUnitByID(2);
    const int health = enemy->getCurrentHealth();
    if (selected() != tank) {
        cursorTo(2, 1);
        tap(SDLK_RETURN);
    }
    ASSERT_EQ(selected(), tank);
    cursorTo(3, 1);
    tap(SDLK_RETURN);
    EXPECT_EQ(enemy->getCurrentHealth(), health) << "the first confirm only aims";
    tap(SDLK_RETURN);
    frames(240);
    EXPECT_LT(enemy->getCurrentHealth(), health);

    // The tank stays selected after its attack; Enter on its own tile would unselect it.
    if (selected() != tank) {
        cursorTo(2, 1);
        tap(SDLK_RETURN);
    }
    ASSERT_EQ(selected(), tank);
    tap(SDLK_ESCAPE);
    frames(5);
    EXPECT_EQ(selected(), nullptr) << "Escape unselects before it pauses";

    Player* german = activePlayer();
    tap(SDLK_e);
    frames(120);
    ASSERT_TRUE(scene->getTurnHandler()->isCurrentlyVisible()) << "E ends the turn and hands the device over";
    ASSERT_TRUE(scene->getTurnHandler()->isPlayButtonActive());
    tap(SDLK_RETURN);
    frames(120);
    EXPECT_FALSE(scene->getTurnHandler()->isCurrentlyVisible()) << "Enter takes the hand-over";
    EXPECT_NE(activePlayer(), german);
}

// Space hands the keys to the selected unit's buttons, where the arrows move the focus and
// Escape gives them back to the cursor; Tab and B pick the next unit and base with the cursor.
TEST_F(MatchKeysTest, SpaceTakesTheKeysToTheUnitsButtonsAndEscapeBringsThemBack)
{
    // The base buys, but Tab steps through the units that can still act; the tank out of fuel is
    // offered instant supply.
    Unit::getUnitByID(3)->setCurrentActionPoints(0);
    Unit::getUnitByID(1)->setCurrentFuel(0);
    tap(SDLK_TAB);
    Unit* tank = Unit::getUnitByID(1);
    ASSERT_EQ(selected(), tank);
    EXPECT_EQ(cursorAt(), std::make_pair(1, 1));
    tap(SDLK_b);
    EXPECT_EQ(selected(), Unit::getUnitByID(3));
    EXPECT_EQ(cursorAt(), std::make_pair(6, 2));
    tap(SDLK_TAB);
    ASSERT_EQ(selected(), tank);

    ASSERT_GE(scene->getSpecialAbilityCount(), 1);
    ASSERT_TRUE(sceneHasThePad());
    tap(SDLK_SPACE);
    EXPECT_FALSE(sceneHasThePad()) << "the unit's buttons hold the keys";
    frames(40);
    tap(SDLK_ESCAPE);
    frames(5);
    EXPECT_TRUE(sceneHasThePad()) << "Escape gives them back to the cursor";
    EXPECT_EQ(selected(), tank) << "and keeps the unit";
}

// Every way back from the unit's buttons leaves the match keys working: Escape, Space again,
// after an arrow or a button used (the instant supply named by its first Enter); E then ends the
// turn at once, and so does E pressed while the buttons still hold the keys.
TEST_F(MatchKeysTest, EveryWayBackFromTheUnitsButtonsLeavesTheEndTurnKeyWorking)
{
    struct Way {
        const char* name;
        std::vector<SDL_Keycode> keys;
    };
    const Way ways[] = {
        {"Escape", {SDLK_ESCAPE}},
        {"Space again", {SDLK_SPACE}},
        {"Escape twice", {SDLK_ESCAPE, SDLK_ESCAPE}},
        {"an arrow, then Escape", {SDLK_RIGHT, SDLK_ESCAPE}},
        {"Enter on a button, then Escape", {SDLK_RETURN, SDLK_ESCAPE}},
        {"Enter on a button, then Space", {SDLK_RETURN, SDLK_SPACE}},
        {"E on the buttons", {}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Player* side = activePlayer();
        // Out of fuel, a tank is offered instant supply; the base has nothing left to buy with.
        for (int id : {1, 2}) {
            Unit::getUnitByID(id)->setCurrentFuel(0);
        }
        Unit::getUnitByID(3)->setCurrentActionPoints(0);
        Unit* tank = nullptr;
        for (int i = 0; i < 3 && tank == nullptr; ++i) {
            tap(SDLK_TAB);
            Unit* picked = selected();
            if (picked != nullptr && !picked->isBase()) {
                tank = picked;
            }
        }
        ASSERT_NE(tank, nullptr);
        ASSERT_GE(scene->getSpecialAbilityCount(), 1);
        tap(SDLK_SPACE);
        ASSERT_FALSE(sceneHasThePad()) << "the unit's buttons hold the keys";
        frames(40);
        for (SDL_Keycode key : way.keys) {
            tap(key);
            frames(5);
        }
        tap(SDLK_e);
        frames(120);
        ASSERT_TRUE(scene->getTurnHandler()->isCurrentlyVisible()) << "E ends the turn";
        ASSERT_TRUE(scene->getTurnHandler()->isPlayButtonActive());
        tap(SDLK_RETURN);
        frames(120);
        ASSERT_FALSE(scene->getTurnHandler()->isCurrentlyVisible());
        ASSERT_NE(activePlayer(), side);
        EXPECT_TRUE(sceneHasThePad()) << "the next side's turn starts with the cursor";
    }
}

// In a lesson as in any match, E with a unit that can still act asks first, and Enter on the
// question's tick ends the turn.
TEST_F(MatchKeysTest, EAsksFirstInALessonAsInAnyMatch)
{
    EndTurnQuestion::setOn(true);
    GameScene::getGlobalHud()->setIsTutorial(true);
    ASSERT_GE(EndTurnQuestion::unitsThatCanAct(activePlayer()), 1);
    tap(SDLK_e);
    frames(40);
    ASSERT_NE(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "asked";
    EXPECT_FALSE(scene->getTurnHandler()->isCurrentlyVisible()) << "the turn goes on until the player answers";
    tap(SDLK_RETURN);
    frames(120);
    EXPECT_TRUE(scene->getTurnHandler()->isCurrentlyVisible()) << "the tick ends the turn";
}

// Buying by keys as the help says: B picks the base, Space its buttons, the arrows a unit and
// Enter buys it. The keys go back to the cursor at once, which stands on a tile the unit may
// arrive on: Enter places it there, or the arrows choose another tile first. Twice, once each way;
// B picks the only base again.
TEST_F(MatchKeysTest, ABoughtUnitIsPlacedByEnterWhereTheCursorStandsOrWhereTheArrowsTakeIt)
{
    Unit* base = Unit::getUnitByID(3);
    activePlayer()->setGoldSilent(5000);
    // The bar's first unit beyond the fixture's own types, a tank.
    const std::vector<int> offered = ReinforcementChoice::getReinforcements(base);
    const auto tank = std::find_if(offered.begin(), offered.end(),
                                   [](int type) { return type >= test::kFixtureTypeCount; });
    ASSERT_NE(tank, offered.end());
    const int type = *tank;
    for (const bool arrowsFirst : {false, true}) {
        SCOPED_TRACE(arrowsFirst ? "arrows first" : "Enter at once");
        // A base buys once a turn.
        base->fillActionPoints();
        const size_t units = Unit::getUnitList().size();
        const std::vector<HexTile*> tiles = BuyComponent::findPlacementTiles(base, type);
        ASSERT_GE(tiles.size(), 2u);
        tap(SDLK_b);
        ASSERT_EQ(selected(), base);
        tap(SDLK_SPACE);
        ASSERT_FALSE(sceneHasThePad()) << "the base's buttons hold the keys";
        frames(40);
        for (auto at = offered.begin(); at != tank; ++at) {
            tap(SDLK_RIGHT);
        }
        tap(SDLK_RETURN);
        frames(20);
        ASSERT_TRUE(sceneHasThePad()) << "buying gives the keys back to the cursor";
        ASSERT_EQ(cursor->getCursorTile(), tiles.front()) << "on a tile the unit may arrive on";
        EXPECT_EQ(Unit::getUnitList().size(), units) << "the Enter that buys places nothing yet";
        HexTile* place = tiles.front();
        if (arrowsFirst) {
            place = tiles.back();
            cursorTo(place->getMapPositionX(), place->getMapPositionY());
        }
        tap(SDLK_RETURN);
        frames(120);
        EXPECT_EQ(Unit::getUnitList().size(), units + 1) << "the unit stands on the tile";
        EXPECT_TRUE(place->hasUnits());
        tap(SDLK_ESCAPE);
        frames(5);
    }
}

} // namespace
} // namespace ashvale
