/*
 * Holds at most one playing sound. play drops the earlier player first and retains the new one
 * just if it really reached the playing state; stop doubles as the finish callback and lets go of
 * it again.
 */
#include "game/units/HeldSound.h"

#include "framework/audio/AudioPlayer.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

HeldSound::HeldSound() : player(nullptr) {}

HeldSound::~HeldSound()
{
    drop();
}

void HeldSound::play(const char* name)
{
    drop();
    qvutil::AudioPlayer* created = SoundSystem::sharedInstance()->createPlayer(name);
    if (created == nullptr) {
        return;
    }
    created->setVolume(1.0f);
    created->setFinishCallback(this, audioplayer_selector(HeldSound::stop));
    created->play();
    if (created->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING) {
        player = created;
        player->retain();
    }
}

void HeldSound::stop(qvutil::AudioPlayer* stopped)
{
    if (stopped == nullptr) {
        return;
    }
    stopped->stop();
    // Another player passed in is stopped too, but just the held one is released.
    if (stopped == player) {
        player->setFinishCallback(nullptr, nullptr);
        player->release();
        player = nullptr;
    }
}

void HeldSound::drop()
{
    if (player != nullptr) {
        // Unhooked before the release, because a player that lives on elsewhere would otherwise
        // call back into this object.
        player->setFinishCallback(nullptr, nullptr);
        player->release();
        player = nullptr;
    }
}

} // namespace ashvale
