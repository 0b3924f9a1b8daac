/*
 * Plays a match as a human side would, tapping through the driver and reading the game's own state
 * to choose what to tap and to tell when it has worked. A loop waits for a human side's turn, then
 * lets its units act one after another and ends the turn. A unit is selected first, because the
 * marks on the map's tiles then decide whether it captures, attacks or walks nearer. Most steps
 * end by waiting until the match takes input again, so the next tap is not lost. A false result
 * with an empty failure() means there was nothing to do or the match ended, not that the run broke
 * down.
 */
#include "game/scenes/tour/tests/TourPlayer.h"

#include <climits>
#include <utility>

#include "engine/menus/KTMenuItemSprite.h"
#include "game/core/Context.h"
#include "game/model/IAttackStats.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/match/GameScene.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/units/Unit.h"
#include "game/units/UnitCaptor.h"

namespace ashvale {
namespace tour {

namespace {

// Game time is cheap, but a stop that never comes must fail in minutes of the sanitizer build.
constexpr int kTurnFrameLimit = 7200;
// At 1/60 s a frame this is 30 s of game time, and the 7200 frames above are two minutes.
constexpr int kSettleFrameLimit = 1800;

// Takes null, so a getter's result can be passed straight in.
bool usable(MenuButton* button)
{
    return button != nullptr && button->isVisible() && button->getIsEnabled();
}

Context* context()
{
    return Utility::getApplicationContext();
}

// A unit without a tile counts as INT_MAX away, so a real tile always compares as nearer than it.
int distance(Unit* unit, int column, int row)
{
    HexTile* tile = unit->getTile();
    return tile == nullptr ? INT_MAX
                           : PathFinder::getDistance(tile->getMapPositionX(), tile->getMapPositionY(), column, row);
}

} // namespace

TourPlayer::TourPlayer(TourDriver& tourDriver, std::string shotName) : driver(tourDriver), name(std::move(shotName)) {}

// Null while a menu or another scene runs; over(), hud() and map() rely on that to tell that no
// match is on screen.
GameScene* TourPlayer::scene() const
{
    return dynamic_cast<GameScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
}

// The display comes from a static getter that does not depend on the running scene, so the scene
// is checked first.
GlobalHud* TourPlayer::hud() const
{
    return scene() != nullptr ? dynamic_cast<GlobalHud*>(GameScene::getGlobalHud()) : nullptr;
}

HexMap* TourPlayer::map() const
{
    return scene() != nullptr ? scene()->getMap() : nullptr;
}

// Looked up afresh on each call, so comparing the result with a player kept from earlier tells
// whether the turn has passed on.
Player* TourPlayer::activePlayer() const
{
    return dynamic_cast<Player*>(context()->get("active.player"));
}

// Leaving the match scene counts as over too. Once this has returned false, scene() and map()'s
// scene are there for that frame, which is why callers ask it before using them.
bool TourPlayer::over() const
{
    GameScene* match = scene();
    if (match == nullptr || context()->getInt("game.state") != 1) {
        return true;
    }
    MPDestroyAllHandler* lastUnit = match->getDestroyAllHandler();
    return lastUnit != nullptr && lastUnit->hasTriggeredGameOver();
}

// Asks for ten free frames in a row, since input can open for a moment between two animations.
bool TourPlayer::settle()
{
    int freeFrames = 0;
    return driver.waitFor(
        [&] {
            // One blocked frame starts the count again: nine free frames and a blocked one give 0,
            // and ten more are needed. After the match has ended, blocked frames count as free, so
            // the wait finishes instead of running into its limit.
            freeFrames = Utility::isUIBlocked() && !over() ? 0 : freeFrames + 1;
            return freeFrames >= 10;
        },
        kSettleFrameLimit, "the match to take input again");
}

// The condition does work as well as testing: whatever stands between the sides is tapped away,
// and it returns false so that more frames run before the next look. The result is false both when
// the match ends and when the wait runs out; the caller tells them apart by failure().
bool TourPlayer::waitForTurn()
{
    const bool reached = driver.waitFor(
        [this] {
            if (over()) {
                return true;
            }
            // The hand-over screen between the sides, and the replay of the other side's turn.
            TurnHandler* turns = scene()->getTurnHandler();
            kite::KTMenuItemSprite* handOver = turns != nullptr ? turns->getPlayButton() : nullptr;
            // Full opacity means the button has finished fading in; until then it is not tapped
            // and no picture is taken.
            if (handOver != nullptr && handOver->isVisible() && handOver->isEnabled() &&
                handOver->getOpacity() == 255) {
                if (!handOverShown) {
                    handOverShown = true;
                    driver.shot(name + "-next-turn");
                }
                driver.tap(handOver);
                return false;
            }
            GlobalHud* display = hud();
            if (display == nullptr) {
                return false;
            }
            if (display->isReplay()) {
                MenuButton* skip = display->getSkipReplayButton();
                // A skip button whose place is still beyond the right edge is left for a later
                // frame.
                if (usable(skip) && skip->getPositionX() <= kite::KTDirector::sharedDirector()->getWinSize().width) {
                    driver.tap(skip);
                }
                return false;
            }
            // The screen between the turns takes every touch until it has faded out.
            if (turns != nullptr && turns->isCurrentlyVisible()) {
                return false;
            }
            // The computer's turns are waited out here, as are open notifications and blocked
            // input, although the end-turn button may already be usable.
            Player* side = activePlayer();
            return side != nullptr && !side->getIsAI() && usable(display->getEndTurnButton()) &&
                   !Utility::isUIBlocked() && !NotificationManager::sharedInstance()->isActive();
        },
        kTurnFrameLimit, "a side's turn");
    // The match can end while it settles, so over() is asked again afterwards.
    return reached && !over() && settle() && !over();
}

// Returns true when the match ends with no failure noted. Turns of both sides count if both are
// human, so a limit of 10 is then five turns each. The count is not reset here: a second call goes
// on from where the first stopped.
bool TourPlayer::playUntilOver(int turnLimit, int buildingId)
{
    while (turnsPlayed < turnLimit) {
        if (!waitForTurn()) {
            return failure().empty();
        }
        if (!playTurn(buildingId)) {
            return false;
        }
    }
    driver.shot(name + "-not-over");
    failure_ =
        "the match is not over after " + std::to_string(turnLimit) + " turns; the screen reached is " + driver.screen();
    // What is left on the field, to tell a stalemate from a player that stopped acting.
    if (Player* side = activePlayer()) {
        for (Player* player : {side, side->getOpponent()}) {
            failure_ += "\n" + player->getName() + " (gold " + std::to_string(player->getCombinedGold()) + "):";
            for (Unit* unit : player->getActiveUnits()) {
                HexTile* tile = unit->getTile();
                if (unit->isDead() || tile == nullptr) {
                    continue;
                }
                // In the report an ammunition of -1 marks a unit with no combat component, while 0
                // is an empty weapon.
                IAttackStats* weapon = unit->getCombatComp();
                failure_ += " " + unit->getName() + "@" + std::to_string(tile->getMapPositionX()) + "," +
                            std::to_string(tile->getMapPositionY()) + " health " +
                            std::to_string(unit->getCurrentHealth()) + " fuel " +
                            std::to_string(unit->getCurrentFuel()) + " ammunition " +
                            std::to_string(weapon != nullptr ? weapon->getCurrentAmmunition() : -1) + ";";
            }
        }
    }
    return false;
}

bool TourPlayer::playTurn(int buildingId)
{
    Player* side = activePlayer();
    std::vector<int> ids;
    // IDs are kept instead of pointers because units can be lost while others act; act() looks
    // each one up again and passes over those that are gone.
    for (Unit* unit : side->getActiveUnits()) {
        ids.push_back(unit->getID());
    }
    for (int id : ids) {
        if (over()) {
            return true;
        }
        if (!act(id, buildingId)) {
            return false;
        }
    }
    if (over()) {
        return true;
    }
    // Counted once the units have acted; a turn in which the match ends before this point is not
    // counted.
    ++turnsPlayed;
    GlobalHud* display = hud();
    if (!driver.waitFor([display] { return usable(display->getEndTurnButton()); }, 600, "the end-turn button")) {
        return false;
    }
    driver.tap(display->getEndTurnButton());
    // Units left that could still act: the question is answered as a player who meant it.
    if (driver.poll([] { return NotificationManager::sharedInstance()->getTopPopup() != nullptr; }, 40)) {
        if (!askedAtEndOfTurn) {
            driver.step(30);
            driver.shot("end-turn-question");
            askedAtEndOfTurn = true;
        }
        if (!driver.tapFrame("IconConfirm")) {
            return false;
        }
    }
    // Whichever sign comes first ends the wait, as the button may go before the active player
    // changes.
    return driver.waitFor(
        [this, display, side] { return over() || activePlayer() != side || !usable(display->getEndTurnButton()); }, 600,
        "the end of the turn");
}

// True means that the turn can go on, which includes units passed over: dead, carried in a
// transporter, now on another side, or with neither a weapon nor a move left.
bool TourPlayer::act(int unitId, int buildingId)
{
    Unit* unit = Unit::getUnitByID(unitId);
    if (unit == nullptr || unit->isDead() || unit->getTile() == nullptr || unit->getIsHiddenInTransporter() ||
        unit->getPlayer() != activePlayer() || (unit->getCombatComp() == nullptr && !unit->canMove())) {
        return true;
    }
    if (!select(unit)) {
        return failure().empty();
    }
    // A negative ID names no building, and one the unit's side already owns is dropped, so the
    // unit looks for other targets.
    Unit* building = buildingId >= 0 ? Unit::getUnitByID(buildingId) : nullptr;
    if (building != nullptr && building->getPlayer() == unit->getPlayer()) {
        building = nullptr;
    }
    // Out of ammunition: one package bought through the bar, while the gold lasts.
    IAttackStats* weapon = unit->getCombatComp();
    if (weapon != nullptr && weapon->getCurrentAmmunition() == 0 && supplied.count(unitId) == 0 &&
        usable(hud()->getInteractionButtons(5))) {
        // Noted before the taps, so the purchase is not tried again for this unit even if it did
        // not go through.
        supplied.insert(unitId);
        // The first tap names the price, the second buys.
        for (int tap = 0; tap < 2; ++tap) {
            driver.tap(hud()->getInteractionButtons(5));
            driver.step(10);
        }
        if (!settle()) {
            return false;
        }
    }
    // The first round acts from where the unit stands and, if it finds nothing, moves it; the
    // second tries again from the new tile and does not move.
    for (int round = 0; round < 2 && failure().empty() && !over(); ++round) {
        // What the display marks: a building to take, an enemy in reach.
        Unit* target = building;
        if (target == nullptr) {
            for (Unit* enemy : unit->getPlayer()->getOpponent()->getActiveUnits()) {
                if (enemy->getTile() != nullptr && enemy->getTile()->getIsCapturable()) {
                    target = enemy;
                }
            }
            // A neutral building the display offers is taken too: its depot supplies its owner.
            HexMap* field = map();
            // The scan stops at the first match, row by row. A marked tile whose front entry is
            // not a Unit leaves the target null, and the scan goes on.
            for (int y = 0; target == nullptr && y < field->getMapHeight(); ++y) {
                for (int x = 0; target == nullptr && x < field->getMapWidth(); ++x) {
                    HexTile* tile = field->getTile(x, y);
                    if (tile != nullptr && tile->getIsCapturable() && tile->hasUnits()) {
                        target = dynamic_cast<Unit*>(tile->getUnits().front());
                    }
                }
            }
        }
        // A named building that is not marked yet is not swapped for another; the unit attacks or
        // walks towards it instead.
        if (target != nullptr && unit->getCanCapture() && target->getTile() != nullptr &&
            target->getTile()->getIsCapturable()) {
            return capture(unit, target);
        }
        if (attack(unit) || !failure().empty()) {
            return failure().empty();
        }
        if (round == 1 || !unit->canMove()) {
            break;
        }
        // Units that cannot capture go for the nearest enemy even when a building is named.
        Unit* aim = building != nullptr && unit->getCanCapture() ? building : nearestEnemy(unit);
        // The order matters: the end of the match and the unit's death are ruled out before
        // select(), which reads the unit's tile. Selecting again brings up the marks for the
        // second round if the move cleared the selection.
        if (aim == nullptr || aim->getTile() == nullptr ||
            !moveToward(unit, aim->getTile()->getMapPositionX(), aim->getTile()->getMapPositionY()) || over() ||
            unit->isDead() || !select(unit)) {
            break;
        }
    }
    return failure().empty();
}

// The unit must stand on a tile. A refused selection gives false without a failure, because poll()
// records none.
bool TourPlayer::select(Unit* unit)
{
    if (context()->get("active.selection") == unit) {
        return true;
    }
    HexTile* tile = unit->getTile();
    if (!driver.tapTile(map(), tile->getMapPositionX(), tile->getMapPositionY())) {
        return false;
    }
    // A unit with nothing left to do may refuse the selection; the turn goes on without it.
    if (!driver.poll([unit] { return context()->get("active.selection") == unit; }, 60)) {
        return false;
    }
    // The marks of its reach come a few frames later.
    driver.step(10);
    return settle();
}

// Returns false without a failure when no visible enemy stands on an attackable tile, which lets
// act() move the unit and try again.
bool TourPlayer::attack(Unit* unit)
{
    Unit* target = nullptr;
    for (Unit* enemy : unit->getPlayer()->getOpponent()->getActiveUnits()) {
        HexTile* tile = enemy->getTile();
        if (enemy->isDead() || tile == nullptr || !tile->getIsAttackable() || !Utility::isUnitVisisble(enemy)) {
            continue;
        }
        // Units before buildings, the weakest first.
        if (target == nullptr || (target->isBase() && !enemy->isBase()) ||
            (target->isBase() == enemy->isBase() && enemy->getCurrentHealth() < target->getCurrentHealth())) {
            target = enemy;
        }
    }
    if (target == nullptr) {
        return false;
    }
    // A tap on a building the unit could take would take it: the bar's attack button first.
    if (unit->getCanCapture() && target->getIsCapturable()) {
        MenuButton* attackButton = hud()->getInteractionButtons(3);
        // Nothing has been tapped yet, so act() can treat this like having no target.
        if (!usable(attackButton)) {
            return false;
        }
        driver.tap(attackButton);
        driver.step(10);
    }
    const int targetId = target->getID();
    const int health = target->getCurrentHealth();
    // The target may be removed by the blow, so it is looked up by ID. Blocked input counts as a
    // hit as well: the attack is then under way, and settle() waits for its end.
    const auto hit = [targetId, health] {
        Unit* struck = Unit::getUnitByID(targetId);
        return struck == nullptr || struck->isDead() || struck->getCurrentHealth() != health || Utility::isUIBlocked();
    };
    if (!tapTwice(target->getTile()->getMapPositionX(), target->getTile()->getMapPositionY(), hit)) {
        return false;
    }
    if (!driver.waitFor(hit, 300, "the attack on " + target->getName())) {
        return false;
    }
    return settle();
}

bool TourPlayer::capture(Unit* unit, Unit* building)
{
    Player* side = unit->getPlayer();
    const int buildingId = building->getID();
    // A building that can no longer be found by its ID counts as taken.
    const auto taken = [buildingId, side] {
        Unit* base = Unit::getUnitByID(buildingId);
        return base == nullptr || base->getPlayer() == side;
    };
    if (!tapTwice(building->getTile()->getMapPositionX(), building->getTile()->getMapPositionY(),
                  [taken] { return taken() || Utility::isUIBlocked(); })) {
        return false;
    }
    if (!captureShown) {
        captureShown = true;
        driver.shot(name + "-capture");
    }
    // The walk there may stop where an enemy comes into sight: then the building stays as it was.
    auto* captor = dynamic_cast<UnitCaptor*>(unit->getComponent("capture_captor"));
    // Gives the capture up to 60 frames to begin. Without this, the wait below would see a captor
    // that is not capturing yet and take it for one that has finished.
    driver.poll([captor, taken] { return taken() || captor == nullptr || captor->isCapturing(); }, 60);
    return driver.waitFor(
               [this, captor, taken] { return taken() || over() || captor == nullptr || !captor->isCapturing(); }, 1800,
               "the capture of " + building->getName()) &&
           settle();
}

// Relies on the path area marked for the selected unit. Picks the free marked tile nearest to the
// goal, and it must be nearer than the unit is now: from 5 away, tiles at 5 are ignored, the first
// at 3 is taken and a later one at 3 does not replace it. With no such tile it returns false and
// taps nothing.
bool TourPlayer::moveToward(Unit* unit, int column, int row)
{
    HexMap* field = map();
    HexTile* start = unit->getTile();
    HexTile* best = nullptr;
    int bestDistance = distance(unit, column, row);
    for (int y = 0; y < field->getMapHeight(); ++y) {
        for (int x = 0; x < field->getMapWidth(); ++x) {
            HexTile* tile = field->getTile(x, y);
            if (tile == nullptr || !tile->getIsWithinCurrentPathArea() || tile->hasUnits()) {
                continue;
            }
            const int away = PathFinder::getDistance(x, y, column, row);
            if (away < bestDistance) {
                best = tile;
                bestDistance = away;
            }
        }
    }
    if (best == nullptr) {
        return false;
    }
    if (!tapTwice(best->getMapPositionX(), best->getMapPositionY(),
                  [unit, start] { return unit->getTile() != start; })) {
        return false;
    }
    // A changed tile shows that the move has begun to count, not that input is free again, so
    // settle() follows.
    return driver.waitFor([unit, start] { return unit->getTile() != start || unit->isDead(); }, 300,
                          "the move of " + unit->getName()) &&
           settle();
}

// Buildings among the opponent's active units count too, and visibility is not asked, unlike in
// attack(). Null when the opponent has none on the map.
Unit* TourPlayer::nearestEnemy(Unit* unit) const
{
    Unit* nearest = nullptr;
    int nearestDistance = INT_MAX;
    for (Unit* enemy : unit->getPlayer()->getOpponent()->getActiveUnits()) {
        HexTile* tile = enemy->getTile();
        if (enemy->isDead() || tile == nullptr) {
            continue;
        }
        const int away = distance(unit, tile->getMapPositionX(), tile->getMapPositionY());
        if (away < nearestDistance) {
            nearest = enemy;
            nearestDistance = away;
        }
    }
    return nearest;
}

// The first tap may act at once or just mark the tile for a second to confirm. `done` is watched
// for 20 frames after each, so no second tap lands on an order already under way. True says that
// the taps were made, not that `done` held: callers wait for the effect themselves.
bool TourPlayer::tapTwice(int column, int row, const std::function<bool()>& done)
{
    for (int tap = 0; tap < 2; ++tap) {
        if (!driver.tapTile(map(), column, row)) {
            return false;
        }
        if (driver.poll(done, 20)) {
            return true;
        }
    }
    return true;
}

} // namespace tour
} // namespace ashvale
