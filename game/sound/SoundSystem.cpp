/*
 * Keeps one shared sound node that maps effect names to sound pools, makes players from them and
 * runs the background music. Loading happens either in one go in init or spread over frames by
 * loadOneStep; both end with onEnter, which sets the node's actions running. Delayed plays are
 * tagged actions on the node that end in playDelayedSound. The music state is backgroundLoop,
 * currentAtmosphere and pendingLoop: starting music first goes through stopBackgroundLoop, and
 * finish callbacks bring in the pending loop or the next atmosphere track.
 */
#include "game/sound/SoundSystem.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "game/sound/SoundFadeAction.h"

namespace ashvale {

namespace {

// Holds the one reference that comes from new; purgeInstance gives it back.
SoundSystem* sInstance = nullptr;

const char* const kUnitsPool = "units";
const char* const kButtonsPool = "buttons";
const char* const kMissionStatusPool = "mission_status";
const char* const kMusicPool = "music";
const char* const kJinglePool = "jingle";
constexpr int kDeclaredRate = 22050;
// Counted from the start request of the music or from the end of the previous atmosphere track.
constexpr float kAtmosphereDelay = 15.0f;

// The effects of the "units" pool, in loading order.
const char* const kUnitEffects[] = {
    "sfx_faction_selection_enter", "sfx_faction_selection_exit", "shot_tank_1", "shot_tank_2", "shot_tank_3",
    "shot_tank_destroyer", "shot_mg", "shot_bazooka", "shot_flak", "shot_katyusha", "shot_artillery",
    "shot_big_artillery", "shot_karl", "bunker_mg1", "inf_gun", "fighter_shooting", "drop_bombs", "move_tank",
    "move_inf", "move_truck", "move_fighter", "move_bomber", "move_artillery", "explosion_1", "explosion_2",
    "explosion_3", "explosion_4", "explosion_5", "explosion_6", "imp_small", "imp_big", "imp_flak", "imp_katyusha",
    "imp_mg_inf", "imp_mg_metal", "plane_crash", "camouflage", "fortify", "inf_bunker", "occupy_base", "load_inf",
    "load_artillery", "unload_inf", "unload_artillery", "kaching", "support_truck", "win_gold", "sfx_siren_1",
    "sfx_siren_2", "replay", "sfx_explosion_near", "sfx_ecplosion_distant_1", "sfx_explosion_distant_2",
    "sfx_menu_tank_shoot", "sfx_menu_tank_move", "sfx_endscreen_close", "sfx_endscreen_mission_plate",
    "sfx_xp_counter", "sfx_endscreen_star_gained_1", "sfx_popup_open", "sfx_popup_switch",
    "sfx_endscreen_plate_move", "sfx_xp_counter_end", "sfx_endscreen_ammo_throw", "sfx_endscreen_gold_counter",
    "sfx_endscreen_counter_end", "sfx_endscreen_medal", "sfx_endscreen_rank_up", "sfx_menu_swipe_03",
    "sfx_menu_swipe_05", "sfx_popup_close", "sfx_open_menu", "sfx_logo", "sfx_endscreen_stats_01",
    "sfx_endscreen_stats_02", "sfx_endscreen_goldpot", "sfx_mission_objective",
};

// What the stepwise loader loads, one effect per step, after the pool.
const char* const kStepwiseEffects[] = {
    "shot_tank_1", "shot_tank_2", "shot_tank_3", "shot_tank_destroyer", "shot_mg", "shot_bazooka", "shot_flak",
    "shot_katyusha", "shot_artillery", "shot_big_artillery", "bunker_mg1", "inf_gun", "fighter_shooting",
    "drop_bombs", "move_tank", "move_inf", "move_truck", "move_fighter", "move_bomber", "move_artillery",
    "explosion_1", "explosion_2", "explosion_3", "explosion_4", "explosion_5", "explosion_6", "imp_small", "imp_big",
    "imp_flak", "imp_katyusha", "imp_mg_inf", "imp_mg_metal", "plane_crash", "camouflage", "fortify", "inf_bunker",
    "occupy_base", "load_inf", "load_artillery", "unload_inf", "unload_artillery", "kaching", "support_truck",
    "win_gold", "replay", "shot_karl",
};
constexpr int kStepwiseEffectCount = static_cast<int>(sizeof kStepwiseEffects / sizeof kStepwiseEffects[0]);

} // namespace

SoundSystem* SoundSystem::sharedInstance()
{
    if (sInstance == nullptr) {
        sInstance = new SoundSystem();
        sInstance->init();
    }
    return sInstance;
}

void SoundSystem::purgeInstance()
{
    if (sInstance == nullptr) {
        return;
    }
    SoundSystem* instance = sInstance;
    // Cleared before the teardown, so that a pause or resume called during it finds no instance
    // and does nothing.
    sInstance = nullptr;
    instance->stopAllActions();
    instance->release();
}

// If an instance already exists it is returned as it is, and neither callback is called. During
// the loading sharedInstance returns this same, partly loaded object, and createPlayer gives null
// for names whose step has not come yet.
SoundSystem* SoundSystem::createByStep(kite::KTObject* target, kite::SEL_CallFunc finished, kite::SEL_CallFunc step)
{
    if (sInstance == nullptr) {
        sInstance = new SoundSystem();
        sInstance->initByStep(target, finished, step);
    }
    return sInstance;
}

void SoundSystem::pause()
{
    if (sInstance != nullptr) {
        qvutil::SoundEngine::sharedInstance()->pause(false);
        // The engine pauses the players, while onExit holds back the delays and fades that run as
        // actions on this node. resume undoes both.
        sInstance->onExit();
    }
}

void SoundSystem::resume()
{
    if (sInstance != nullptr) {
        qvutil::SoundEngine::sharedInstance()->resume(false);
        sInstance->onEnter();
    }
}

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem()
{
    // Finishes already on their way must not call back into the sound system.
    if (backgroundLoop != nullptr) {
        backgroundLoop->setFinishCallback(nullptr, nullptr);
        backgroundLoop->release();
    }
    if (currentAtmosphere != nullptr) {
        // This player also sits in atmospherePlayers with a reference of its own, so the loop
        // below still has it to clear its callback.
        currentAtmosphere->release();
    }
    for (qvutil::AudioPlayer* player : atmospherePlayers) {
        player->setFinishCallback(nullptr, nullptr);
        player->release();
    }
    // Purged last, after the players made by the engine have been released.
    qvutil::SoundEngine::purgeInstance();
}

// Loads everything before it returns. The engine is initialised before the first pool, and each
// pool is allocated before its effects are loaded into it.
bool SoundSystem::init()
{
    KTNode::init();
    qvutil::SoundEngine::sharedInstance()->init();
    allocateEffectPool(kUnitsPool, 8);
    for (const char* name : kUnitEffects) {
        loadEffect(kUnitsPool, name);
    }
    allocateEffectPool(kButtonsPool, 1);
    for (int number = 1; number <= 2; ++number) {
        loadEffect(kButtonsPool, "sfx_button_small_" + std::to_string(number));
    }
    for (int number = 1; number <= 3; ++number) {
        loadEffect(kButtonsPool, "sfx_button_big_" + std::to_string(number));
    }
    allocateEffectPool(kMissionStatusPool, 1);
    loadEffect(kMissionStatusPool, "jingle_mission_accomplished");
    loadEffect(kMissionStatusPool, "jingle_mission_failed");
    qvutil::SoundEngine::sharedInstance()->allocateSoundPool(kMusicPool, 2, qvutil::AUDIO_TYPE_MUSIC, kDeclaredRate, 2);
    createAtmospherePlayers();
    // The node is never added to a scene that would enter it, so it enters itself; delayed plays
    // and fades depend on that.
    onEnter();
    return true;
}

bool SoundSystem::initByStep(kite::KTObject* target, kite::SEL_CallFunc finished, kite::SEL_CallFunc step)
{
    KTNode::init();
    loadTarget = target;
    if (loadTarget != nullptr) {
        // The loading spans many frames, so the target is kept alive until loadOneStep has made
        // the finished call.
        loadTarget->retain();
    }
    finishedCallback = finished;
    stepCallback = step;
    qvutil::SoundEngine::sharedInstance()->init();
    // The interval of 0 makes loadOneStep run once per frame until it unschedules itself.
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&SoundSystem::loadOneStep), this, 0.0f, false);
    return true;
}

