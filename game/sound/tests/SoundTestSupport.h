/*
 * Gives the sound tests a fixture that owns the life of the shared sound system and a hand-driven
 * clock in place of the game's main loop. SetUp creates the system and keeps what it printed; a
 * test steps frames and asks which players are playing; TearDown purges the system and the pools,
 * so the next test starts anew. The frame functions are public and static, so a test without the
 * fixture can drive time too.
 */
#ifndef ASHVALE_SOUND_TESTS_SOUNDTESTSUPPORT_H
#define ASHVALE_SOUND_TESTS_SOUNDTESTSUPPORT_H

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {
namespace test {

// Notes the finish callbacks a player makes.
class FinishLog : public kite::KTObject {
public:
    void onFinished(qvutil::AudioPlayer* player) { names.push_back(player->getSoundFile()); }
    std::vector<std::string> names;
};

// A fresh sound system for every test, driven frame by frame by hand at 60 frames per second.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kite::KTPoolManager::purgePoolManager();
        // Output is captured around the first access, because that is when the system is built and
        // prints its start messages.
        testing::internal::CaptureStdout();
        sound = SoundSystem::sharedInstance();
        startLog = testing::internal::GetCapturedStdout();
        engine = qvutil::SoundEngine::sharedInstance();
    }
    void TearDown() override
    {
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        kite::KTPoolManager::purgePoolManager();
    }

public:
    static void frame()
    {
        qvutil::Framework::processFrameworkUpdates();
        kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
        // Objects autoreleased during the frame lose the pool's reference here, so a test that
        // keeps one across frames must retain it.
        kite::KTPoolManager::sharedPoolManager()->pop();
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Rounds to the nearest frame: 0.33 s gives 19.8 + 0.5 = 20.3, so 20 frames.
    static void seconds(float time) { frames(static_cast<int>(time * 60.0f + 0.5f)); }

protected:
    // Names of the playing players of a pool, in starting order.
    std::vector<std::string> playing(const std::string& pool) const
    {
        std::vector<std::string> names;
        for (qvutil::AudioPlayer* player : engine->getPlayingPlayers()) {
            // The engine's list is filtered by state too, so a listed player that is not in the
            // playing state is left out.
            if (player->getSoundPool() == pool && player->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING) {
                names.push_back(player->getSoundFile());
            }
        }
        return names;
    }

    SoundSystem* sound = nullptr;
    qvutil::SoundEngine* engine = nullptr;
    std::string startLog;
};

} // namespace test
} // namespace ashvale

#endif
