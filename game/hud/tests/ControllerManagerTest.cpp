/*
 * Checks the events ControllerManager sends as pads come and go, and the requests to keep the
 * screen on that go with them. Events are compared as "event:argument" strings, and take hands
 * over what has gathered since the last call, so each expectation covers just the steps before it.
 */
#include "game/core/ControllerManager.h"

#include <gtest/gtest.h>

#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

using Strings = std::vector<std::string>;

class ControllerManagerTest : public test::ControllerSceneTest {
protected:
    test::ControllerEventLog log;
};

TEST_F(ControllerManagerTest, APadSends98Then100KeepsTheScreenAwakeAndReportsItsKeys)
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    EXPECT_FALSE(manager->connected);
    auto& pad = plugPad();
    step();
    EXPECT_EQ((Strings{"98:0", "100:0"}), log.take());
    EXPECT_TRUE(manager->connected);
    EXPECT_EQ(0, manager->playerIndex);
    EXPECT_EQ((Strings{"screenOn"}), services.take());

    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // Each tap gives a 102 and then a 103 with the same key number: 6 for A, 3 for left.
    EXPECT_EQ((Strings{"102:6", "103:6", "102:3", "103:3"}), log.take());

    pad.unplug();
    step();
    EXPECT_EQ((Strings{"99:0", "101:0"}), log.take());
    EXPECT_FALSE(manager->connected);
    EXPECT_EQ((Strings{"screenOff"}), services.take());
}

TEST_F(ControllerManagerTest, APadPairedBeforeCreationIsConnectedWithoutAnEvent)
{
    // The fixture's manager goes first, so that the pad is connected while no manager exists to
    // report it.
    ControllerManager::sharedInstance()->dispose();
    plugPad();
    step();
    ControllerManager::createControllerManager();
    ControllerManager* manager = ControllerManager::sharedInstance();
    EXPECT_TRUE(manager->connected);
    EXPECT_EQ(0, manager->playerIndex) << "the stick reads the paired pad";
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ControllerManagerTest, UnpluggingOneOfTwoPadsKeepsTheGameConnected)
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    auto& first = plugPad();
    step();
    auto& second = plugPad();
    step();
    // The second pad sends its own 98 and 100, but the screen is asked to stay on just once.
    EXPECT_EQ((Strings{"98:0", "100:0", "98:0", "100:0"}), log.take());
    EXPECT_EQ((Strings{"screenOn"}), services.take());

    first.unplug();
    step();
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(manager->connected);
    EXPECT_TRUE(services.take().empty()) << "the other pad still keeps the screen awake";

    second.unplug();
    step();
    // The disconnect events come with the last pad, not with the first.
    EXPECT_EQ((Strings{"99:0", "101:0"}), log.take());
    EXPECT_FALSE(manager->connected);
    EXPECT_EQ((Strings{"screenOff"}), services.take());
}

} // namespace
} // namespace ashvale
