#ifndef ASHVALE_SCENES_TOUR_TESTS_TOURPLAYER_H
#define ASHVALE_SCENES_TOUR_TESTS_TOURPLAYER_H

// A player of the tour's matches who acts only by taps, as a person at the screen does: it
// reads the match to choose where to tap (its units, the enemies it sees, the tiles the display
// marks as reachable, attackable or capturable) and taps the map's tiles and the display's
// buttons through the driver. Each turn every unit of the side on turn captures the building
// aimed at, attacks an enemy in reach or moves toward its aim, then the turn is ended; the
// hand-over between the sides of pass and play is tapped through as well.

#include <functional>
#include <set>
#include <string>

#include "game/scenes/tour/tests/TourDriver.h"

namespace ashvale {

class GameScene;
class GlobalHud;
class HexMap;
class Player;
class Unit;

namespace tour {

class TourPlayer {
public:
    // `name` begins the names of the pictures taken on the way (the first screen between turns,
    // the first capture).
    TourPlayer(TourDriver& driver, std::string name);

    // Plays whole turns of the human sides until the match is over (the computer plays its own);
    // false when it is not over after `turnLimit` turns or a step fails (see `failure()`).
    // With a building given, the units that can capture make for it and take it.
    bool playUntilOver(int turnLimit, int buildingId = -1);
    // Plays the next turn of a human side and ends it, as one player of an online match does;
    // false when a step fails or the match ended before.
    bool playOneTurn() { return waitForTurn() && playTurn(-1); }
    int getTurnsPlayed() const { return turnsPlayed; }
    const std::string& failure() const { return failure_.empty() ? driver.failure() : failure_; }

private:
    // Waits until a human side may act, tapping the hand-over and skipping replays; false when
    // the match ended (or the time ran out, with a failure).
    bool waitForTurn();
    bool playTurn(int buildingId);
    // The unit acts once: a capture, an attack, or a move and then perhaps an attack.
    bool act(int unitId, int buildingId);
    bool select(Unit* unit);
    bool attack(Unit* unit);
    bool capture(Unit* unit, Unit* building);
    bool moveToward(Unit* unit, int column, int row);
    // The nearest enemy the unit's side sees, by map distance; null when none is seen.
    Unit* nearestEnemy(Unit* unit) const;
    // Two taps on a tile, as the display asks for an aim and then the order; stops after the
    // first when `done` already holds.
    bool tapTwice(int column, int row, const std::function<bool()>& done);
    // Waits until the interface takes input again and the scene holds still a moment.
    bool settle();
    bool over() const;

    GameScene* scene() const;
    GlobalHud* hud() const;
    HexMap* map() const;
    Player* activePlayer() const;

    TourDriver& driver;
    std::string name;
    std::string failure_;
    int turnsPlayed = 0;
    // Units already bought a package: a package also heals, so two units trading blows that
    // both buy one whenever their ammunition runs out would heal each other's hits for ever.
    std::set<int> supplied;
    bool handOverShown = false;
    bool captureShown = false;
    bool askedAtEndOfTurn = false;
};

} // namespace tour
} // namespace ashvale

#endif
