/*
 * Lays out a player bar of fixed width once and afterwards changes only its name and gold. init()
 * places the plate, the texts and the icon, and ends with the profile's values. The name is
 * anchored at its left end and the gold at its right, so both grow towards the middle and an
 * update needs no new layout.
 */
#include "game/ui/MenuStatusBarTop.h"

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/NumberLabel.h"

namespace ashvale {

// Answers an autoreleased bar, or null when init() fails; the caller must retain it or add it to a
// parent to keep it.
MenuStatusBarTop* MenuStatusBarTop::create()
{
    MenuStatusBarTop* bar = new MenuStatusBarTop();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool MenuStatusBarTop::init()
{
    if (!kite::KTNode::init()) {
        return false;
    }
    leftEdge = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigEdgeNeutral");
    rightEdge = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigEdgeNeutral");
    middle = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigMiddleNeutral");
    goldIcon = kite::KTSprite::createWithSpriteFrameName("GoldIcon");
    // The sizes of these pieces are read below, so a missing one ends the setup before a child is
    // added.
    if (leftEdge == nullptr || rightEdge == nullptr || middle == nullptr || goldIcon == nullptr) {
        return false;
    }
    const kite::KTSize edge = leftEdge->getContentSize();
    const float height = edge.height;

    leftEdge->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    leftEdge->setPosition(kite::KTPoint(0.0f, 0.0f));
    // The three plate pieces are all flipped vertically, so their upper and lower sides swap
    // together.
    leftEdge->setFlipY(true);
    addChild(leftEdge, 1);
    setContentSize(kite::KTSize(kWidth, height));

    rightEdge->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    rightEdge->setPosition(kite::KTPoint(kWidth, 0.0f));
    rightEdge->setFlipX(true);
    rightEdge->setFlipY(true);
    addChild(rightEdge, 1);

    middle->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    middle->setPosition(kite::KTPoint(kWidth / 2.0f, 0.0f));
    middle->setFlipY(true);
    // Stretched over the gap between the edges: with edges of 20 and a middle of 10 the scale is
    // (380 - 40) / 10 = 34.
    middle->setScaleX((kWidth - edge.width - rightEdge->getContentSize().width) / middle->getContentSize().width);
    // Order 0 puts the middle below the edges at 1 and the texts and icon at 2.
    addChild(middle, 0);

    const float inset = edge.width * 0.4f;
    nameLabel = kite::KTLabelTTF::create(qvutil::Language::getString("T_PLAYERNAME_DEFAULT").c_str(), LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
                                         static_cast<float>(LanguageConfig::getFontSize(7)));
    nameLabel->setAnchorPoint(kite::KTPoint(0.0f, 0.55f));
    nameLabel->setPosition(kite::KTPoint(inset, height * 0.5f));
    addChild(nameLabel, 2);

    goldIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldIcon->setPosition(kite::KTPoint(kWidth - inset, height * 0.5f));
    goldIcon->setScale(0.65f);
    addChild(goldIcon, 2);

    goldLabel = NumberLabel::create("gfx/numbers.PNG", "");
    // The gold number is optional: without it the bar still comes up, and updateWithData() makes
    // the same test.
    if (goldLabel != nullptr) {
        goldLabel->setAnchorPoint(kite::KTPoint(1.0f, 0.55f));
        // Reads the icon's scale, so that must be set before. With an inset of 8 and an icon 20
        // wide, the number ends at 380 - 8 - 13 - 5 = 354.
        goldLabel->setPosition(kite::KTPoint(
            kWidth - inset - goldIcon->getContentSize().width * goldIcon->getScale() - 5.0f, height * 0.5f));
        goldLabel->setValue(0);
        addChild(goldLabel, 2);
    }
    updateFromProfile();
    return true;
}

void MenuStatusBarTop::updateFromProfile()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    updateWithData(profile->getName(), profile->getGold());
}

void MenuStatusBarTop::updateWithData(const std::string& name, int gold)
{
    nameLabel->setString(name.c_str());
    if (goldLabel != nullptr) {
        goldLabel->setValue(gold);
    }
}

} // namespace ashvale
