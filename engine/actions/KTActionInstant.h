#ifndef KITE_ACTIONS_KTACTIONINSTANT_H
#define KITE_ACTIONS_KTACTIONINSTANT_H

#include "engine/actions/KTFiniteTimeAction.h"
#include "engine/base/KTGeometry.h"

namespace kite {

// An action of duration 0 that does its whole work in one update and is done at once; the base
// of the engine's and the game's instant actions.
class KTActionInstant : public KTFiniteTimeAction {
public:
    KTObject* copyWithZone(KTZone* zone) override;
    bool isDone() override;
    void step(float dt) override;
    void update(float time) override;
    // A copy of itself; kinds whose reverse differs override this.
    KTFiniteTimeAction* reverse() override;
};

// Makes the node visible.
class KTShow : public KTActionInstant {
public:
    static KTShow* create();

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;
};

// Makes the node invisible.
class KTHide : public KTActionInstant {
public:
    static KTHide* create();

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;
};

// Flips the node's visibility.
class KTToggleVisibility : public KTActionInstant {
public:
    static KTToggleVisibility* create();

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
};

// Removes the node from its parent, with or without clean-up.
class KTRemoveSelf : public KTActionInstant {
public:
    KTRemoveSelf() : isNeedCleanUp(true) {}

    static KTRemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;

private:
    bool isNeedCleanUp;
};

// Mirrors a sprite horizontally (or undoes it); other nodes are left alone.
class KTFlipX : public KTActionInstant {
public:
    KTFlipX() : flipX(false) {}

    static KTFlipX* create(bool flipX);
    bool initWithFlipX(bool flipX);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;

private:
    bool flipX;
};

// Mirrors a sprite vertically (or undoes it); other nodes are left alone.
class KTFlipY : public KTActionInstant {
public:
    KTFlipY() : flipY(false) {}

    static KTFlipY* create(bool flipY);
    bool initWithFlipY(bool flipY);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;

private:
    bool flipY;
};

// Puts the node at a position.
class KTPlace : public KTActionInstant {
public:
    static KTPlace* create(const KTPoint& position);
    bool initWithPosition(const KTPoint& position);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

private:
    KTPoint position;
};

} // namespace kite

#endif
