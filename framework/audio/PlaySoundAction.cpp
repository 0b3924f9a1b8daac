/*
 * Stores which sound to play and asks the sound engine for a player only when the action starts,
 * not when it is created.
 */
#include "framework/audio/PlaySoundAction.h"

#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"

namespace qvutil {

PlaySoundAction* PlaySoundAction::action(const std::string& pool, const std::string& name, float volume)
{
    auto* action = new PlaySoundAction();
    action->poolName = pool;
    action->soundName = name;
    action->volume = volume;
    action->autorelease();
    return action;
}

void PlaySoundAction::startWithTarget(kite::KTNode* target)
{
    KTActionInstant::startWithTarget(target);
    // When the engine gives no player, the action still runs and simply makes no sound.
    if (AudioPlayer* player = SoundEngine::sharedInstance()->createAudioPlayer(poolName, soundName)) {
        player->setVolume(volume);
        player->play();
    }
}

} // namespace qvutil
