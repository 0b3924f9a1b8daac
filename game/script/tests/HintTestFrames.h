/*
 * Fills the shared sprite frame cache with named frames for as long as one object lives, so that
 * sprites can be created by frame name in a test. The constructor makes the texture and registers
 * the frames through add(), which notes each name; the destructor removes the noted names and
 * releases the texture.
 */
#ifndef ASHVALE_SCRIPT_TESTS_HINTTESTFRAMES_H
#define ASHVALE_SCRIPT_TESTS_HINTTESTFRAMES_H

// The frames of the tutorial finger, its rings and the controller hint, cut from one white
// texture in the sizes of the game's art.

#include <cstdint>
#include <vector>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"

namespace ashvale {
namespace test {

class HintTestFrames {
public:
    static constexpr const char* kPartFrames[] = {"ControllerTutorialPartBottom", "ControllerTutorialPartLeft",
                                                  "ControllerTutorialPartRight", "ControllerTutorialPartTop"};

    HintTestFrames()
    {
        texture = new kite::KTTexture2D();
        // Four bytes for each of the 128 by 128 pixels, 65536 in all.
        std::vector<uint8_t> pixels(128 * 128 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 128, 128,
                              kite::KTSize(128, 128));
        add("Finger", 30, 40);
        add("fingerShadow", 30, 40);
        for (const char* ring : {"ring1", "ring2", "ring3"}) {
            add(ring, 30, 30);
        }
        add("ControllerTutorial2", 120, 80);
        add("ControllerTutorialPartBottom", 60, 20);
        add("ControllerTutorialPartLeft", 20, 60);
        add("ControllerTutorialPartRight", 20, 60);
        add("ControllerTutorialPartTop", 60, 20);
        add("ControllerMagnify", 24, 24);
        add("ControllerButton", 24, 24);
        add("ControllerButtonHighlight", 24, 24);
    }
    ~HintTestFrames()
    {
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* name : names) {
            cache->removeSpriteFrameByName(name);
        }
        texture->release();
    }
    // A copy would release the same texture a second time.
    HintTestFrames(const HintTestFrames&) = delete;
    HintTestFrames& operator=(const HintTestFrames&) = delete;

    // Takes out one frame early, to bring about the case of a missing frame. The name stays in
    // names.
    static void remove(const char* name)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(name);
    }

private:
    void add(const char* name, float width, float height)
    {
        // Keeps the pointer and not a copy of the text, so the name must outlive this object, as a
        // literal does.
        names.push_back(name);
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    kite::KTTexture2D* texture = nullptr;
    std::vector<const char*> names;
};

} // namespace test
} // namespace ashvale

#endif
