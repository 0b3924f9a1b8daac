#ifndef ASHVALE_UNITS_SINGLESPRITECOMPONENT_H
#define ASHVALE_UNITS_SINGLESPRITECOMPONENT_H

#include "game/core/BaseVisualComponent.h"

namespace kite {
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

// A unit's look: one sprite of a named frame, a child of the unit node. The unit's fades, the
// camouflage look and the aircraft animation work on it.
class SingleSpriteComponent : public BaseVisualComponent {
public:
    SingleSpriteComponent();
    ~SingleSpriteComponent() override;

    // Autoreleased, or null when no loaded sheet has the frame.
    static SingleSpriteComponent* createComponentForObject(GameObject* object, int priority, const char* identifier,
                                                           const char* spriteFrameName);
    bool initForObject(GameObject* object, int priority, const char* identifier, const char* spriteFrameName);

    kite::KTNode* getDrawable() override;
    kite::KTSpriteFrame* getDefaultSpriteFrame() const { return defaultSpriteFrame; }
    // Lets go of the sprite; it stays a child of the object, which owns it from then on.
    void removeComponent() override;

private:
    using Component::initForObject;

    kite::KTSpriteFrame* defaultSpriteFrame;
    GameObject* object;
    kite::KTSprite* drawable;
};

} // namespace ashvale

#endif
