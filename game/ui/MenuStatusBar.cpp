/*
 * Assembles a player bar from plate pieces, a gold icon, a name and an atlas number, and fits its
 * width to the texts. init() makes and adds the pieces, then fills them from the profile. Later
 * calls of updateWithData() set the texts first, measure them and place the pieces again, so the
 * layout depends on the current texts alone.
 */
#include "game/ui/MenuStatusBar.h"

#include <algorithm>

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "game/map/HexMap.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/RankSprite.h"

namespace ashvale {

namespace {

// Cell size in the number map at factor 1.
constexpr unsigned kGlyphWidth = 6;
constexpr unsigned kGlyphHeight = 9;

// Cut to a whole number and never below 1, since it multiplies the cells and divides the scale.
float numberFactor()
{
    return std::max(1.0f, static_cast<float>(static_cast<int>(FONT_SIZE_FACTOR_NUMBER)));
}

} // namespace

// The bar comes back autoreleased, so a caller that keeps it must retain it or add it to a parent;
// null means init() failed.
MenuStatusBar* MenuStatusBar::create()
{
    MenuStatusBar* bar = new MenuStatusBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool MenuStatusBar::init()
{
    if (!kite::KTNode::init()) {
        return false;
    }
    middle = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigMiddleNeutral");
    leftEdge = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigEdgeNeutral");
    rightEdge = kite::KTSprite::createWithSpriteFrameName("PlayerInfoBigEdgeNeutral");
    goldIcon = kite::KTSprite::createWithSpriteFrameName("GoldIcon");
    const float factor = numberFactor();
    goldLabel = kite::KTLabelAtlas::create("0", "gfx/numbers.PNG", unsigned(kGlyphWidth * factor),
                                           unsigned(kGlyphHeight * factor), '0');
    // Tested before the first use, as the lines below and updateWithData() use these pieces
    // without asking again.
    if (middle == nullptr || leftEdge == nullptr || rightEdge == nullptr || goldIcon == nullptr ||
        goldLabel == nullptr) {
        qvutil::logError("MenuStatusBar: missing frames or the character map gfx/numbers.PNG");
        return false;
    }
    middle->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    addChild(middle);
    leftEdge->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    addChild(leftEdge);
    rightEdge->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    rightEdge->setFlipX(true);
    addChild(rightEdge);
    goldIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldIcon->setScale(0.5f);
    addChild(goldIcon);
    nameLabel = kite::KTLabelTTF::create(qvutil::Language::getString("T_PLAYERNAME_DEFAULT").c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                         static_cast<float>(LanguageConfig::getFontSize(7)));
    nameLabel->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    addChild(nameLabel);
    goldLabel->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    // Undoes the enlarged cells: at factor 2 they are 12 x 18 and show at half scale as 6 x 9.
    goldLabel->setScale(1.0f / factor);
    addChild(goldLabel);
    updateFromProfile();
    return true;
}

void MenuStatusBar::updateFromProfile()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    updateWithData(profile->getName(), profile->getGold());
}

// The content size ignores the label's scale, so the drawn width needs both.
float MenuStatusBar::goldLabelWidth() const
{
    return goldLabel->getContentSize().width * goldLabel->getScaleX();
}

void MenuStatusBar::updateWithData(const std::string& name, int gold)
{
    nameLabel->setString(name.c_str());
    // atlasText() turns the separator into the map's own character and a negative amount into 0.
    goldLabel->setString(NumberLabel::atlasText(gold, "gfx/numbers.PNG").c_str());
    goldLabel->setScale(1.0f / numberFactor());

    const float iconWidth = goldIcon->getContentSize().width * goldIcon->getScale();
    const kite::KTSize edge = leftEdge->getContentSize();
    const float edges = edge.width + rightEdge->getContentSize().width;
    // With an icon of 10, gold of 30, a name of 60 and edges of 10 each, the width is 10 + 30 + 60
    // + 20 + 150 = 270.
    const float width = iconWidth + goldLabelWidth() + nameLabel->getContentSize().width + edges + kSpacing;
    setContentSize(kite::KTSize(width, edge.height));

    // In that example the inset is 4: the name starts at 4, the icon ends at 266 and the gold ends
    // at 253.
    const float inset = edge.width * 0.4f;
    const float y = edge.height * 0.4f;
    nameLabel->setPosition(kite::KTPoint(inset, y));
    goldIcon->setPosition(kite::KTPoint(width - inset, y));
    goldLabel->setPosition(kite::KTPoint(width - inset - (iconWidth + 3.0f), y));
    leftEdge->setPosition(kite::KTPoint(0.0f, 0.0f));
    rightEdge->setPosition(kite::KTPoint(width, 0.0f));
    middle->setPosition(kite::KTPoint(width / 2.0f, 0.0f));
    // The middle fills what the edges leave, 250 of the 270.
    middle->setScaleX((width - edges) / middle->getContentSize().width);

    // The old insignia goes before a new one is made, so repeated updates don't pile them up;
    // without a new one the pointer stays null.
    if (rankSprite != nullptr) {
        rankSprite->removeFromParentAndCleanup(true);
        rankSprite = nullptr;
    }
    rankSprite = RankSprite::createWithProfileData();
    if (rankSprite != nullptr) {
        rankSprite->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        rankSprite->setPosition(kite::KTPoint(width / 2.0f, 0.0f));
        rankSprite->setScale(0.4f);
        addChild(rankSprite);
    }
}

} // namespace ashvale
