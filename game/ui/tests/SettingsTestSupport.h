/*
 * Each test gets its own temporary data folder, so a profile written by one cannot be read by the
 * next. SetUp points the environment at that folder before the base fixture and the profile
 * singleton start, and TearDown purges the singletons before it deletes the folder. Derived
 * fixtures add further frames with addFrame() and let animations run with advance().
 */
#ifndef ASHVALE_UI_TESTS_SETTINGSTESTSUPPORT_H
#define ASHVALE_UI_TESTS_SETTINGSTESTSUPPORT_H

// A running scene with the frames of the settings widgets and popups on one white texture, the
// profile in a temporary writable folder and the shared popup data filled.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "framework/core/Framework.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/ui/SharedData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace test {

// A derived fixture that overrides SetUp or TearDown has to call these versions, since the
// texture, the profile and the folder live exactly between the two.
class SettingsSceneTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-settings-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        root = mkdtemp(pattern);
        // Has to come before anything that asks for the writable path, above all the profile at
        // the end of SetUp.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        UiSceneTest::SetUp();
        Utility::resetBlockCount();
        texture = new kite::KTTexture2D();
        // 64 x 64 pixels of 4 bytes, 16384 in all, each 255: opaque white.
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 64, kite::KTSize(64, 64));
        addFrame("Slider", 200, 16);
        for (const char* name : {"ButtonOpt", "ButtonOptPressed", "ButtonOptSelect", "IconMusic", "IconMusicPressed",
                                 "IconSounds", "IconSoundsPressed", "IconSpeed", "IconSpeedPressed", "Checkbox",
                                 "CheckboxSelect", "CheckboxChecked", "IconConfirm", "IconConfirmPressed",
                                 "IconCancel", "IconCancelPressed"}) {
            addFrame(name, 28, 28);
        }
        addFrame("DolbyDigitalLogo", 64, 24);
        addFrame("OptionsPlate", 300, 180);
        for (const char* name : {"ButtonLongEdgeSmall", "ButtonLongEdgeSmallSelect", "ButtonLongEdgeSmallPressed"}) {
            addFrame(name, 12, 24);
        }
        for (const char* name : {"ButtonLongBodySmall", "ButtonLongBodySmallSelect", "ButtonLongBodySmallPressed"}) {
            addFrame(name, 16, 24);
        }
        for (const char* name : {"PopupSmall_01", "PopupSmall_04"}) {
            addFrame(name, 260, 20);
        }
        addFrame("PopupSmall_02", 260, 40);
        addFrame("PopupSmall_03", 260, 40);
        for (const char* name : {"ButtonRight1Front", "ButtonRightPressed1Front", "ButtonRight1SelectFront"}) {
            addFrame(name, 24, 40);
        }
        ProductData::fillSharedData();
        profile = PlayerProfile::sharedInstance();
    }

    void TearDown() override
    {
        NotificationManager* layer = NotificationManager::sharedInstance();
        layer->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        // Gives back the reference that new took in SetUp, after the cache with the frames on this
        // texture is gone.
        texture->release();
        Utility::resetBlockCount();
        UiSceneTest::TearDown();
        PlayerProfile::purgeInstance();
        valeshare::SharedData::purgeInstance();
        std::filesystem::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    // The rectangle is there to give the frame its size and may exceed the texture: Slider is 200
    // wide on 64 pixels.
    void addFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    void advance(float seconds)
    {
        // Half a second makes 30 frames. Repeated subtraction leaves a tiny rest, and comparing
        // with 1e-4 instead of 0 keeps it from adding a 31st.
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
        }
    }

    std::string profileFile() const { return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav"; }

    std::string root;
    kite::KTTexture2D* texture = nullptr;
    PlayerProfile* profile = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
