/*
 * Builds one side of a cloud popup and swaps what its frame shows. init stacks the action button,
 * the background and the title from the bottom up and fixes the size that later placement reads.
 * The show methods build a node and pass it to replaceContentNodeStart, which turns the current
 * content into the outgoing node, so at most one node is leaving while another is shown. Both are
 * plain pointers; the child list holds the nodes. Static helpers fill and place a pair of boxes
 * for a popup.
 */
#include "game/cloud/CloudsyncInformationBox.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTSprite.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Spinner.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/ui/StretchBox.h"

#include <algorithm>
#include <ctime>

namespace ashvale {

namespace {

const kite::ktColor3B kTitleColor = {80, 70, 40};
const kite::ktColor3B kTextColor = {242, 233, 195};
const kite::ktColor3B kDisabledColor = {50, 50, 50};
const kite::ktColor3B kEnabledFrameColor = {255, 255, 255};
// Tag under which setButtonColors looks for the button's frame picture; without a
// SpriteFrameComponent there, only the label is tinted.
const int kFrameComponentTag = 99;

kite::KTLabelTTF* createLabel(const std::string& text, int sizeClass, const kite::ktColor3B& color)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(sizeClass)));
    label->setColor(color);
    return label;
}

} // namespace

// The box is returned autoreleased, so the caller has to add it to a parent to keep it. A null
// button or a missing background frame gives null.
CloudsyncInformationBox* CloudsyncInformationBox::create(MenuButtonSpriteWithLabel* button, std::string title)
{
    auto* box = new CloudsyncInformationBox();
    if (!box->init(button, title)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

CloudsyncInformationBox::~CloudsyncInformationBox()
{
    // A running shrink would call back into this box.
    if (content != nullptr) {
        content->stopAllActions();
    }
    if (outgoing != nullptr) {
        outgoing->stopAllActions();
    }
}

bool CloudsyncInformationBox::init(MenuButtonSpriteWithLabel* sideButton, std::string title)
{
    if (!KTNodeRGBA::init() || sideButton == nullptr) {
        return false;
    }
    // size starts as the button's and grows with each part. createBackground reads its width, so
    // it must be set before that call. A button 200 by 50, a background 110 high and a title 25
    // high give 200 by 195: 50 + 115 + 30.
    size = sideButton->getContentSize();
    addChild(sideButton);

    background = createBackground();
    if (background == nullptr) {
        kite::KTLog("CloudsyncInformationBox: the frame \"cloudsaveBackground\" is missing");
        return false;
    }
    addChild(background);
    size.height += background->getContentSize().height + 5.0f;

    kite::KTLabelTTF* titleLabel = createLabel(title, 22, kTitleColor);
    addChild(titleLabel);
    const float titleHeight = titleLabel->getContentSize().height;
    size.height += titleHeight + 5.0f;

    const float buttonHeight = sideButton->getContentSize().height;
    titleLabel->setPosition(kite::KTPoint(size.width / 2.0f, size.height - titleHeight / 2.0f));
    // The background is placed by its lower left corner, and replaceContentNodeStart relies on
    // that to find its middle.
    background->setPosition(
        kite::KTPoint(size.width / 2.0f - background->getContentSize().width / 2.0f, buttonHeight + 5.0f));
    sideButton->setPosition(kite::KTPoint(size.width / 2.0f, buttonHeight / 2.0f));

    setContentSize(size);
    button = sideButton;
    return true;
}

ostrevia::StretchBox* CloudsyncInformationBox::createBackground()
{
    kite::KTSpriteFrame* frame =
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("cloudsaveBackground");
    // Centred by init, the frame stays 8 points inside the button's width on either side.
    ostrevia::StretchBox* box =
        ostrevia::StretchBox::createWithSpriteFrame(frame, kite::KTSize(size.width - 16.0f, 110.0f));
    if (box != nullptr) {
        box->setOpacity(76);
    }
    return box;
}

std::string CloudsyncInformationBox::formatPlaytime(int32_t seconds)
{
    // Whole minutes are counted first and the hours' share is taken off; spare seconds are
    // dropped. 35999 gives 9 hours and 599 - 540 = 59 minutes, "09:59"; from 36000 the hours have
    // two digits of their own and get no zero.
    const int32_t hours = seconds / 3600;
    const int32_t minutes = seconds / 60 - hours * 60;
    return std::string(seconds < 36000 ? "0" : "") + std::to_string(hours) + ":" + (minutes < 10 ? "0" : "") +
           std::to_string(minutes);
}

std::string CloudsyncInformationBox::formatDate(int64_t timestamp)
{
    const std::time_t time = static_cast<std::time_t>(timestamp);
    std::tm local = {};
    // Fails when the year does not fit std::tm; the text is then empty rather than made from an
    // unfilled structure.
    if (localtime_r(&time, &local) == nullptr) {
        return std::string();
    }
    char buffer[16];
    const size_t length = std::strftime(buffer, sizeof(buffer), "%R", &local);
    const qvutil::Framework::TimePoint point{std::chrono::seconds(timestamp)};
    return qvutil::Framework::formatTimestampToLocalizedDate(point) + " " + std::string(buffer, length);
}

void CloudsyncInformationBox::showInformation(SnapshotMetaData meta)
{
    kite::KTLabelTTF* timeLabel = createLabel(formatPlaytime(static_cast<int32_t>(meta.playtime)), 22, kTextColor);
    kite::KTLabelTTF* dateLabel = createLabel(formatDate(meta.timestamp), 22, kTextColor);
    kite::KTLabelTTF* goldLabel = createLabel(NumberLabel::groupedText(meta.gold), 22, kTextColor);
    kite::KTLabelTTF* deviceLabel = createLabel(meta.deviceName, 22, kTextColor);
    kite::KTLabelTTF* rankLabel = createLabel(meta.displayedRankText(), 22, kTextColor);

    kite::KTSprite* dateIcon = kite::KTSprite::createWithSpriteFrameName("cloudsaveIconDate");
    kite::KTSprite* timeIcon = kite::KTSprite::createWithSpriteFrameName("cloudsaveIconTime");
    kite::KTSprite* goldIcon = kite::KTSprite::createWithSpriteFrameName("cloudsaveIconGold");
    kite::KTSprite* deviceIcon = kite::KTSprite::createWithSpriteFrameName("cloudsaveIconDevice");
    kite::KTSprite* rankIcon = kite::KTSprite::createWithSpriteFrameName("cloudsaveIconRank");
    // Without the icons the method ends before the swap, so the former content and state stay.
    if (dateIcon == nullptr || timeIcon == nullptr || goldIcon == nullptr || deviceIcon == nullptr ||
        rankIcon == nullptr) {
        kite::KTLog("CloudsyncInformationBox: the save information icons are missing");
        return;
    }

    // The rows keep within the grey box: labels wider than the room beside the icons (a long
    // device name, a wider font) shrink alike, and rows taller together than the box (the icons
    // stand higher than a line of text) shrink with their icons.
    kite::KTLabelTTF* labels[] = {timeLabel, dateLabel, goldLabel, rankLabel, deviceLabel};
    // Paired with labels by index: each row takes the icon and the label at the same place, so
    // both lists must keep the same order.
    kite::KTSprite* icons[] = {timeIcon, dateIcon, goldIcon, rankIcon, deviceIcon};
    constexpr int kRows = 5;
    constexpr float kInset = 5.0f;
    constexpr float kIconGap = 25.0f;
    constexpr float kRowGap = 2.0f;
    const kite::KTSize box = background->getContentSize();
    const kite::KTSize icon = dateIcon->getContentSize();
    float widest = 0.0f;
    float lineHeight = 0.0f;
    for (kite::KTLabelTTF* label : labels) {
        widest = std::max(widest, label->getContentSize().width);
        lineHeight = std::max(lineHeight, label->getContentSize().height);
    }
    const float naturalRow = std::max(icon.height, lineHeight);
    const float naturalHeight = float(kRows) * naturalRow + float(kRows - 1) * kRowGap;
    // Scale that makes the rows fit the height, never above 1. With a box 110 high, icons 24 and
    // text 20 high, the rows need 5 * 24 + 4 * 2 = 128 of the 100 available, so fit is 0.78125.
    const float fit = std::min(1.0f, (box.height - 2.0f * kInset) / naturalHeight);
    const float room = box.width - 2.0f * kInset - icon.width * fit - kIconGap * fit;
    // The text may have to shrink further than the icons. In a box 200 wide with fit 1 and icons
    // 20 wide, room is 200 - 10 - 20 - 25 = 145; a widest label of 290 then gives 0.5 for all
    // labels. If room is not above zero the width is ignored, since the quotient would make the
    // labels vanish or mirror them.
    const float scale = fit * (widest * fit > room && room > 0.0f ? room / (widest * fit) : 1.0f);
    const float row = naturalRow * fit;
    const float gap = kRowGap * fit;

    kite::KTNodeRGBA* node = kite::KTNodeRGBA::create();
    const float width = box.width - 2.0f * kInset;
    const float height = float(kRows) * row + float(kRows - 1) * gap;
    node->setContentSize(kite::KTSize(width, height));
    for (int index = 0; index < kRows; ++index) {
        const float y = height - row * 0.5f - float(index) * (row + gap);
        icons[index]->setScale(fit);
        icons[index]->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        icons[index]->setPosition(kite::KTPoint(0.0f, y));
        labels[index]->setScale(scale);
        labels[index]->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        labels[index]->setPosition(kite::KTPoint(width, y));
        node->addChild(icons[index]);
        node->addChild(labels[index]);
    }

    replaceContentNodeStart(node);
    state = INFO_BOX_STATE_INFORMATION;
}

void CloudsyncInformationBox::showSyncing()
{
    replaceContentNodeStart(Spinner::create());
    state = INFO_BOX_STATE_SYNCING;
}

void CloudsyncInformationBox::showEmpty()
{
    replaceContentNodeStart(kite::KTNodeRGBA::create());
    state = INFO_BOX_STATE_EMPTY;
}

// state keeps its former value, as InfoBoxState has none for the picture; if the frame is missing,
// the content stays too.
void CloudsyncInformationBox::showSuccess()
{
    kite::KTSprite* picture = kite::KTSprite::createWithSpriteFrameName("CloudSaved");
    if (picture == nullptr) {
        kite::KTLog("CloudsyncInformationBox: the frame \"CloudSaved\" is missing");
        return;
    }
    replaceContentNodeStart(picture);
}

void CloudsyncInformationBox::replaceContentNodeStart(kite::KTNodeRGBA* node)
{
    if (node == nullptr) {
        return;
    }
    // A swap that comes while an earlier node is still leaving removes that node at once, because
    // its pointer is about to be reused. The cleanup also ends its action, whose callback would
    // otherwise remove the new outgoing node.
    if (outgoing != nullptr) {
        outgoing->removeFromParentAndCleanup(true);
    }
    outgoing = content;
    content = node;
    addChild(node);

    if (outgoing != nullptr) {
        outgoing->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(0.0f),
            kite::KTSpawn::create(kite::KTScaleTo::create(0.5f, 0.0f), kite::KTFadeOut::create(0.5f),
                                  kite::KTCallFunc::create(
                                      this, static_cast<kite::SEL_CallFunc>(&CloudsyncInformationBox::replaceContentNodeFinish)),
                                  nullptr),
            nullptr));
    }
    // Centred on the grey box, not on the whole box with its title and button.
    node->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    node->setPosition(kite::KTPoint(size.width / 2.0f,
                                    background->getPositionY() + background->getContentSize().height / 2.0f));
    node->runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(0.0f),
        kite::KTSpawn::create(kite::KTScaleTo::create(0.5f, 1.0f), kite::KTFadeIn::create(0.5f), nullptr), nullptr));
}

