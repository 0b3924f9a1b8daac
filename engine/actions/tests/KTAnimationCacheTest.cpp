/*
 * Checks that the shared cache stores, replaces and drops animations by name, and that it builds
 * them from property lists in two formats. The lists refer to sprite frames by name, and these are
 * looked up in the sprite frame cache, so SetUp() fills that one first with three numbered walk
 * frames. Frames that cannot be found are reported on standard output, which the tests capture and
 * search. Both caches are shared objects that would outlive a test, so TearDown() purges them to
 * keep one test's entries out of the next.
 */
#include "engine/actions/KTAnimationCache.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/actions/tests/FrameProbe.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/render/KTSpriteFrameCache.h"

namespace kite {
namespace test {
namespace {

// The directory comes from a macro that the build has to define as a string; file names are joined
// to it with a slash.
const std::string kDataDir = ASHVALE_TEST_DATA_DIR;

class AnimationCacheTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        cache = KTAnimationCache::sharedAnimationCache();
        KTSpriteFrameCache* frames = KTSpriteFrameCache::sharedSpriteFrameCache();
        for (int i = 0; i < 3; ++i) {
            // Each frame carries its number as well as its name, so frameNumber() can tell later
            // which one a list entry led to.
            frames->addSpriteFrame(numberedFrame(i), ("walk-" + std::to_string(i) + ".png").c_str());
        }
    }

    void TearDown() override
    {
        // After this the cache member no longer points to a usable object; SetUp() fetches the new
        // shared cache for the next test.
        KTAnimationCache::purgeSharedAnimationCache();
        KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        ActionTest::TearDown();
    }

    // Loads the list and answers what it logged.
    std::string load(const std::string& name)
    {
        ::testing::internal::CaptureStdout();
        cache->addAnimationsWithFile((kDataDir + "/" + name).c_str());
        return ::testing::internal::GetCapturedStdout();
    }

    static int frameNumber(KTAnimation* animation, unsigned int index)
    {
        // The index must be below the frame count, as the result is used without a check.
        auto* frame = static_cast<KTAnimationFrame*>(animation->getFrames()->objectAtIndex(index));
        return static_cast<int>(frame->getSpriteFrame()->getRect().origin.x);
    }

