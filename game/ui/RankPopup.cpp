/*
 * Builds a small popup card from the player profile: the experience gives a rank, the rank gives
 * language keys, and the labels and the insignia are stacked into one content node that the base
 * popup wraps. create hands over to initRankPopup, which reads the profile while the card is
 * built, so the card shows the state at opening and does not follow later changes. progressText
 * works from the experience passed in, so it can be called without a popup.
 */
#include "game/ui/RankPopup.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/RankSprite.h"

namespace ashvale {

namespace {

// Without the popup's sheet.
constexpr float kContentWidth = 208.0f;
constexpr float kInsigniaWidth = 150.0f;
constexpr float kGap = 8.0f;

// Lines wrap inside the card's paper.
float columnWidth()
{
    const float width = Popup::contentWidthFor(Popup::POPUP_SIZE_SMALL);
    return width > 0.0f ? width : kContentWidth;
}

// A height of 0 fixes the width alone: long text wraps, and the label's own height then tells
// initRankPopup how much room it took. The result may be null, which the caller checks.
kite::KTLabelTTF* line(const std::string& text, float size)
{
    kite::KTLabelTTF* label =
        kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT), size,
                                 kite::KTSize(columnWidth(), 0.0f), kite::kKTTextAlignmentCenter);
    if (label != nullptr) {
        label->setColor(Popup::TEXT_COLOR_DEFAULT);
    }
    return label;
}

} // namespace

RankPopup* RankPopup::create()
{
    RankPopup* popup = new RankPopup();
    if (!popup->initRankPopup()) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

std::string RankPopup::progressText(int xp)
{
    const int rank = Utility::getRank(xp);
    const std::string gathered = NumberLabel::groupedText(xp);
    // The highest rank has no next one: its threshold leads back to itself.
    if (Utility::getRank(Utility::getXpForRank(rank + 1)) == rank) {
        return qvutil::Language::getStringWithParams("T_RANK_POPUP_TOP", "XP", gathered.c_str(), nullptr);
    }
    // With 850 gathered and a next threshold of 1000, 150 are missing. The strings stay in locals
    // because the parameter list takes bare char pointers, which must live through the call;
    // nullptr ends that list.
    const std::string missing = NumberLabel::groupedText(Utility::getXpForRank(rank + 1) - xp);
    const std::string next = qvutil::Language::getString("T_RANK_" + std::to_string(rank + 1));
    return qvutil::Language::getStringWithParams("T_RANK_POPUP_NEXT", "XP", gathered.c_str(), "MISSING",
                                                 missing.c_str(), "RANK", next.c_str(), nullptr);
}

bool RankPopup::initRankPopup()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const int xp = profile->getXp();
    kite::KTNode* content = kite::KTNode::create();
    RankSprite* insignia = RankSprite::createWithProfileData();
    kite::KTLabelTTF* name = line(profile->getName(), 26.0f);
    kite::KTLabelTTF* rank = line(qvutil::Language::getString("T_RANK_" + std::to_string(Utility::getRank(xp))), 22.0f);
    kite::KTLabelTTF* progress = line(progressText(xp), 18.0f);
    if (name == nullptr || rank == nullptr || progress == nullptr) {
        return false;
    }
    // Laid out from the bottom up; the insignia is left out when its sheet is not loaded.
    float y = 0.0f;
    for (kite::KTNode* node : {static_cast<kite::KTNode*>(progress), static_cast<kite::KTNode*>(rank),
                               static_cast<kite::KTNode*>(name), static_cast<kite::KTNode*>(insignia)}) {
        if (node == nullptr) {
            continue;
        }
        // Scaled before its height is read below, so the stack counts the drawn height; an
        // insignia 600 wide gets the scale 0.25.
        if (node == insignia && insignia->getContentSize().width > 0.0f) {
            insignia->setScale(kInsigniaWidth / insignia->getContentSize().width);
        }
        node->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        node->setPosition(kite::KTPoint(columnWidth() / 2.0f, y));
        content->addChild(node);
        y += node->getContentSize().height * node->getScaleY() + kGap;
    }
    // The loop adds a gap after the top node too, so one is taken off: node heights of 40, 20 and
    // 30 give y = 114 and a content height of 106.
    content->setContentSize(kite::KTSize(columnWidth(), y - kGap));
    if (!initPopup(content, POPUP_SIZE_SMALL)) {
        return false;
    }
    // Its one button has the focus: Enter closes the card as the back key does.
    getControlHandler()->setSelection(addOkButton(nullptr, nullptr));
    return true;
}

} // namespace ashvale
