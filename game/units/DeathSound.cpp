#include "game/units/DeathSound.h"

#include "game/core/Context.h"
#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/sound/SoundSystem.h"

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
    if (context == nullptr || context->getFloat("animation.speed") == 0.0f) {
        return;
    }
    const std::string sound = context->getString(Context::CONTEXT_KEY_DEATH_SOUND);
    if (!sound.empty()) {
        SoundSystem::sharedInstance()->playSound(sound.c_str());
    }
}

} // namespace ashvale