// Does one piece of the loading per call, chosen by loadStep. With the 46 names of
// kStepwiseEffects, step 0 allocates the pool, steps 1 to 46 load one effect each, step 47
// prepares the music pool and step 48 the atmosphere players. The call that finds loadStep at 49
// ends the loading.
void SoundSystem::loadOneStep(float)
{
    if (loadStep > kStepwiseEffectCount + 2) {
        onEnter();
        kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&SoundSystem::loadOneStep), this);
        kite::KTObject* target = loadTarget;
        // The member is cleared before the callback, while the local pointer keeps the reference
        // until the callback has returned.
        loadTarget = nullptr;
        if (target != nullptr) {
            if (finishedCallback != nullptr) {
                (target->*finishedCallback)();
            }
            target->release();
        }
        return;
    }
    if (loadStep == 0) {
        allocateEffectPool(kUnitsPool, 8);
    } else if (loadStep <= kStepwiseEffectCount) {
        // Step 0 went to the pool, so step 1 loads the effect at index 0.
        loadEffect(kUnitsPool, kStepwiseEffects[loadStep - 1]);
    } else if (loadStep == kStepwiseEffectCount + 1) {
        qvutil::SoundEngine* engine = qvutil::SoundEngine::sharedInstance();
        engine->allocateSoundPool(kMusicPool, 2, qvutil::AUDIO_TYPE_MUSIC, kDeclaredRate, 2);
        engine->allocateResource(kMusicPool, "atmo_loop");
    } else {
        createAtmospherePlayers();
    }
    ++loadStep;
    if (loadTarget != nullptr && stepCallback != nullptr) {
        (loadTarget->*stepCallback)();
    }
}