    KTAnimationCache* cache = nullptr;
};

TEST_F(AnimationCacheTest, AddsFindsReplacesAndRemovesByName)
{
    EXPECT_EQ(cache, KTAnimationCache::sharedAnimationCache());
    KTAnimation* first = KTAnimation::create();
    KTAnimation* second = KTAnimation::create();
    cache->addAnimation(first, "run");
    EXPECT_EQ(first, cache->animationByName("run"));
    // Adding under a name already in use replaces the entry instead of keeping the first.
    cache->addAnimation(second, "run");
    EXPECT_EQ(second, cache->animationByName("run"));
    EXPECT_EQ(nullptr, cache->animationByName("jump"));
    // A null name is accepted and removes nothing, so the entry for "run" is still there for the
    // next call.
    cache->removeAnimationByName(nullptr);
    cache->removeAnimationByName("run");
    EXPECT_EQ(nullptr, cache->animationByName("run"));

    // A running action keeps its animation after the cache lets go of it.
    cache->addAnimation(first, "run");
    FrameProbe* sprite = runningNode<FrameProbe>();
    sprite->runAction(KTAnimate::create(cache->animationByName("run")));
    cache->removeAnimationByName("run");
    step(0.1f);
}

// This format gives names and one delay, so each frame counts one unit and three frames last 3 *
// 0.1 s. The other lists cover gaps: with some frames missing the animation is added with the
// rest, while with all missing, or none listed, it is not added at all. Each case has a warning of
// its own.
TEST_F(AnimationCacheTest, FormatOneListsFrameNamesWithADelay)
{
    std::string log = load("animations-v1.plist");

    KTAnimation* walk = cache->animationByName("walk");
    ASSERT_NE(nullptr, walk);
    EXPECT_EQ(1u, walk->getLoops());
    EXPECT_FALSE(walk->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(0.1f, walk->getDelayPerUnit());
    EXPECT_FLOAT_EQ(3.0f, walk->getTotalDelayUnits());
    EXPECT_NEAR(0.3f, walk->getDuration(), 1e-6f);
    EXPECT_EQ(2, frameNumber(walk, 2));

    KTAnimation* limp = cache->animationByName("limp");
    ASSERT_NE(nullptr, limp);
    // Only the frame that was found is kept; the missing one leaves no empty place in the list.
    EXPECT_EQ(1u, limp->getFrames()->count());
    EXPECT_NE(std::string::npos,
              log.find("Warning: kite: KTAnimationCache: Animation 'limp' refers to frame 'missing.png' which is not "
                       "currently in the KTSpriteFrameCache. This frame will not be added to the animation."));
    EXPECT_NE(std::string::npos,
              log.find("Warning: kite: KTAnimationCache: An animation in your dictionary refers to a frame which is "
                       "not in the KTSpriteFrameCache. Some or all of the frames for the animation 'limp' may be "
                       "missing."));

    EXPECT_EQ(nullptr, cache->animationByName("ghost"));
    EXPECT_NE(std::string::npos,
              log.find("Warning: kite: KTAnimationCache: None of the frames for animation 'ghost' were found in the "
                       "KTSpriteFrameCache. Animation is not being added to the Animation Cache."));
    EXPECT_EQ(nullptr, cache->animationByName("empty"));
    EXPECT_NE(std::string::npos,
              log.find("Warning: kite: KTAnimationCache: Animation 'empty' found in dictionary without any frames - "
                       "cannot add to animation cache."));
}

// Here each frame has its own units and may carry user info: 1 + 3 + 1 makes 5 units. Loops and
// the restore flag also come from the list.
TEST_F(AnimationCacheTest, FormatTwoCarriesUnitsUserInfoLoopsAndRestore)
{
    std::string log = load("animations-v2.plist");

    KTAnimation* attack = cache->animationByName("attack");
    ASSERT_NE(nullptr, attack);
    EXPECT_EQ(2u, attack->getLoops());
    EXPECT_TRUE(attack->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(5.0f, attack->getTotalDelayUnits());
    auto* hit = static_cast<KTAnimationFrame*>(attack->getFrames()->objectAtIndex(1));
    EXPECT_FLOAT_EQ(3.0f, hit->getDelayUnits());
    ASSERT_NE(nullptr, hit->getUserInfo());
    EXPECT_STREQ("hit", hit->getUserInfo()->valueForKey("sound")->getCString());

    ASSERT_NE(nullptr, cache->animationByName("once"));
    EXPECT_EQ(1u, cache->animationByName("once")->getLoops());
    ASSERT_NE(nullptr, cache->animationByName("still"));
    // A loop count of 0 has to be kept as it is, not raised to 1.
    EXPECT_EQ(0u, cache->animationByName("still")->getLoops());

    // All frames missing: added anyway, with none, and without the count warning.
    KTAnimation* lost = cache->animationByName("lost");
    ASSERT_NE(nullptr, lost);
    // Format one drops an animation like this, so callers who load format two must expect an entry
    // that exists but has no frames.
    EXPECT_EQ(0u, lost->getFrames()->count());
    EXPECT_NE(std::string::npos, log.find("Animation 'lost' refers to frame 'missing.png'"));
    EXPECT_EQ(std::string::npos, log.find("None of the frames"));

    // Played under a fixed step: units 1, 3, 1 of 0.1 s, twice, then the original frame again.
    FrameProbe* sprite = runningNode<FrameProbe>();
    KTSpriteFrame* original = numberedFrame(7);
    sprite->setDisplayFrame(original);
    // Setting the original picture was itself logged, so the log is emptied before the action
    // starts.
    sprite->log.clear();
    sprite->runAction(KTAnimate::create(attack));
    // Two loops of 0.5 s take ten steps of 0.1 s, plus the first frame, which counts as time 0.
    EXPECT_EQ(11, runFrames(sprite, 0.1f));
    // The closing 7 is the original picture, put back when the action stops.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 0, 1, 2, 7}), sprite->log);
    EXPECT_EQ(original, sprite->shown);
}

// Three inputs that must leave the cache unchanged: a dictionary without animations and a file
// that does not exist each log a warning, while an unknown format number is passed over silently.
TEST_F(AnimationCacheTest, ListsWithoutAnimationsOrOfUnknownFormatAddNothing)
{
    ::testing::internal::CaptureStdout();
    cache->addAnimationsWithDictionary(KTDictionary::create(), nullptr);
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find(
                                     "Warning: kite: KTAnimationCache: No animations were found in provided dictionary."));

    KTDictionary* frames = KTDictionary::create();
    KTArray* names = KTArray::create();
    // The frame named here does exist in the sprite frame cache, so the unknown format is the only
    // reason why "walk" is not added.
    names->addObject(KTString::create("walk-0.png"));
    frames->setObject(names, "frames");
    KTDictionary* animations = KTDictionary::create();
    animations->setObject(frames, "walk");
    KTDictionary* properties = KTDictionary::create();
    // The number is given as a string, here one that neither of the two loaded formats uses.
    properties->setObject(KTString::create("3"), "format");
    KTDictionary* list = KTDictionary::create();
    list->setObject(animations, "animations");
    list->setObject(properties, "properties");

    ::testing::internal::CaptureStdout();
    cache->addAnimationsWithDictionary(list, nullptr);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, cache->animationByName("walk"));

    ::testing::internal::CaptureStdout();
    cache->addAnimationsWithFile((kDataDir + "/no-such-list.plist").c_str());
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find("Warning: "));
}

} // namespace
} // namespace test
} // namespace kite