void CloudsyncInformationBox::replaceContentNodeFinish()
{
    if (outgoing != nullptr) {
        kite::KTNode* leaving = outgoing;
        // Cleared before the removal, which may destroy the node, so the field is not left
        // pointing at a dead one.
        outgoing = nullptr;
        leaving->removeFromParentAndCleanup(true);
    }
}

void CloudsyncInformationBox::setButtonColors(const kite::ktColor3B& label, const kite::ktColor3B& frame)
{
    if (button->getLabel() != nullptr) {
        button->getLabel()->setColor(label);
    }
    if (auto* component = dynamic_cast<SpriteFrameComponent*>(button->getButtonComponentByTag(kFrameComponentTag))) {
        component->setColor(frame);
    }
}

// Colour and input change together here and in enableButton, so a button these two have greyed is
// also one that does not react.
void CloudsyncInformationBox::disableButton()
{
    setButtonColors(kDisabledColor, kDisabledColor);
    button->setIsEnabled(false);
}

void CloudsyncInformationBox::enableButton()
{
    setButtonColors(kTextColor, kEnabledFrameColor);
    button->setIsEnabled(true);
}

void CloudsyncInformationBox::showPair(kite::KTNode* node, CloudsyncInformationBox* localBox,
                                       const SnapshotMetaData& local, CloudsyncInformationBox* cloudBox,
                                       const SnapshotMetaData& cloud)
{
    localBox->showInformation(local);
    node->addChild(localBox);
    // An id of fewer than two characters counts as no cloud save. With a cloud save the buttons
    // stay as they were, so the caller must hand in boxes whose buttons are already enabled.
    if (cloud.snapshotId.size() < 2) {
        if (PlayerProfile::sharedInstance()->getCloudSaveEnabled()) {
            cloudBox->showSyncing();
        }
        localBox->disableButton();
        cloudBox->disableButton();
    } else {
        cloudBox->showInformation(cloud);
    }
    node->addChild(cloudBox);
}

void CloudsyncInformationBox::placeSideBySide(kite::KTNode* node, CloudsyncInformationBox* left,
                                              CloudsyncInformationBox* right)
{
    // The size comes from the left box alone, so the right one should be as large. For boxes 200
    // by 190 the node becomes 420 by 195 and the shared corner lies at (210, 195): the left box
    // spans x 10 to 210, the right one 210 to 410.
    const kite::KTSize size(left->getContentSize().width * 2.0f + 20.0f, left->getContentSize().height + 5.0f);
    const kite::KTPoint centre(size.width / 2.0f, size.height);
    left->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
    left->setPosition(centre);
    right->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    right->setPosition(centre);
    node->setContentSize(size);
}

} // namespace ashvale