void SoundSystem::allocateEffectPool(const char* pool, int voices)
{
    qvutil::SoundEngine::sharedInstance()->allocateSoundPool(pool, voices, qvutil::AUDIO_TYPE_SFX, kDeclaredRate, 1);
}

void SoundSystem::loadEffect(const char* pool, const std::string& name)
{
    qvutil::SoundEngine::sharedInstance()->allocateResource(pool, name);
    // Registers the name for createPlayer. A name loaded again under another pool would move to
    // that pool.
    soundPools[name] = pool;
}

void SoundSystem::createAtmospherePlayers()
{
    qvutil::SoundEngine* engine = qvutil::SoundEngine::sharedInstance();
    engine->allocateSoundPool(kJinglePool, 2, qvutil::AUDIO_TYPE_MUSIC, kDeclaredRate, 2);
    // Players of tracks 1, 1 and 2: the first track comes round twice as often.
    for (int k = 2; k <= 4; ++k) {
        // Integer division gives the track number: 2 / 2 is 1, 3 / 2 is 1 and 4 / 2 is 2.
        qvutil::AudioPlayer* player = engine->createAudioPlayer(kJinglePool, "atmo_music_" + std::to_string(k / 2));
        if (player == nullptr) {
            continue;
        }
        // The vector needs its own reference, which the destructor releases. The finish callback
        // set next is what keeps the rotation going from track to track.
        player->retain();
        player->setFinishCallback(this, audioplayer_selector(SoundSystem::onMusicJingleFinished));
        atmospherePlayers.push_back(player);
    }
}

qvutil::AudioPlayer* SoundSystem::createPlayer(const char* name)
{
    auto found = soundPools.find(name);
    if (found == soundPools.end() || effectsSilenced) {
        return nullptr;
    }
    return qvutil::SoundEngine::sharedInstance()->createAudioPlayer(found->second, name);
}

bool SoundSystem::isRegistered(const char* name) const
{
    return soundPools.count(name) != 0;
}

