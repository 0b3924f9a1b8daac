#ifndef ASHVALE_UI_TESTS_POPUPTESTFRAMES_H
#define ASHVALE_UI_TESTS_POPUPTESTFRAMES_H

// The sprite frames a popup is built from, cut from one white texture, and the popup's side
// button frames in the shared data: enough to build and show real popups in tests.

#include <cstdint>
#include <vector>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/ui/SharedData.h"

namespace ashvale {
namespace test {

class PopupTestFrames {
public:
    PopupTestFrames()
    {
        texture = new kite::KTTexture2D();
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 64, kite::KTSize(64, 64));
        // Skin pieces 20 points high keep the margins whole: frame 40, room for content 24.
        for (const char* name : {"PopupSmall_01", "PopupSmall_04"}) {
            addFrame(name, 260, 20);
        }
        addFrame("PopupSmall_02", 260, 40);
        addFrame("PopupSmall_03", 260, 40);
        addFrame("PopupScrollBar", 10, 20);
        addFrame("PopupScroHandle", 10, 20);
        for (const char* name : {"PopupScrollBarTop", "PopupScrollBarBottom", "PopupScrollHandleBottom"}) {
            addFrame(name, 10, 6);
        }
        for (const char* name : {"ButtonRight1Front", "ButtonRightPressed1Front", "ButtonRight1SelectFront"}) {
            addFrame(name, 24, 40);
        }
        for (const char* name : {"IconConfirm", "IconConfirmPressed", "IconCancel", "IconCancelPressed"}) {
            addFrame(name, 28, 28);
        }
        valeshare::PopupData data;
        data.leftNormalFrame = data.rightNormalFrame = "ButtonRight1Front";
        data.leftPressedFrame = data.rightPressedFrame = "ButtonRightPressed1Front";
        data.leftSelectedFrame = data.rightSelectedFrame = "ButtonRight1SelectFront";
        data.flipRight = true;
        valeshare::SharedData::sharedInstance()->setPopupData(data);
    }
    ~PopupTestFrames()
    {
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
    }
    PopupTestFrames(const PopupTestFrames&) = delete;
    PopupTestFrames& operator=(const PopupTestFrames&) = delete;

    // One more frame on the same texture.
    void addFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

private:
    kite::KTTexture2D* texture = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
