#ifndef ASHVALE_SCENES_TESTS_MAINMENUTESTFRAMES_H
#define ASHVALE_SCENES_TESTS_MAINMENUTESTFRAMES_H

// Solid sprite frames and the two backdrop animations of the main menu, for menus on stage in tests.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace test {

// No other frame below uses either of these two colours, so an untinted, unblended pixel with one
// of these values can only come from the background or the foreground.
constexpr Pixel kSky = {40, 80, 200, 255};
constexpr Pixel kForeground = {200, 60, 20, 255};

// Solid frames of the menu's sheets, one texture per colour, and the two backdrop animations.
class MenuFrames {
public:
    MenuFrames()
    {
        add("artworkBackground", 64, 320, kSky);
        add("artworkForeground", 480, 90, kForeground);
        for (const char* name : {"artworkForest", "artworkGround", "artworkMountains"}) {
            add(name, 480, 60, {30, 120, 40, 255});
        }
        add("artworkClouds", 480, 20, {230, 230, 230, 255});
        add("artworkFog", 200, 60, {180, 180, 180, 255});
        add("artworkWreck", 80, 40, {90, 90, 90, 255});
        // These five tank frames have one colour and so share one texture; only their sizes
        // differ.
        add("artworkTank1", 120, 60, {60, 60, 50, 255});
        add("artworkTank2", 70, 10, {60, 60, 50, 255});
        add("artworkTank3", 60, 26, {60, 60, 50, 255});
        add("artworkTankBack1", 60, 34, {60, 60, 50, 255});
        add("artworkTankBack2", 60, 34, {60, 60, 50, 255});
        add("artworkSmoke1", 48, 48, {120, 120, 120, 255});
        // A transparent gradient leaves the picture as it is under its multiplying blend.
        add("menuGradient", 64, 64, {0, 0, 0, 0});
        add("Logo", 120, 40, {250, 210, 40, 255});
        // The online submenu, its badge and the controller help.
        add("PausedGamesOnline", 30, 24, {200, 20, 20, 255});
        for (const char* name : {"IconContinue", "IconContinuePressed", "IconPlay", "IconPlayPressed", "IconBack",
                                 "IconBackPressed"}) {
            add(name, 24, 24, {255, 255, 255, 255});
        }
        add("Controller2", 200, 120, {50, 50, 50, 255});
        for (const char* name : {"ControllerPartLeftbottomt", "ControllerPartLefttop", "ControllerPartRight"}) {
            add(name, 20, 20, {50, 50, 50, 255});
        }
        add("muzzle", 16, 16, {255, 255, 0, 255});
        add("blast", 32, 32, {255, 128, 0, 255});
        for (const char* base : {"ButtonNewPlay", "ButtonNewBack"}) {
            for (const char* state : {"", "Pressed", "Select"}) {
                // The joined string is a temporary that lives until the call ends, so its
                // character pointer is valid only during add.
                add((std::string(base) + state).c_str(), 200, 40, {120, 90, 50, 255});
            }
        }
        for (const char* name : {"IconSinglePlayer", "IconSinglePlayerPressed", "IconMultiPlayer",
                                 "IconMultiPlayerPressed", "IconSettings", "IconSettingsPressed", "IconInfo",
                                 "IconInfoPressed", "IconMissioninfo", "IconMissioninfoPressed", "IconGamecenter",
                                 "IconGamecenterPressed", "IconAchievements", "IconAchievementsPressed",
                                 "IconLeaderboard", "IconLeaderboardPressed", "IconCloudSave", "IconCloudSavePressed"}) {
            add(name, 24, 24, {255, 255, 255, 255});
        }
        for (const char* name : {"ButtonFacebook", "ButtonFacebookSelected", "ButtonYoutube", "ButtonYoutubeSelected",
                                 "ButtonInstagram", "ButtonInstagramSelected"}) {
            add(name, 36, 36, {20, 20, 120, 255});
        }
        for (const char* name : {"ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select"}) {
            add(name, 48, 40, {100, 100, 100, 255});
        }
        for (const char* part : {"Front", "Edge", "Rear"}) {
            for (const char* state : {"ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select"}) {
                // The part goes after the whole state name, as in ButtonRight1SelectFront, which
                // gives nine frames.
                add((std::string(state) + part).c_str(), 40, 40, {100, 100, 100, 255});
            }
        }
        // The rename popup of a first start.
        for (const char* name : {"IconConfirm", "IconConfirmPressed", "IconCancel", "IconCancelPressed"}) {
            add(name, 28, 28, {255, 255, 255, 255});
        }
        for (const char* name : {"PopupSmall_01", "PopupSmall_04"}) {
            add(name, 260, 20, {200, 200, 200, 255});
        }
        add("PopupSmall_02", 260, 40, {200, 200, 200, 255});
        add("PopupSmall_03", 260, 40, {200, 200, 200, 255});
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        // Both lookups need the muzzle and blast frames added above. Listing one frame twice gives
        // an animation of two entries whose picture never changes.
        animation("Firing-Tank", {cache->spriteFrameByName("muzzle"), cache->spriteFrameByName("muzzle")});
        animation("MainExplosion", {cache->spriteFrameByName("blast"), cache->spriteFrameByName("blast")});
    }

    // The purges act on the shared caches as a whole, so two instances alive at once would lose
    // their frames together. The textures go last, after the caches that hold frames cut from
    // them.
    ~MenuFrames()
    {
        kite::KTAnimationCache::purgeSharedAnimationCache();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        for (auto& entry : textures) {
            entry.second->release();
        }
    }

    // Registers one frame under the given name, building a texture only when the colour is new.
    // Width and height must stay within kSide, since the frame is cut from the texture's corner at
    // 0, 0.
    void add(const char* name, float width, float height, const Pixel& colour)
    {
        // Packs the channels into one number, so kSky becomes 0x2850C8FF. Widening before the
        // shift keeps a red of 128 or more out of the sign bit of an int.
        const uint32_t key = uint32_t(colour.r) << 24 | uint32_t(colour.g) << 16 | uint32_t(colour.b) << 8 | colour.a;
        // Indexing the map inserts a null pointer for an unseen colour, and the reference lets the
        // assignment below store the new texture in the map itself.
        kite::KTTexture2D*& texture = textures[key];
        if (texture == nullptr) {
            texture = new kite::KTTexture2D();
            std::vector<uint8_t> pixels;
            // Four bytes per pixel make 512 * 512 * 4 = 1048576 bytes, reserved once so the loop
            // never reallocates.
            pixels.reserve(kSide * kSide * 4);
            for (int i = 0; i < kSide * kSide; ++i) {
                pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
            }
            texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, kSide, kSide,
                                  kite::KTSize(kSide, kSide));
        }
        kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height));
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, name);
    }

private:
    // Has to cover the largest frame in both directions; the constructor asks for at most 480 in
    // width and 320 in height.
    static constexpr int kSide = 512;

    static void animation(const char* name, std::vector<kite::KTSpriteFrame*> frames)
    {
        kite::KTArray* array = kite::KTArray::create();
        for (kite::KTSpriteFrame* frame : frames) {
            array->addObject(frame);
        }
        kite::KTAnimationCache::sharedAnimationCache()->addAnimation(
            kite::KTAnimation::createWithSpriteFrames(array, 0.05f), name);
    }

    // Keyed by packed colour. Each entry holds the reference gained from new, which the destructor
    // gives back.
    std::map<uint32_t, kite::KTTexture2D*> textures;
};

} // namespace test
} // namespace ashvale

#endif
