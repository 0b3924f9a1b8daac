#include "game/scenes/MultiplayerShareScene.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "game/match/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/NumberLabel.h"

namespace ashvale {

namespace {

const char* const kStatisticKeys[] = {"T_MULTIPLAYER_ENDSCREEN_UNITS_KILLED", "T_MULTIPLAYER_ENDSCREEN_UNITS_BOUGHT",
                                      "T_MULTIPLAYER_ENDSCREEN_BUILDINGS_CAPTURED",
                                      "T_MULTIPLAYER_ENDSCREEN_GOLD_SPENT"};

kite::KTSprite* spriteOf(const std::string& frame)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(frame.c_str());
    return sprite != nullptr ? sprite : kite::KTSprite::create();
}

kite::KTLabelTTF* labelOf(const std::string& text, FontType font, FontSize size)
{
    return kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(font),
                                    float(LanguageConfig::getFontSize(size)));
}

int statistic(Player* player, int row)
{
    if (player == nullptr) {
        return 0;
    }
    switch (row) {
    case 0:
        return player->getKills();
    case 1:
        return player->getBoughtUnits();
    case 2:
        return player->getCapturedBuildings();
    default:
        return player->getSpentGold();
    }
}

std::string participantIdOf(Player* player)
{
    return player != nullptr ? player->getTBMPParticipantId() : std::string();
}

NumberLabel* valueLabel(int value)
{
    NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", "");
    label->setValue(value);
    return label;
}

} // namespace

