/*
 * Plays a sound named in the owner's context when the owner dies or destroys itself. Both
 * registered tasks are treated alike, so the handler does not look at which one arrived.
 */
#include "game/units/DeathSound.h"

#include "game/core/Context.h"
#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/sound/SoundSystem.h"
#include "game/units/Unit.h"

namespace ashvale {

DeathSound::DeathSound() : owner(nullptr) {}

bool DeathSound::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    owner = object;
    owner->addTaskHandler(kTaskDying, this);
    owner->addTaskHandler(kTaskDestroySelf, this);
    return true;
}

void DeathSound::handleTask(const TaskData&)
{
    Context* context = owner->getContext();
    // An owner that is not a Unit gives null here; the sight check is then skipped and its sound
    // can still play.
    auto* unit = dynamic_cast<Unit*>(owner);
    // A unit dying out of the side's sight is not heard either.
    if (context == nullptr || context->getFloat("animation.speed") == 0.0f ||
        (unit != nullptr && !unit->isSeenBySideOnTurn())) {
        return;
    }
    const std::string sound = context->getString(Context::CONTEXT_KEY_DEATH_SOUND);
    if (!sound.empty()) {
        SoundSystem::sharedInstance()->playSound(sound.c_str());
    }
}

} // namespace ashvale