void SoundSystem::playSound(const char* name)
{
    if (qvutil::AudioPlayer* player = createPlayer(name)) {
        player->play();
    }
}

void SoundSystem::playSoundWithDelay(const char* name, float delay)
{
    // The player is made now, so silencing is checked at the time of the request; a sound already
    // waiting still plays if effects are silenced later.
    if (qvutil::AudioPlayer* player = createPlayer(name)) {
        playSoundWithDelay(player, delay);
    }
}

void SoundSystem::playSoundWithDelay(qvutil::AudioPlayer* player, float delay)
{
    if (player == nullptr) {
        return;
    }
    kite::KTAction* action = kite::KTSequence::create(
        kite::KTDelayTime::create(delay),
        kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&SoundSystem::playDelayedSound), player),
        nullptr);
    // The tag follows from comparing pointers, so callers must store the player in
    // currentAtmosphere or backgroundLoop before they come here. Otherwise it would count as a
    // plain sound, and stopping the music would not cancel it.
    if (player == currentAtmosphere) {
        action->setTag(TAG_ATMOSPHERE);
    } else if (player == backgroundLoop) {
        action->setTag(TAG_MUSIC);
    } else {
        action->setTag(TAG_SOUND);
    }
    runAction(action);
}

void SoundSystem::playDelayedSound(kite::KTObject* object)
{
    auto* player = dynamic_cast<qvutil::AudioPlayer*>(object);
    if (player == nullptr) {
        return;
    }
    if (player == currentAtmosphere) {
        // The waiting is over, so the extra reference goes; the one in atmospherePlayers keeps the
        // player alive for the play call below.
        currentAtmosphere->release();
        currentAtmosphere = nullptr;
        if (backgroundLoop == nullptr) {
            return;
        }
        // With the music turned off no atmosphere track plays either, heard or not (a track at
        // volume 0 would still keep the output mixing); its turn passes and the next one is due.
        if (!musicAudible()) {
            onMusicJingleFinished(nullptr);
            return;
        }
    }
    player->play();
}

namespace {

void stopActionsByTag(kite::KTNode* node, int tag)
{
    // Several delayed plays can wait under the same tag, so this repeats until none is left.
    while (node->getActionByTag(tag) != nullptr) {
        node->stopActionByTag(tag);
    }
}

} // namespace

void SoundSystem::cancelDelayedSounds()
{
    stopActionsByTag(this, TAG_SOUND);
}

void SoundSystem::cancelDelayedMusic()
{
    stopActionsByTag(this, TAG_MUSIC);
}

bool SoundSystem::musicAudible()
{
    return musicVolumeSource == nullptr || musicVolumeSource() > 0.0f;
}

// With the music turned off the player stays in backgroundLoop without being started;
// onMusicVolumeChanged starts it once the volume rises above 0.
void SoundSystem::playMusicNow(qvutil::AudioPlayer* player)
{
    if (musicAudible()) {
        player->play();
    }
}

void SoundSystem::playBackgroundLoop(const char* name, bool withAtmosphere, float delay)
{
    // Stops the old music even if no player can be made for the new name.
    stopBackgroundLoop();
    qvutil::AudioPlayer* player = qvutil::SoundEngine::sharedInstance()->createAudioPlayer(kMusicPool, name);
    if (player == nullptr) {
        return;
    }
    backgroundLoop = player;
    backgroundLoop->retain();
    backgroundLoop->setIsLooping(true);
    if (delay > 0.0f) {
        playSoundWithDelay(backgroundLoop, delay);
    } else {
        playMusicNow(backgroundLoop);
    }
    if (withAtmosphere) {
        // Comes after backgroundLoop is set, because the rotation does nothing without it. The
        // atmosphere wait is not added to the delay: with a delay of 5 the loop starts after 5
        // seconds and the first atmosphere track after 15.
        onMusicJingleFinished(nullptr);
    }
}

