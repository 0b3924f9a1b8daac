#ifndef ASHVALE_MODEL_IRULESTILE_H
#define ASHVALE_MODEL_IRULESTILE_H

namespace ashvale {

// What the shared rules read of a map tile. The tile node implements it; its node position
// and content size are reached by casting to the engine node.
class IRulesTile {
public:
    virtual ~IRulesTile() = default;
    virtual int getMapPositionX() const = 0;
    virtual int getMapPositionY() const = 0;
    virtual float getDamageInMultiplier() const = 0;
    virtual float getDamageOutMultiplier() const = 0;
    virtual bool getHasFogOfWar() const = 0;
    virtual bool getIsBlockingSight() const = 0;
    virtual bool getIsBlockingFireRange() const = 0;
    virtual bool getIgnoreSightBlocking() const = 0;
};

} // namespace ashvale

#endif
