#ifndef QVUTIL_AUDIO_TESTS_AUDIOTESTSUPPORT_H
#define QVUTIL_AUDIO_TESTS_AUDIOTESTSUPPORT_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundBackendOpenAL.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "tools/soundgen/OggWriter.h"

namespace qvutil {
namespace test {

constexpr int kRate = 22050;
// Audio frames mixed per game frame at 60 frames per second.
constexpr int kFramesPerTick = 368;
const double kTwoPi = 2.0 * std::acos(-1.0);

// Counts the finish callbacks a player makes.
class FinishCounter : public kite::KTObject {
public:
    void onFinished(AudioPlayer* player)
    {
        ++count;
        last = player;
    }
    int count = 0;
    AudioPlayer* last = nullptr;
};

// A sound folder of test files in a temporary search path, and an engine that mixes into an
// OpenAL loopback device advanced by hand: every tick mixes one game frame of audio, then runs
// the framework's per-frame work and the scheduler. Nothing waits in real time.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvaudio-XXXXXX").string();
        root() = mkdtemp(&pattern[0]);
        std::filesystem::create_directories(root() / "sounds");
        kite::KTFileUtils::sharedFileUtils()->addSearchPath(root().c_str());
    }
    static void TearDownTestSuite()
    {
        kite::KTFileUtils::sharedFileUtils()->removeSearchPath(root().c_str());
        std::error_code ignored;
        std::filesystem::remove_all(root(), ignored);
    }

    void SetUp() override
    {
        kite::KTPoolManager::purgePoolManager();
        SoundBackendOpenAL::useLoopbackDevice(kRate);
        engine = SoundEngine::sharedInstance();
        engine->init();
    }
    void TearDown() override
    {
        SoundEngine::purgeInstance();
        SoundBackendOpenAL::useLoopbackDevice(0);
        // Finishes still queued belong to players of this test.
        qvutil::Framework::processFrameworkUpdates();
        kite::KTPoolManager::purgePoolManager();
        kite::KTFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    static std::filesystem::path& root()
    {
        static std::filesystem::path path;
        return path;
    }

    // Writes "sounds/<name>.ogg" of `frames` frames; `wave` gives the sample of a frame and channel.
    static void writeSound(const std::string& name, int channels, int frames,
                           const std::function<float(int frame, int channel)>& wave)
    {
        std::vector<float> samples(static_cast<size_t>(frames) * channels);
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                samples[static_cast<size_t>(i) * channels + c] = wave(i, c);
            }
        }
        const std::vector<unsigned char> bytes = soundgen::encodeOggVorbis(samples, channels, kRate, 7);
        ASSERT_TRUE(soundgen::writeFileAtomically((root() / "sounds" / (name + ".ogg")).string(), bytes));
    }

    static void writeRawFile(const std::string& fileName, const std::string& bytes)
    {
        std::ofstream(root() / "sounds" / fileName, std::ios::binary) << bytes;
    }

    static float sine(double frequency, int frame, float amplitude = 0.5f)
    {
        return amplitude * static_cast<float>(std::sin(kTwoPi * frequency * frame / kRate));
    }

    // One game frame; the mixed stereo output is appended to `output` when given.
    void tick(std::vector<float>* output = nullptr, bool runSoundUpdate = true)
    {
        std::vector<float> mixed(kFramesPerTick * 2);
        ASSERT_TRUE(SoundBackendOpenAL::renderLoopbackSamples(mixed.data(), kFramesPerTick));
        if (output != nullptr) {
            output->insert(output->end(), mixed.begin(), mixed.end());
        }
        if (runSoundUpdate) {
            qvutil::Framework::processFrameworkUpdates();
        }
        kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
        kite::KTPoolManager::sharedPoolManager()->pop();
    }

    void ticks(int count, std::vector<float>* output = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            tick(output);
        }
    }

    // Peak of one channel of interleaved stereo output.
    static float peak(const std::vector<float>& stereo, int channel)
    {
        float loudest = 0.0f;
        for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) {
            loudest = std::max(loudest, std::fabs(stereo[i]));
        }
        return loudest;
    }

    // A player that the test keeps: retained here, released by the caller's `release`.
    AudioPlayer* keep(AudioPlayer* player)
    {
        if (player != nullptr) {
            player->retain();
        }
        return player;
    }

    SoundEngine* engine = nullptr;
};

} // namespace test
} // namespace qvutil

#endif
