#ifndef ASHVALE_UNITS_IMATCHSCENE_H
#define ASHVALE_UNITS_IMATCHSCENE_H

namespace ashvale {

class Player;

// What the units ask of the match scene that plays them (the match's GameScene): the game
// controller's map cursor, and the pot the paid orders pay into (Player::payFor).
class IMatchScene {
public:
    // The director's running scene when it is a match, else null.
    static IMatchScene* running();

    virtual ~IMatchScene() = default;
    // Gives the game controller to the map cursor, or takes it from it.
    virtual void setControlerActive(bool active) = 0;
    virtual void incPrizePool(float amount) = 0;
};

} // namespace ashvale

#endif
