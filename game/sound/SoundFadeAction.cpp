/*
 * Fades a player's volume in or out and can start or stop it on the way. The create and init
 * variants all end in initFade, which stores the direction and the control flag. From then on
 * update derives the volume from the progress alone, so a fade-out begins at 1 whatever the volume
 * was. The action holds one reference to its player, given back in the destructor.
 */
#include "game/sound/SoundFadeAction.h"

#include "framework/audio/AudioPlayer.h"

namespace ashvale {

SoundFadeAction::~SoundFadeAction()
{
    if (player != nullptr) {
        player->release();
    }
}

SoundFadeAction* SoundFadeAction::create(qvutil::AudioPlayer* player, float duration, bool out, bool control)
{
    auto* action = new SoundFadeAction();
    if (!action->initFade(player, duration, out, control)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

SoundFadeAction* SoundFadeAction::createFadeInAction(qvutil::AudioPlayer* player, float duration, bool startPlayer)
{
    return create(player, duration, false, startPlayer);
}

SoundFadeAction* SoundFadeAction::createFadeOutAction(qvutil::AudioPlayer* player, float duration, bool stopPlayer)
{
    return create(player, duration, true, stopPlayer);
}

bool SoundFadeAction::initFadeInAction(qvutil::AudioPlayer* fadedPlayer, float duration, bool startPlayer)
{
    return initFade(fadedPlayer, duration, false, startPlayer);
}

bool SoundFadeAction::initFadeOutAction(qvutil::AudioPlayer* fadedPlayer, float duration, bool stopPlayer)
{
    return initFade(fadedPlayer, duration, true, stopPlayer);
}

bool SoundFadeAction::initFade(qvutil::AudioPlayer* fadedPlayer, float duration, bool out, bool control)
{
    if (!initWithDuration(duration)) {
        return false;
    }
    fadeOut = out;
    controlPlayer = control;
    if (fadedPlayer != nullptr) {
        // Retained before the old player is released, so that initialising again with the same
        // player cannot free it in between.
        fadedPlayer->retain();
    }
    if (player != nullptr) {
        player->release();
    }
    player = fadedPlayer;
    return true;
}

void SoundFadeAction::update(float time)
{
    if (player == nullptr) {
        return;
    }
    if (fadeOut) {
        player->setVolume(1.0f - time);
        if (time >= 1.0f && controlPlayer) {
            // Cleared before the calls, so that stop and onFinished run once even if update comes
            // again with 1.
            controlPlayer = false;
            player->stop();
            player->onFinished();
        }
        return;
    }
    player->setVolume(time);
    if (controlPlayer) {
        controlPlayer = false;
        player->play();
    }
}

} // namespace ashvale
