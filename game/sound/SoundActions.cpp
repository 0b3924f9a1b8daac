/*
 * Builds volume fades for an audio player from small actions that call lambdas. createFadeAction
 * is the base: its setter writes each interpolated volume to the player, and the other methods
 * pick the range or join a play or stop to it in a sequence. Each lambda captures a counted
 * pointer from hold, so the player outlives the caller's own reference. The player must not be
 * null, since hold retains it at once.
 */
#include "game/sound/SoundActions.h"

#include <memory>

#include "engine/actions/KTSequence.h"
#include "framework/audio/AudioPlayer.h"
#include "game/core/LambdaAction.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/sound/ChangeValueAction.h"

namespace ostrevia {

namespace {

// A pointer that holds one reference to the player for as long as some copy of it lives.
std::shared_ptr<qvutil::AudioPlayer> hold(qvutil::AudioPlayer* player)
{
    player->retain();
    return std::shared_ptr<qvutil::AudioPlayer>(player, [](qvutil::AudioPlayer* held) { held->release(); });
}

} // namespace

kite::KTActionInterval* SoundActions::createFadeAction(float duration, qvutil::AudioPlayer* player, float from, float to)
{
    std::shared_ptr<qvutil::AudioPlayer> held = hold(player);
    return ChangeValueAction<float>::create(duration, [held](float volume) { held->setVolume(volume); }, from, to);
}

kite::KTActionInterval* SoundActions::createFadeInAction(float duration, qvutil::AudioPlayer* player, float to)
{
    // The start volume is read when the action is made, not when it first runs.
    return createFadeAction(duration, player, player->getVolume(), to);
}

kite::KTActionInterval* SoundActions::createFadeOutAction(float duration, qvutil::AudioPlayer* player)
{
    return createFadeAction(duration, player, player->getVolume(), 0.0f);
}

kite::KTActionInterval* SoundActions::createStartAndFadeInAction(float duration, qvutil::AudioPlayer* player, float to)
{
    // Silenced before the action runs, so that play is not heard ahead of the fade's first update.
    player->setVolume(0.0f);
    std::shared_ptr<qvutil::AudioPlayer> held = hold(player);
    return kite::KTSequence::create(LambdaDelayedAction::create([held] { held->play(); }),
                                    createFadeAction(duration, player, 0.0f, to), nullptr);
}

kite::KTActionInterval* SoundActions::createFadeOutAndStopAction(float duration, qvutil::AudioPlayer* player)
{
    std::shared_ptr<qvutil::AudioPlayer> held = hold(player);
    return kite::KTSequence::create(createFadeAction(duration, player, player->getVolume(), 0.0f),
                                    LambdaAction::create([held] { held->stop(); }), nullptr);
}

} // namespace ostrevia