void SoundSystem::playMusicBeforeMusicLoop(const char* first, const char* loop, float delay)
{
    stopBackgroundLoop();
    // Set after stopBackgroundLoop, which empties pendingLoop.
    pendingLoop = loop;
    qvutil::AudioPlayer* player = qvutil::SoundEngine::sharedInstance()->createAudioPlayer(kMusicPool, first);
    if (player == nullptr) {
        return;
    }
    backgroundLoop = player;
    backgroundLoop->retain();
    backgroundLoop->setFinishCallback(this, audioplayer_selector(SoundSystem::onFirstMusicFinished));
    if (delay > 0.0f) {
        playSoundWithDelay(backgroundLoop, delay);
    } else {
        playMusicNow(backgroundLoop);
    }
}

void SoundSystem::onFirstMusicFinished(qvutil::AudioPlayer*)
{
    if (pendingLoop.empty()) {
        return;
    }
    // A copy, because playBackgroundLoop empties pendingLoop through stopBackgroundLoop before it
    // uses the name.
    const std::string loop = pendingLoop;
    playBackgroundLoop(loop.c_str(), false, 0.0f);
    pendingLoop.clear();
}

void SoundSystem::clearBackgroundLoop()
{
    if (backgroundLoop == nullptr) {
        return;
    }
    qvutil::AudioPlayer* player = backgroundLoop;
    // The member and the callback are cleared before stop, so that a finish reported by the stop
    // cannot start the pending loop.
    backgroundLoop = nullptr;
    player->setFinishCallback(nullptr, nullptr);
    player->stop();
    player->release();
}

void SoundSystem::stopBackgroundLoop()
{
    pendingLoop.clear();
    cancelDelayedMusic();
    // Comes before the atmosphere players are stopped: they keep their finish callback, and with
    // backgroundLoop null onMusicJingleFinished returns without queueing another track.
    clearBackgroundLoop();
    for (qvutil::AudioPlayer* player : atmospherePlayers) {
        player->stop();
    }
    stopActionByTag(TAG_ATMOSPHERE);
}

void SoundSystem::fadeOutBackgroundLoop(float duration)
{
    if (backgroundLoop != nullptr && backgroundLoop->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING) {
        // The fade also stops the player at its end. The player stays in backgroundLoop until the
        // next stopBackgroundLoop lets go of it.
        runAction(SoundFadeAction::createFadeOutAction(backgroundLoop, duration, true));
    }
}

void SoundSystem::onMusicVolumeChanged(const float& volume)
{
    if (backgroundLoop == nullptr) {
        return;
    }
    if (volume > 0.0f) {
        // Continues a paused loop and also starts one that playMusicNow held back.
        backgroundLoop->play();
    } else {
        backgroundLoop->pause();
    }
}

bool SoundSystem::isBackgroundLoopPlaying() const
{
    return backgroundLoop != nullptr && backgroundLoop->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING;
}

bool SoundSystem::isBackgroundLoopPlaying(const char* name) const
{
    return isBackgroundLoopPlaying() && backgroundLoop->getSoundFile() == name;
}

bool SoundSystem::isMenuBackgroundLoopPlaying() const
{
    return isBackgroundLoopPlaying("main_theme") || isBackgroundLoopPlaying("menu_loop");
}

// Moves the rotation on by one track and queues it. Besides being the finish callback, it is
// called with null to begin the rotation and to skip a turn while the music is off, so the
// argument is not used.
void SoundSystem::onMusicJingleFinished(qvutil::AudioPlayer*)
{
    if (backgroundLoop == nullptr) {
        return;
    }
    if (currentAtmosphere != nullptr) {
        currentAtmosphere->release();
        currentAtmosphere = nullptr;
    }
    const int index = nextAtmosphere;
    if (index >= static_cast<int>(atmospherePlayers.size())) {
        return;
    }
    currentAtmosphere = atmospherePlayers[index];
    currentAtmosphere->retain();
    // The index runs 0, 1, 2, 0, which gives tracks 1, 1, 2, 1. It is not reset when the music
    // changes, so a new loop carries on where the rotation stood.
    nextAtmosphere = index == 2 ? 0 : index + 1;
    playSoundWithDelay(currentAtmosphere, kAtmosphereDelay);
}

} // namespace ashvale