MultiplayerShareScene* MultiplayerShareScene::create(const std::string& matchId, Player* winner, Player* loser,
                                                     int goldPot)
{
    auto* scene = new MultiplayerShareScene();
    if (!scene->initScene(matchId, winner, loser, goldPot)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void MultiplayerShareScene::keyBackClicked()
{
    kite::KTDirector::sharedDirector()->popScene();
}

bool MultiplayerShareScene::initScene(const std::string& matchId, Player* winner, Player* loser, int goldPot)
{
    if (!KTScene::init()) {
        return false;
    }
    const kite::KTSize w = getContentSize();

    kite::KTSprite* upper = spriteOf("menuBackgroundMiddleUpper");
    const float uw = upper->getContentSize().width;
    upper->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    upper->setPosition(kite::KTPoint(w.width / 2.0f, 0.4f * w.height));
    addChild(upper);
    kite::KTSprite* lower = spriteOf("menuBackgroundMiddleLower");
    const kite::KTSize ls = lower->getContentSize();
    lower->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    lower->setPosition(kite::KTPoint(w.width / 2.0f, 0.4f * w.height));
    addChild(lower);
    for (bool left : {true, false}) {
        kite::KTSprite* side = spriteOf("menuBackgroundright");
        const float sideWidth = side->getContentSize().width;
        side->setFlipX(left);
        side->setAnchorPoint(kite::KTPoint(left ? 1.0f : 0.0f, 0.5f));
        side->setPosition(kite::KTPoint(w.width / 2.0f + (left ? -uw : uw) / 2.0f, w.height / 2.0f));
        side->setScale(sideWidth > 0.0f ? std::max((w.width - uw) / 2.0f / sideWidth, 1.0f) : 1.0f);
        addChild(side);
    }

    kite::KTSprite* header = spriteOf("LSmenuHeader");
    const float headerWidth = header->getContentSize().width;
    const float scaleX = headerWidth > 0.0f ? 1.45f * w.width / headerWidth : 1.0f;
    header->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height));
    header->setScaleX(scaleX);
    header->setScaleY(1.45f);
    addChild(header);
    kite::KTSprite* texture = spriteOf("LSmenuHeaderTexture");
    texture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    texture->setPosition(kite::KTPoint(0.0f, 0.0f));
    texture->setScaleX(scaleX);
    texture->setScaleY(1.45f);
    header->addChild(texture);

    const std::string winnerFaction = winner != nullptr ? winner->getFactionIdentifier() : "German";
    const std::string loserFaction = loser != nullptr ? loser->getFactionIdentifier() : "Soviet";
    kite::KTSprite* leftBanner = spriteOf("NameLeft" + winnerFaction);
    leftBanner->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    leftBanner->setPosition(kite::KTPoint(0.0f, 0.65f * w.height));
    addChild(leftBanner);
    kite::KTSprite* rightBanner = spriteOf("NameRight" + loserFaction);
    rightBanner->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    rightBanner->setPosition(kite::KTPoint(w.width, 0.65f * w.height));
    addChild(rightBanner);
    const kite::KTSize lb = leftBanner->getContentSize();
    const kite::KTSize rb = rightBanner->getContentSize();
    kite::KTLabelTTF* winnerName = labelOf(winner != nullptr ? winner->getName() : "", FONT_TYPE_SYSTEM, 11);
    winnerName->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    winnerName->setPosition(kite::KTPoint(6.0f, lb.height / 2.0f));
    leftBanner->addChild(winnerName);
    kite::KTLabelTTF* loserName = labelOf(loser != nullptr ? loser->getName() : "", FONT_TYPE_SYSTEM, 11);
    loserName->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    loserName->setPosition(kite::KTPoint(rb.width - 6.0f, rb.height / 2.0f));
    rightBanner->addChild(loserName);

    const std::string profileId = PlayerProfile::sharedInstance()->getOnlineParticipantId();
    kite::KTLog("MultiplayerShareScene::initScene() - profile tbmp id: '%s'", profileId.c_str());
    kite::KTLog("MultiplayerShareScene::initScene() - winner tbmp id: '%s'", participantIdOf(winner).c_str());
    kite::KTLog("MultiplayerShareScene::initScene() - loser tbmp id: '%s'", participantIdOf(loser).c_str());
    const float frameY = leftBanner->getPositionY() + lb.height / 2.0f + 6.0f;
    Player* sides[2] = {winner, loser};
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* frame = spriteOf("AvatarFrame");
        const kite::KTSize fs = frame->getContentSize();
        frame->setAnchorPoint(kite::KTPoint(i == 0 ? 0.0f : 1.0f, 0.0f));
        frame->setPosition(kite::KTPoint(i == 0 ? 6.0f : w.width - 6.0f, frameY));
        addChild(frame);
        qvutil::MultiplayerParticipant* participant =
            qvutil::MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchId, participantIdOf(sides[i]));
        kite::KTLog("MultiplayerShareScene::initScene() - %s participant: %p", i == 0 ? "winner" : "loser",
                    static_cast<void*>(participant));
        kite::KTNode* avatar = participant != nullptr ? participant->getAvatar(spriteOf("Avatar"), nullptr, false)
                                                      : nullptr;
        if (avatar == nullptr) {
            avatar = spriteOf("Avatar");
        }
        avatar->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        avatar->setPosition(kite::KTPoint(fs.width / 2.0f, fs.height * 0.525f));
        frame->addChild(avatar);
    }

    kite::KTSprite* logo = spriteOf("Logo");
    logo->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    logo->setPosition(kite::KTPoint(w.width / 2.0f, w.height));
    logo->setScale(0.6f);
    addChild(logo);

    const std::string won = qvutil::Language::getString("T_MULTIPLAYER_ENDSCREEN_WON");
    struct Layer {
        kite::ktColor3B colour;
        float y;
    };
    for (const Layer& layer : {Layer{{0, 0, 0}, 26.0f}, Layer{{255, 255, 255}, 28.0f}, Layer{{125, 120, 97}, 27.0f}}) {
        kite::KTLabelTTF* label = labelOf(won, FONT_TYPE_DEFAULT, 15);
        label->setColor(layer.colour);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint(uw / 1.5f, layer.y));
        upper->addChild(label);
    }

    kite::KTSprite* pot = spriteOf("GoldPotBig");
    pot->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    pot->setPosition(kite::KTPoint(upper->getPositionX() - pot->getContentSize().width - 10.0f, 0.455f * w.height));
    addChild(pot);
    NumberLabel* potValue = NumberLabel::create("gfx/numbers4.PNG", "");
    potValue->setValue(goldPot);
    potValue->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    potValue->setPosition(pot->getPosition());
    addChild(potValue);

    float maxCaption = 0.0f;
    std::vector<kite::KTLabelTTF*> captions;
    for (const char* key : kStatisticKeys) {
        captions.push_back(labelOf(qvutil::Language::getString(key), FONT_TYPE_DEFAULT, 11));
        maxCaption = std::max(maxCaption, captions.back()->getContentSize().width);
    }
    const float fiveDigits = valueLabel(99999)->getContentSize().width;
    const float oneDigit = valueLabel(1)->getContentSize().width;
    for (int i = 0; i < 4; ++i) {
        kite::KTSprite* left = spriteOf("StatNumberBackground");
        const kite::KTSize nb = left->getContentSize();
        const float y = ls.height * 0.97f - 1.3f * (i + 1) * nb.height;
        left->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        left->setPosition(kite::KTPoint(6.0f, y));
        lower->addChild(left);
        NumberLabel* leftValue = valueLabel(statistic(winner, i));
        leftValue->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        leftValue->setPosition(kite::KTPoint(1.0f, nb.height / 2.0f));
        left->addChild(leftValue);
        kite::KTSprite* right = spriteOf("StatNumberBackground");
        right->setFlipX(true);
        right->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        right->setPosition(kite::KTPoint(ls.width - 6.0f, y));
        lower->addChild(right);
        NumberLabel* rightValue = valueLabel(statistic(loser, i));
        rightValue->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        rightValue->setPosition(kite::KTPoint(nb.width - 1.0f, nb.height / 2.0f));
        right->addChild(rightValue);

        kite::KTLabelTTF* caption = captions[i];
        caption->setColor(kite::ktColor3B{96, 96, 96});
        caption->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        caption->setPosition(kite::KTPoint(ls.width / 2.0f, y));
        const float W = ls.width - 12.0f;
        const float full = W - 2.0f * fiveDigits;
        const float avail = W - 2.0f * std::max(leftValue->getContentSize().width, rightValue->getContentSize().width) -
                            2.0f * oneDigit;
        caption->setScaleX(maxCaption > 0.0f
                               ? kite::clampf(kite::clampf(avail, full / 2.0f, full) / maxCaption, 0.1f, 1.0f)
                               : 1.0f);
        lower->addChild(caption);
    }
    return true;
}

} // namespace ashvale
