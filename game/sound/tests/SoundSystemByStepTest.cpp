/*
 * Loads the sound system step by step and counts the step and end callbacks while frames are
 * driven by hand. The resources found in the engine are compared with the number of steps, first
 * part of the way and then after the end. The test creates and purges the shared system itself, as
 * it borrows only the static frame functions of the fixture.
 */
#include "game/sound/tests/SoundTestSupport.h"

namespace ashvale {
namespace test {
namespace {

class LoadWatcher : public kite::KTObject {
public:
    void onStep() { ++steps; }
    void onFinished() { finished = true; }
    int steps = 0;
    bool finished = false;
};

TEST(SoundSystemByStepTest, LoadsOneStepPerFrameAndThenReportsTheEnd)
{
    kite::KTPoolManager::purgePoolManager();
    auto* watcher = new LoadWatcher();
    testing::internal::CaptureStdout();
    SoundSystem* sound = SoundSystem::createByStep(watcher, static_cast<kite::SEL_CallFunc>(&LoadWatcher::onFinished),
                                                   static_cast<kite::SEL_CallFunc>(&LoadWatcher::onStep));
    qvutil::SoundEngine* engine = qvutil::SoundEngine::sharedInstance();
    SoundSystemTest::frames(10);
    // Step 0 makes the pool, every later one loads one effect.
    EXPECT_GE(watcher->steps, 9);
    // Ten steps, for example, leave nine effects in the pool.
    EXPECT_EQ(engine->getAllocatedSoundResources("units").size(), static_cast<size_t>(watcher->steps - 1));
    // Ten frames have passed already; the limit of 100 ends the loop if the end is never reported.
    int frames = 10;
    while (!watcher->finished && frames < 100) {
        SoundSystemTest::frame();
        ++frames;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(watcher->finished);
    EXPECT_EQ(watcher->steps, 49);
    EXPECT_EQ(engine->getAllocatedSoundResources("units").size(), 46u);
    EXPECT_EQ(engine->getAllocatedSoundResources("music"), std::set<std::string>{"atmo_loop"});
    EXPECT_EQ(engine->getAllocatedSoundResources("jingle"), (std::set<std::string>{"atmo_music_1", "atmo_music_2"}));
    EXPECT_NE(sound->createPlayer("shot_karl"), nullptr);
    EXPECT_EQ(sound->createPlayer("sfx_logo"), nullptr);
    // Only the reference from `new` is left, so the loader keeps none after it has reported the
    // end.
    EXPECT_EQ(watcher->retainCount(), 1u);
    watcher->release();
    SoundSystem::purgeInstance();
    kite::KTPoolManager::purgePoolManager();
}

} // namespace
} // namespace test
} // namespace ashvale
