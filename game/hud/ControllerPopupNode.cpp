/*
 * Builds the labelled picture of a controller. The node itself is the sprite of the pad; three
 * part frames are laid over it, and nine text labels are placed along its left and right edges.
 * The label factory is static and fits a text into a given width, so other help content can use
 * the same look.
 */
#include "game/hud/ControllerPopupNode.h"

#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/Popup.h"

namespace ashvale {

namespace {

// Font size class of the labels.
const FontSize kLabelSize = 1;

}  // namespace

// The node is deleted by hand when the setup fails; after success it is autoreleased, so a caller
// that wants to keep it must add it to a parent or retain it.
ControllerPopupNode* ControllerPopupNode::create()
{
    auto* node = new ControllerPopupNode();
    if (!node->initPopup()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ControllerPopupNode::initPopup()
{
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    // The frame is looked up first, so that a missing picture ends here before the sprite is
    // initialised with it.
    if (frames->spriteFrameByName("Controller2") == nullptr || !initWithSpriteFrameName("Controller2")) {
        return false;
    }
    for (const char* part : {"ControllerPartLeftbottomt", "ControllerPartLefttop", "ControllerPartRight"}) {
        kite::KTSpriteFrame* frame = frames->spriteFrameByName(part);
        if (frame == nullptr) {
            // Parts added so far are children of this node and go away with it when create()
            // deletes it.
            return false;
        }
        kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrame(frame);
        // With anchor and position both at zero, each part's lower left corner meets that of the
        // picture, so the part frames need no offsets of their own.
        sprite->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        sprite->setPosition(kite::KTPoint(0.0f, 0.0f));
        addChild(sprite);
    }

    const float width = getContentSize().width;
    // Labels of the right column are anchored at their right end, 5.5 points inside the edge, and
    // grow to the left.
    const float right = width - 5.5f;
    auto text = [](const char* key) { return qvutil::Language::getString(key); };
    const struct {
        std::string text;
        kite::KTTextAlignment alignment;
        kite::KTPoint position;
    } labels[] = {
        // Each row's leader line in the part frames runs under it to the part it names; the
        // triggers stand above the shoulder buttons, so their rows come first.
        {text("T_CONTROLLER_MOVE_CAMERA"), kite::kKTTextAlignmentLeft, kite::KTPoint(7.0f, 12.0f)},
        {text("T_CONTROLLER_MOVE_CURSOR"), kite::kKTTextAlignmentLeft, kite::KTPoint(7.0f, 72.0f)},
        {text("T_CONTROLLER_ZOOM"), kite::kKTTextAlignmentLeft, kite::KTPoint(7.0f, 101.0f)},
        {text("T_CONTROLLER_NEXT_BASE"), kite::kKTTextAlignmentLeft, kite::KTPoint(7.0f, 130.5f)},
        {text("T_CONTROLLER_SPECIAL_ABILITY"), kite::kKTTextAlignmentRight, kite::KTPoint(right, 12.0f)},
        {text("T_CONTROLLER_CONFIRM1") + "/" + text("T_CONTROLLER_CONFIRM2"), kite::kKTTextAlignmentRight,
         kite::KTPoint(right, 41.6f)},
        {text("T_CONTROLLER_MENU") + "/" + text("T_CONTROLLER_DESELECT1"), kite::kKTTextAlignmentRight,
         kite::KTPoint(right, 71.2f)},
        {text("T_CONTROLLER_END_TURN"), kite::kKTTextAlignmentRight, kite::KTPoint(right, 100.8f)},
        {text("T_CONTROLLER_NEXT_UNIT"), kite::kKTTextAlignmentRight, kite::KTPoint(right, 130.5f)},
    };
    for (const auto& entry : labels) {
        kite::KTLabelTTF* label = createLabel(entry.text, entry.alignment, kLabelMaxWidth);
        label->setPosition(entry.position);
        addChild(label);
    }
    return true;
}

// Measures the text after creating it and squeezes only its width: a text 190 wide with a limit of
// 95 gets scale 0.5, while its height stays. Texts that fit are not stretched.
kite::KTLabelTTF* ControllerPopupNode::createLabel(const std::string& text, kite::KTTextAlignment alignment,
                                                   float maxWidth)
{
    kite::KTLabelTTF* label =
        kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 float(int(LanguageConfig::getFontSize(kLabelSize))), kite::KTSizeZero, alignment);
    label->setColor(Popup::TEXT_COLOR_DEFAULT);
    const float width = label->getContentSize().width;
    if (width > maxWidth) {
        label->setScaleX(maxWidth / width);
    }
    const float anchorX = alignment == kite::kKTTextAlignmentLeft ? 0.0f
                          : alignment == kite::kKTTextAlignmentCenter ? 0.5f
                                                                       : 1.0f;
    // The vertical 0.5 makes the y of a label's position the middle of its line, which callers
    // rely on when they space rows.
    label->setAnchorPoint(kite::KTPoint(anchorX, 0.5f));
    return label;
}

} // namespace ashvale
