/*
 * Gives the banner's views their common base: a coloured rectangle that claims touches one at a
 * time and can be covered by a picture from the banner's sprite sheet. showPicture() swaps the
 * picture and adapts the size and opacity, loading the sheet through sheetPicture() on first need.
 * containsTouch() decides whether a touch belongs to the view and is used by the subclasses as
 * well.
 */
#include "framework/services/ad/platform/TouchableView.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "framework/platform/FrameworkWrapper.h"

namespace qvplatform {

bool TouchableView::initWithColorAndPriority(const kite::ktColor4B& color, const kite::KTSize& size, int priority)
{
    if (!initWithColor(color, size.width, size.height)) {
        return false;
    }
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(priority);
    return true;
}

bool TouchableView::showPicture(const std::string& frameName, const kite::KTSize& fallbackSize)
{
    // The old picture goes first, so that swapping, as the remove-ad button does for its spinner,
    // never stacks two.
    if (picture != nullptr) {
        picture->removeFromParentAndCleanup(true);
        picture = nullptr;
    }
    kite::KTSprite* sprite = sheetPicture(frameName);
    if (sprite == nullptr) {
        FrameworkWrapper::logWarning("The picture " + frameName + " is missing; a plain rectangle stands in");
        setContentSize(fallbackSize);
        // An earlier picture may have left the opacity at 0, which would make the plain rectangle
        // invisible.
        setOpacity(255);
        return false;
    }
    sprite->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    addChild(sprite);
    picture = sprite;
    setContentSize(sprite->getContentSize());
    // The picture covers the view: the rectangle beneath stays unseen.
    setOpacity(0);
    return true;
}

kite::KTSprite* TouchableView::sheetPicture(const std::string& frameName)
{
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    if (frames->spriteFrameByName(frameName.c_str()) == nullptr) {
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        const std::string sheet = std::string(kSheet) + ".png";
        // Checked beforehand so that a missing sheet leads to a null result and not to an attempt
        // to load it.
        if (!files->isFileExist(files->fullPathForFilename(sheet.c_str()))) {
            return nullptr;
        }
        qvutil::SpriteSheetParser::loadSpriteSheet(kSheet, 0);
    }
    // Looked up again, since the sheet may have just been loaded and may still lack this frame.
    kite::KTSpriteFrame* frame = frames->spriteFrameByName(frameName.c_str());
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : nullptr;
}

bool TouchableView::containsTouch(kite::KTTouch* touch)
{
    if (!isVisible()) {
        return false;
    }
    // A view can be visible itself inside a hidden border; it must not take touches then, so the
    // whole chain of parents is checked.
    for (kite::KTNode* node = getParent(); node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    // In the view's own space the border's scaling and the view's rotation are already undone, so
    // the comparison is in the units of its content size.
    const kite::KTPoint local = convertTouchToNodeSpace(touch);
    const kite::KTSize& size = getContentSize();
    // The left and bottom edges belong to the view and the right and top ones do not: a 320 wide
    // banner takes x from 0 to just under 320.
    return local.x >= 0.0f && local.y >= 0.0f && local.x < size.width && local.y < size.height;
}

bool TouchableView::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    return containsTouch(touch);
}

}  // namespace qvplatform
