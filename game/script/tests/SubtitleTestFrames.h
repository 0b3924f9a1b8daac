/*
 * Registers two frames of known size in the shared sprite frame cache for as long as the object
 * lives, so that tests can create subtitles without the game's art.
 */
#ifndef ASHVALE_SCRIPT_TESTS_SUBTITLETESTFRAMES_H
#define ASHVALE_SCRIPT_TESTS_SUBTITLETESTFRAMES_H

// The subtitle's frames on one blue texture: "PopupComment" 120 x 60 and "Warning" 32 x 32 points,
// as the game's art has them.

#include <cstdint>
#include <vector>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"

namespace ashvale {
namespace test {

class SubtitleTestFrames {
public:
    static constexpr float kCommentWidth = 120.0f;
    static constexpr float kCommentHeight = 60.0f;
    static constexpr float kWarningSize = 32.0f;

    SubtitleTestFrames()
    {
        texture = new kite::KTTexture2D();
        // Four bytes a pixel, 32768 in all. Red and green stay 0; the loop fills in only blue and
        // alpha.
        std::vector<uint8_t> pixels(128 * 64 * 4, 0);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i + 2] = 255;
            pixels[i + 3] = 255;
        }
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 128, 64, kite::KTSize(128, 64));
        // Both frames start at the texture's corner and overlap, which does not matter on a single
        // colour.
        add("PopupComment", kCommentWidth, kCommentHeight);
        add("Warning", kWarningSize, kWarningSize);
    }
    ~SubtitleTestFrames()
    {
        // The cache entries go first, then the reference that new gave the constructor.
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        cache->removeSpriteFrameByName("PopupComment");
        cache->removeSpriteFrameByName("Warning");
        texture->release();
    }
    // A copy would release the same texture a second time.
    SubtitleTestFrames(const SubtitleTestFrames&) = delete;
    SubtitleTestFrames& operator=(const SubtitleTestFrames&) = delete;

private:
    void add(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    kite::KTTexture2D* texture = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
