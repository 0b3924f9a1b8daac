/*
 * Gives a game object its picture by looking up a named frame in the shared cache, building a
 * sprite from it and adding that as a child of the object. The component holds its own references
 * to frame and sprite from a successful init until removeComponent, which the destructor also
 * runs.
 */
#include "game/units/SingleSpriteComponent.h"

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/GameObject.h"

namespace ashvale {

SingleSpriteComponent::SingleSpriteComponent() : defaultSpriteFrame(nullptr), object(nullptr), drawable(nullptr) {}

SingleSpriteComponent::~SingleSpriteComponent()
{
    removeComponent();
}

SingleSpriteComponent* SingleSpriteComponent::createComponentForObject(GameObject* object, int priority,
                                                                       const char* identifier,
                                                                       const char* spriteFrameName)
{
    auto* component = new SingleSpriteComponent();
    if (!component->initForObject(object, priority, identifier, spriteFrameName)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool SingleSpriteComponent::initForObject(GameObject* owner, int priority, const char* identifier,
                                          const char* spriteFrameName)
{
    if (!Component::initForObject(owner, priority, identifier) || spriteFrameName == nullptr) {
        return false;
    }
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        return false;
    }
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrame(frame);
    if (sprite == nullptr) {
        return false;
    }
    // References are taken once every check has passed, so a failed init leaves both pointers null
    // and the destructor has nothing to release.
    frame->retain();
    defaultSpriteFrame = frame;
    sprite->retain();
    drawable = sprite;
    object = owner;
    object->addChild(sprite);
    return true;
}

// Null before a successful init and again after removeComponent, even while the sprite is still a
// child of the object.
kite::KTNode* SingleSpriteComponent::getDrawable()
{
    return drawable;
}

// Clearing each pointer after its release lets the destructor repeat this call without releasing
// twice.
void SingleSpriteComponent::removeComponent()
{
    if (drawable != nullptr) {
        drawable->release();
        drawable = nullptr;
    }
    if (defaultSpriteFrame != nullptr) {
        defaultSpriteFrame->release();
        defaultSpriteFrame = nullptr;
    }
}

} // namespace ashvale
