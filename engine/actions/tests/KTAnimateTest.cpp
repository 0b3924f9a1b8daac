/*
 * Checks how the delays of an animation's frames turn into the moments at which a sprite changes
 * its picture. animationWithUnits() builds numbered frames, KTAnimate turns their units into split
 * times, given as fractions of one loop, and FrameProbe notes the number of each picture it is
 * shown. Some tests run the action through the manager in fixed frames; others step it by hand to
 * land past several split times at once. The last tests look at what reversed and copied
 * animations share with their source.
 */
#include "engine/actions/KTAnimate.h"

#include <cfloat>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/actions/tests/FrameProbe.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"

namespace kite {
namespace test {
namespace {

using AnimateTest = ActionTest;

// An animation whose frames are numbered 0, 1, ... and last the given delay units.
KTAnimation* animationWithUnits(const std::vector<float>& units, float delayPerUnit, unsigned int loops)
{
    KTArray* frames = KTArray::create();
    for (size_t i = 0; i < units.size(); ++i) {
        auto* frame = new KTAnimationFrame();
        frame->initWithSpriteFrame(numberedFrame(static_cast<int>(i)), units[i], nullptr);
        frames->addObject(frame);
        // The array holds its own reference after addObject(), so the one from new is given up
        // here.
        frame->release();
    }
    return KTAnimation::create(frames, delayPerUnit, loops);
}

TEST_F(AnimateTest, AnimationsFromSpriteFramesCountOneUnitAFrame)
{
    KTAnimation* animation = KTAnimation::createWithSpriteFrames(numberedFrames({0, 1, 2}), 0.1f);
    EXPECT_FLOAT_EQ(3.0f, animation->getTotalDelayUnits());
    // Duration is total units times delay per unit: 3 * 0.1 = 0.3 s.
    EXPECT_FLOAT_EQ(0.3f, animation->getDuration());
    EXPECT_EQ(1u, animation->getLoops());
    EXPECT_FALSE(animation->getRestoreOriginalFrame());

    animation->addSpriteFrame(numberedFrame(3));
    EXPECT_FLOAT_EQ(4.0f, animation->getTotalDelayUnits());
    ASSERT_EQ(4u, animation->getFrames()->count());

    KTAnimation* empty = KTAnimation::create();
    EXPECT_EQ(1u, empty->getLoops());
    EXPECT_EQ(0u, empty->getFrames()->count());
    // A null list is accepted and gives an animation without frames, which lasts 0 s.
    EXPECT_FLOAT_EQ(0.0f, KTAnimation::createWithSpriteFrames(nullptr, 0.5f)->getDuration());
}

TEST_F(AnimateTest, SplitTimesFollowTheDelayUnits)
{
    // A split time is the sum of the units before a frame divided by the total. Units 1, 3, 1 give
    // 0, 1/5 and 4/5, whatever the delay per unit. With a total of 0 units all frames start at 0.
    const struct {
        std::vector<float> units;
        float delayPerUnit;
        std::vector<float> splits;
    } cases[] = {
        {{1, 1, 1}, 0.1f, {0.0f, 1.0f / 3, 2.0f / 3}},
        {{1, 3, 1}, 0.2f, {0.0f, 0.2f, 0.8f}},
        // A loop of no length puts the frames where their units place them instead of dividing by 0.
        {{1, 3}, 0.0f, {0.0f, 0.25f}},
        {{0, 0}, 0.5f, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        KTAnimate* animate = KTAnimate::create(animationWithUnits(c.units, c.delayPerUnit, 1));
        ASSERT_EQ(c.splits.size(), animate->getSplitTimes().size());
        for (size_t i = 0; i < c.splits.size(); ++i) {
            EXPECT_NEAR(c.splits[i], animate->getSplitTimes()[i], 1e-6f) << "frame " << i;
        }
    }
}

TEST_F(AnimateTest, FramesChangeAtTheirSplitTimesFrameByFrame)
{
    FrameProbe* sprite = runningNode<FrameProbe>();
    // Units 1, 3, 1 of 0.1 s: frames start at 0, 0.1 and 0.4 s of a 0.5 s loop.
    sprite->runAction(KTAnimate::create(animationWithUnits({1, 3, 1}, 0.1f, 1)));
    std::vector<std::vector<int>> shownAfterFrame;
    for (int frame = 0; frame < 7; ++frame) {
        step(0.1f);
        // Keeps a copy of the whole log after each frame, so a picture shown too early, too late
        // or twice is noticed and not just a wrong final order.
        shownAfterFrame.push_back(sprite->log);
    }
    // The first frame counts as time 0, so the row at index n stands for n * 0.1 s: picture 1
    // appears at index 1 and picture 2 at index 4. The loop ends at index 5, and the last frame
    // must change nothing.
    const std::vector<std::vector<int>> expected = {
        {0}, {0, 1}, {0, 1}, {0, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2},
    };
    EXPECT_EQ(expected, shownAfterFrame);
    EXPECT_EQ(0u, sprite->numberOfRunningActions());
}

// Pictures change at 0, 0.25, 0.5 and 0.75 s. A single step of 0.8 s passes three of these, and
// none may be skipped: a sprite that reacts to pictures would otherwise miss some on a slow frame.
TEST_F(AnimateTest, AStepPastSeveralSplitTimesShowsEachFrameInOrder)
{
    FrameProbe* sprite = FrameProbe::create();
    KTAnimate* animate = KTAnimate::create(animationWithUnits({1, 1, 1, 1}, 0.25f, 1));
    startByHand(animate, sprite);
    EXPECT_EQ(std::vector<int>({0}), sprite->log);
    animate->step(0.8f);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), sprite->log);
}

TEST_F(AnimateTest, LoopsPlayTheFramesAgain)
{
    FrameProbe* sprite = runningNode<FrameProbe>();
    KTAnimate* animate = KTAnimate::create(animationWithUnits({1, 3, 1}, 0.1f, 2));
    // Two loops of 5 * 0.1 s each.
    EXPECT_FLOAT_EQ(1.0f, animate->getDuration());
    sprite->runAction(animate);
    // Twelve frames cover 0 to 1.1 s, one more than the two loops need, so a third pass would show
    // up in the log.
    for (int frame = 0; frame < 12; ++frame) {
        step(0.1f);
    }
    EXPECT_EQ(std::vector<int>({0, 1, 2, 0, 1, 2}), sprite->log);

    // No loops at all: the action lasts the smallest duration and shows every frame at its end.
    KTAnimate* none = KTAnimate::create(animationWithUnits({1, 1}, 0.1f, 0));
    EXPECT_FLOAT_EQ(FLT_EPSILON, none->getDuration());
}

TEST_F(AnimateTest, StoppingRestoresTheOriginalFrameOnlyWhenAsked)
{
    for (bool restore : {true, false}) {
        FrameProbe* sprite = FrameProbe::create();
        KTSpriteFrame* original = numberedFrame(9);
        // The original picture has to be in place before the action starts, since that is the one
        // to come back to.
        sprite->setDisplayFrame(original);
        KTAnimation* animation = animationWithUnits({1, 1, 1}, 0.1f, 1);
        animation->setRestoreOriginalFrame(restore);
        KTAnimate* animate = KTAnimate::create(animation);
        startByHand(animate, sprite);
        // At 0.15 s the second picture is showing, in the middle of the animation. Without
        // restoring, that picture, index 1, must stay after stop().
        animate->step(0.15f);
        animate->stop();
        EXPECT_EQ(restore ? original : static_cast<KTSpriteFrame*>(
                                           static_cast<KTAnimationFrame*>(animation->getFrames()->objectAtIndex(1))
                                               ->getSpriteFrame()),
                  sprite->shown)
            << "restore " << restore;
    }
}

// Units 1, 2 become 2, 1, with each picture and user info moving along with its own delay. Loops,
// delay per unit and the restore flag carry over unchanged.
TEST_F(AnimateTest, ReverseCopiesTheFramesBackwardsWithTheirUserInfo)
{
    KTAnimation* animation = animationWithUnits({1, 2}, 0.1f, 3);
    animation->setRestoreOriginalFrame(true);
    KTDictionary* info = KTDictionary::create();
    info->setObject(KTString::create("boom"), "sound");
    static_cast<KTAnimationFrame*>(animation->getFrames()->objectAtIndex(0))->setUserInfo(info);

    auto* reversed = static_cast<KTAnimate*>(KTAnimate::create(animation)->reverse());
    KTAnimation* backwards = reversed->getAnimation();
    EXPECT_EQ(3u, backwards->getLoops());
    EXPECT_TRUE(backwards->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(0.1f, backwards->getDelayPerUnit());
    ASSERT_EQ(2u, backwards->getFrames()->count());
    auto* first = static_cast<KTAnimationFrame*>(backwards->getFrames()->objectAtIndex(0));
    auto* last = static_cast<KTAnimationFrame*>(backwards->getFrames()->objectAtIndex(1));
    EXPECT_FLOAT_EQ(2.0f, first->getDelayUnits());
    // The picture's number is stored as the x origin of its rect, so 1 here means the former
    // second frame now comes first.
    EXPECT_EQ(1, static_cast<int>(first->getSpriteFrame()->getRect().origin.x));
    ASSERT_NE(nullptr, last->getUserInfo());
    // The user info is a dictionary of its own with the same content, so changing it on the
    // reversed animation leaves the source's alone.
    EXPECT_NE(info, last->getUserInfo());
    EXPECT_STREQ("boom", last->getUserInfo()->valueForKey("sound")->getCString());
    EXPECT_EQ(nullptr, first->getUserInfo());
    // The split times are worked out anew for the reversed units: 2 of 3 units pass before the
    // second frame.
    EXPECT_NEAR(2.0f / 3, reversed->getSplitTimes()[1], 1e-6f);
}

TEST_F(AnimateTest, CopiesShareTheFramesButNotTheAnimation)
{
    KTAnimation* animation = animationWithUnits({1, 1}, 0.2f, 2);
    animation->setRestoreOriginalFrame(true);
    KTAnimate* animate = KTAnimate::create(animation);
    auto* copy = static_cast<KTAnimate*>(animate->copy());
    EXPECT_NE(animation, copy->getAnimation());
    // The frame objects are the same ones in both animations, so a change to a frame shows in the
    // source and in the copy. Loops and the restore flag belong to the animation and are copied.
    EXPECT_EQ(animation->getFrames()->objectAtIndex(0), copy->getAnimation()->getFrames()->objectAtIndex(0));
    EXPECT_TRUE(copy->getAnimation()->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(animate->getDuration(), copy->getDuration());
    copy->release();

    auto* frame = static_cast<KTAnimationFrame*>(animation->getFrames()->objectAtIndex(0));
    // Copying a single frame goes deeper than copying the animation: the sprite frame is
    // duplicated too, with an equal rect.
    auto* frameCopy = static_cast<KTAnimationFrame*>(frame->copy());
    EXPECT_NE(frame->getSpriteFrame(), frameCopy->getSpriteFrame());
    EXPECT_TRUE(frame->getSpriteFrame()->getRect().equals(frameCopy->getSpriteFrame()->getRect()));
    EXPECT_EQ(nullptr, frameCopy->getUserInfo());
    frameCopy->release();
}

} // namespace
} // namespace test
} // namespace kite
