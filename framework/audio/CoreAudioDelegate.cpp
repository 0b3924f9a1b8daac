/*
 * Passes a platform player's successful end of playback on to the engine player's scheduleFinish.
 */
#include "framework/audio/CoreAudioDelegate.h"

#include "framework/audio/AudioPlayer.h"

namespace qvinternal {

CoreAudioDelegate* CoreAudioDelegate::createDelegateWithAudioPlayer(qvutil::AudioPlayer* player)
{
    auto* delegate = new CoreAudioDelegate();
    delegate->initWithAudioPlayer(player);
    // Autoreleased, so a caller that keeps the delegate has to retain it.
    delegate->autorelease();
    return delegate;
}

bool CoreAudioDelegate::initWithAudioPlayer(qvutil::AudioPlayer* audioPlayer)
{
    player = audioPlayer;
    return true;
}

void CoreAudioDelegate::audioPlayerDidFinishPlaying(PlatformAudioPlayer*, bool successfully)
{
    if (successfully && player != nullptr) {
        player->scheduleFinish();
    }
}

} // namespace qvinternal
