/*
 * Builds quest notices on a paper plate and takes each one through sliding up, waiting and sliding
 * away. Building the content settles the move scale, the share of the plate's height that shows,
 * and show, layoutPlate and the touch test all work from it, so it has to be final before show is
 * called. The timer, a touch or dismissChain leads to dismiss, whose slide ends in
 * dismissFinished. That either shows the next notice of the chain or, after the last one, has the
 * quests loaded again.
 */
#include "game/ui/QuestPopup.h"

#include <algorithm>
#include <cstdint>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/StrUtil.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/QuestHandler.h"
#include "game/profile/QuestRewardData.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/ui/NumberLabel.h"

namespace ashvale {

namespace {

constexpr float kPlateScale = 1.25f;
// Between the risen notice and the window's lower edge.
constexpr float kRiseMargin = 4.0f;
// Points kept free between the plate and each side of the window.
constexpr float kSideMargin = 2.0f;
constexpr float kAnnouncementDisplayTime = 3.0f;
// After the last notice of a chain has gone, before the quests are asked for again.
constexpr float kReloadDelay = 0.6f;
const kite::ktColor3B kTextColor = {0, 0, 0};

// A width above 0 wraps the text to that width and leaves the height open, so callers read the
// height from the finished label. A width of 0 makes a label without a set size.
kite::KTLabelTTF* label(const std::string& text, float size, float width)
{
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    kite::KTLabelTTF* result = width > 0.0f
                                   ? kite::KTLabelTTF::create(text.c_str(), font, size, kite::KTSize(width, 0.0f),
                                                              kite::kKTTextAlignmentLeft)
                                   : kite::KTLabelTTF::create(text.c_str(), font, size);
    return result;
}

} // namespace

int QuestPopup::nextId_ = 0;

QuestPopup* QuestPopup::createNewQuestRecievedPopup(bool single)
{
    return createWith(QUEST_POPUP_NEW_RECEIVED, nullptr,
                      Utility::getLanguageString(single ? "T_QUEST_NEW_SINGLE" : "T_QUEST_NEW_MULTIPLE"));
}

QuestPopup* QuestPopup::createNewQuestPopup(qvutil::SocialGamingQuest* quest)
{
    return createWith(QUEST_POPUP_NEW_QUEST, quest, "");
}

QuestPopup* QuestPopup::createQuestRewardPopup(qvutil::SocialGamingQuest* quest)
{
    std::string text = Utility::getLanguageString("T_QUEST_COMPLETE");
    // Without a quest the placeholder is replaced by nothing, so it never shows in the text.
    qvutil::StrUtil::replace(text, "{QUESTNAME}", quest != nullptr ? quest->name : "");
    return createWith(QUEST_POPUP_COMPLETED, quest, text);
}

QuestPopup* QuestPopup::createWith(QuestPopupType type, qvutil::SocialGamingQuest* quest, const std::string& text)
{
    QuestPopup* popup = new QuestPopup();
    if (!popup->initQuestPopup(type, quest, text)) {
        // The notice is not in the autorelease pool yet, so a failed one is deleted directly. A
        // successful one is autoreleased, and the caller has to show or retain it to keep it.
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// For example, 0 and -5 both give 1250, 800 stays 800, and 5000 is cut to 1500.
int QuestPopup::rewardFor(int goldReward)
{
    if (goldReward < 1) {
        return kDefaultReward;
    }
    return std::min(goldReward, kMaxReward);
}

QuestPopup::~QuestPopup()
{
    // Reached with a next notice only if this one went without dismissFinished handing over; the
    // reference taken in setNextPopup is given back here.
    if (nextPopup != nullptr) {
        nextPopup->release();
    }
}

bool QuestPopup::initQuestPopup(QuestPopupType type, qvutil::SocialGamingQuest* questRecord, const std::string& text)
{
    if (!kite::KTNodeRGBA::init()) {
        return false;
    }
    plateUpper = kite::KTSprite::createWithSpriteFrameName("PopupLarge_01");
    plateLower = kite::KTSprite::createWithSpriteFrameName("PopupLarge_02");
    plateBottom = kite::KTSprite::createWithSpriteFrameName("PopupLarge_04");
    if (plateUpper == nullptr || plateLower == nullptr || plateBottom == nullptr) {
        return false;
    }
    // The upper piece is anchored at its bottom and the lower one at its top, and both sit at half
    // the height, so they meet there. The lower piece can then be stretched downwards without
    // opening the seam; layoutPlate replaces its vertical scale.
    plateUpper->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    plateUpper->setScaleX(kPlateScale);
    plateLower->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    plateLower->setScale(kPlateScale);
    const float w = plateUpper->getContentSize().width * kPlateScale;
    const float h = plateUpper->getContentSize().height + plateLower->getContentSize().height;
    setContentSize(kite::KTSize(w, h));
    // With the anchor at the top edge, the y position is the height of the notice's top. At y 0
    // the whole plate lies below the window, which is where show starts and dismiss ends.
    setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    plateUpper->setPosition(kite::KTPoint(w / 2.0f, h / 2.0f));
    plateLower->setPosition(kite::KTPoint(w / 2.0f, h / 2.0f));
    addChild(plateUpper, -1);
    addChild(plateLower, -1);
    plateBottom->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    plateBottom->setScaleX(kPlateScale);
    addChild(plateBottom, -1);

    // Set before the switch because the build functions read the record from this member. No
    // reference is taken; the record is used only while the notice is being built.
    quest = questRecord;
    popupType = type;
    id = nextId_++;

    switch (type) {
    case QUEST_POPUP_NEW_RECEIVED:
        buildAnnouncement(text);
        break;
    case QUEST_POPUP_NEW_QUEST:
        buildQuestDetails();
        break;
    case QUEST_POPUP_COMPLETED:
        buildReward(text);
        // The gold is paid by building the notice, not by showing it, so build a completion notice
        // only once per quest.
        creditReward();
        break;
    }
    return true;
}

kite::KTNode* QuestPopup::questIcon()
{
    kite::KTSprite* placeholder = kite::KTSprite::createWithSpriteFrameName("QuestIcon");
    kite::KTNode* icon = quest != nullptr ? quest->getIconImage(placeholder, nullptr) : placeholder;
    if (icon == nullptr) {
        // An empty node stands in for a missing picture, because the callers read the icon's size
        // and position without a null check.
        icon = kite::KTNode::create();
    }
    icon->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    const kite::KTSize size = getContentSize();
    icon->setPosition(kite::KTPoint(size.width * 0.05f + icon->getContentSize().width / 2.0f, size.height * 0.5f));
    addChild(icon);
    return icon;
}

kite::KTLabelTTF* QuestPopup::addTextBelow(const std::string& text, float size, kite::KTNode* icon, float top)
{
    const float iconWidth = icon->getContentSize().width;
    // The text gets 85% of what the icon leaves: on a plate 400 wide with an icon of 60, that is
    // 340 * 0.85 = 289 points.
    kite::KTLabelTTF* result = label(text, size, (getContentSize().width - iconWidth) * 0.85f);
    result->setColor(kTextColor);
    result->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    result->setPosition(kite::KTPoint(icon->getPosition().x + iconWidth / 2.0f + 10.0f, top));
    addChild(result);
    return result;
}

void QuestPopup::buildAnnouncement(const std::string& text)
{
    const kite::KTSize size = getContentSize();
    kite::KTNode* icon = kite::KTSprite::createWithSpriteFrameName("QuestIcon");
    if (icon != nullptr) {
        icon->setPosition(kite::KTPoint(size.width * 0.05f + icon->getContentSize().width / 2.0f, size.height * 0.65f));
        icon->setScale(kMinMoveScale);
        addChild(icon);
    }
    kite::KTLabelTTF* message = label(text, 16.0f, 0.0f);
    message->setColor(kTextColor);
    message->setPosition(kite::KTPoint(size.width * 0.5f + 10.0f, size.height * 0.65f));
    addChild(message);
    // The announcement has a fixed layout instead of a measured one. At 0.6 the plate shows from
    // 0.4 of its height upwards, and the icon and text at 0.65 lie inside that part.
    moveScale = kMinMoveScale;
    displayTime = kAnnouncementDisplayTime;
}

void QuestPopup::buildQuestDetails()
{
    const float h = getContentSize().height;
    kite::KTNode* icon = questIcon();
    kite::KTLabelTTF* name = addTextBelow(quest != nullptr ? quest->name : "", 12.0f, icon, h * 0.85f);
    const float descriptionY = name->getPosition().y - name->getContentSize().height;
    kite::KTLabelTTF* description =
        addTextBelow(quest != nullptr ? quest->description : "", 8.0f, icon, descriptionY);
    // The share needed is the distance from the plate's top to the end of the description, plus 5
    // points, over the height. With a height of 100, a description starting at 70 and 40 tall
    // gives (40 + 100 - 70 + 5) / 100 = 0.75. fitIcon then clamps it.
    moveScale = (description->getContentSize().height + h - descriptionY + 5.0f) / h;
    fitIcon(icon);
}

void QuestPopup::buildReward(const std::string& text)
{
    const kite::KTSize size = getContentSize();
    kite::KTNode* icon = questIcon();
    const float iconWidth = icon->getContentSize().width;
    const float iconX = icon->getPosition().x;
    kite::KTLabelTTF* message = addTextBelow(text, 10.0f, icon, size.height * 0.85f);

    const QuestRewardData data = readRewardData();
    // The lowest point of the content so far; it stays at the message's end if the gold sprite is
    // missing.
    float lowest = message->getPosition().y - message->getContentSize().height;
    kite::KTSprite* gold = kite::KTSprite::createWithSpriteFrameName("GoldIcon");
    if (gold != nullptr) {
        const float goldHeight = gold->getContentSize().height;
        gold->setScale(0.75f);
        // The sprite is drawn at 0.75, so half of it takes 0.375 of its full height. Using 0.475
        // here and for the lowest point leaves a tenth of that height free above and below it.
        gold->setPosition(kite::KTPoint(iconX + iconWidth / 2.0f + 20.0f,
                                        message->getPosition().y -
                                            (goldHeight * 0.475f + message->getContentSize().height + 5.0f)));
        addChild(gold);
        std::string amountText = Utility::getLanguageString("T_XPERIA_REWARDS_POPUP_BUTTON");
        qvutil::StrUtil::replace(amountText, "{GOLD}", NumberLabel::groupedText(rewardFor(data.goldReward)));
        kite::KTLabelTTF* amount = label(amountText, 10.0f, 0.0f);
        amount->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        amount->setPosition(kite::KTPoint(gold->getPosition().x + gold->getContentSize().width / 2.0f + 5.0f,
                                          gold->getPosition().y));
        addChild(amount);
        lowest = gold->getPosition().y - goldHeight * 0.475f;
    }
    moveScale = (size.height - lowest + 5.0f) / size.height;
    fitIcon(icon);
}

void QuestPopup::fitIcon(kite::KTNode* icon)
{
    // Clamped first, so that the icon's scale and place below use the share that will really show.
    setMoveScale(moveScale);
    const float h = getContentSize().height;
    icon->setScale(moveScale);
    // This is the middle between 0.9 of the height and the lower end of the part that shows. With
    // a height of 100 and a move scale of 0.7, it is 90 - (70 - 10) / 2 = 60, halfway between 90
    // and 30.
    icon->setPosition(kite::KTPoint(icon->getPosition().x, 0.9f * h - (moveScale * h - 0.1f * h) / 2.0f));
}

QuestRewardData QuestPopup::readRewardData() const
{
    QuestRewardData data;
    if (quest != nullptr && quest->rewardData != nullptr) {
        // The reader takes an int, so the 64-bit size is capped first; a larger one could turn
        // negative in the cast.
        data.read(quest->rewardData, static_cast<int>(std::min<uint64_t>(quest->rewardDataSize, INT32_MAX)));
    }
    return data;
}

void QuestPopup::creditReward()
{
    const QuestRewardData data = readRewardData();
    // Nothing is paid for data with a version below 1, so in this method the default of rewardFor
    // applies only to data that has a version.
    if (data.version < 1) {
        return;
    }
    const int reward = rewardFor(data.goldReward);
    kite::KTScene* running = kite::KTDirector::sharedDirector()->getRunningScene();
    // Only a running match is told, with the player's gold after the reward and before it: 200
    // gold and a reward of 800 send 1000 and 200. The profile gets the gold in either case.
    if (dynamic_cast<GameScene*>(running) != nullptr) {
        if (Player* player = Utility::getProfilePlayer()) {
            GameEventDispatcher::sharedInstance()->sendMessage(
                PlayerMessage(kGameEventGoldChanged, player->getGold() + reward, player->getGold(), player));
        }
    }
    PlayerProfile::sharedInstance()->addGold(reward);
}

void QuestPopup::setNextPopup(QuestPopup* popup)
{
    // Retained before the old one is released, so that setting the same notice again cannot free
    // it in between.
    if (popup != nullptr) {
        popup->retain();
    }
    if (nextPopup != nullptr) {
        nextPopup->release();
    }
    nextPopup = popup;
}

void QuestPopup::setMoveScale(float scale)
{
    // A short text that needs 0.45 still shows 0.6 of the plate, and a long one that needs 1.1
    // stops at 0.9.
    moveScale = std::clamp(scale, kMinMoveScale, kMaxMoveScale);
}

void QuestPopup::layoutPlate()
{
    const kite::KTSize size = getContentSize();
    // The part that shows ends here; the bottom edge overlaps the plain paper above it where the
    // part is shorter than the two edges, and the middle fills what is left between them.
    const float bottom = size.height * (1.0f - moveScale);
    plateBottom->setPosition(kite::KTPoint(size.width / 2.0f, bottom));
    // With a height of 100, a move scale of 0.7 and a bottom edge 10 tall, the gap is 50 - (30 +
    // 10) = 10, and a lower piece 50 tall is scaled to 0.2. At 0.6 the gap is 0 and the piece is
    // hidden.
    const float gap = plateUpper->getPositionY() - (bottom + plateBottom->getContentSize().height);
    plateLower->setVisible(gap > 0.0f);
    plateLower->setScaleY(std::max(gap, 0.0f) / plateLower->getContentSize().height);
}

void QuestPopup::show()
{
    const kite::KTSize screen = kite::KTDirector::sharedDirector()->getWinSize();
    layoutPlate();
    // A window narrower than the plate (4:3) shows it whole, smaller.
    const float width = getContentSize().width;
    // A plate 480 wide in a window of 400 gets (400 - 4) / 480 = 0.825; a wider window never
    // enlarges it.
    const float scale = width > 0.0f ? std::min(1.0f, (screen.width - 2.0f * kSideMargin) / width) : 1.0f;
    setScale(scale);
    setPosition(kite::KTPoint(screen.width * 0.5f, 0.0f));
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->getLayerNode()->addChild(this, kZOrder);
    }
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    listening = true;
    // The target is where the top edge comes to rest. A plate 100 high at scale 1 with a move
    // scale of 0.7 rises to 74, which leaves its closed bottom 4 points above the window's edge.
    // The tag lets a touch or dismissChain cancel the wait.
    kite::KTAction* slide = kite::KTSequence::create(
        kite::KTMoveTo::create(kSlideTime, kite::KTPoint(screen.width * 0.5f,
                                                         getContentSize().height * scale * moveScale + kRiseMargin)),
        kite::KTDelayTime::create(displayTime),
        kite::KTCallFunc::create(this, kite::SEL_CallFunc(&QuestPopup::dismiss)), nullptr);
    slide->setTag(kShowActionTag);
    runAction(slide);
}

bool QuestPopup::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    // Only a touch on the notice is the notice's: a button beside it keeps its own.
    const kite::KTSize size = getContentSize();
    const kite::KTPoint at = convertTouchToNodeSpace(touch);
    // Node space is not affected by the notice's scale, so the unscaled size applies. This is the
    // same lower end that layoutPlate uses; the strip below it belongs to the node but shows no
    // plate.
    const float shownBottom = size.height * (1.0f - moveScale);
    if (at.x < 0.0f || at.x > size.width || at.y < shownBottom || at.y > size.height) {
        return false;
    }
    // Without this the timed sequence would go on and call dismiss a second time.
    stopActionByTag(kShowActionTag);
    dismiss();
    return true;
}

// The next notice is dropped first, so that dismissFinished finds none and goes on to the reload.
// A notice that is not listening has not been shown or is already sliding away, and gets no second
// slide.
void QuestPopup::dismissChain()
{
    setNextPopup(nullptr);
    if (listening) {
        stopActionByTag(kShowActionTag);
        dismiss();
    }
}

// The flag lets dismiss and the later onExit both call this while the delegate is removed only
// once.
void QuestPopup::stopListening()
{
    if (listening) {
        listening = false;
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
}

void QuestPopup::dismiss()
{
    // Touches end before the slide down begins, so another touch cannot start a second one.
    stopListening();
    runAction(kite::KTSequence::create(
        kite::KTMoveTo::create(kSlideTime, kite::KTPoint(getPosition().x, 0.0f)),
        kite::KTCallFunc::create(this, kite::SEL_CallFunc(&QuestPopup::dismissFinished)), nullptr));
}

void QuestPopup::dismissFinished()
{
    if (nextPopup != nullptr) {
        // The member is cleared so that the destructor does not release the notice again. Its
        // reference is given up only after show, which adds it to the notification layer.
        QuestPopup* next = nextPopup;
        nextPopup = nullptr;
        next->show();
        next->release();
    } else {
        // The delay runs on the quest handler because this notice leaves the screen below, and its
        // own actions would end with it. Only the last notice of a chain gets here.
        QuestHandler* handler = QuestHandler::sharedInstance();
        handler->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTDelayTime::create(kReloadDelay), ostrevia::LambdaDelayedAction::create([]() {
                QuestHandler* quests = QuestHandler::sharedInstance();
                quests->loadQuestsMainMenu();
                quests->resetActivePopups();
            })));
    }
    // The running action still refers to this notice until the frame has finished with it.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

void QuestPopup::onExit()
{
    // Taken off the screen some other way, it must not keep the touch dispatcher's reference.
    stopListening();
    kite::KTNodeRGBA::onExit();
}

} // namespace ashvale
