/*
 * Builds the picture of a finished match's result, with the winner on the left and the loser on
 * the right. create() hands its arguments to initScene(), which lays out the whole picture in one
 * pass, from the back to the front: background, header, name banners, avatars, logo, result text,
 * gold pot and statistic rows. The frames, texts and statistics come from static helpers of
 * MultiplayerEndScene, so both result pictures show the same rows in the same order. Positions
 * derive from the scene's size and the sizes of the loaded frames, so a part must exist before the
 * parts measured against it.
 */
#include "game/scenes/MultiplayerShareScene.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "game/units/Player.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/ui/NumberLabel.h"

namespace ashvale {

namespace {

// Gives an empty id for a missing player, so the logs and the participant lookup in initScene()
// need no null check of their own.
std::string participantIdOf(Player* player)
{
    return player != nullptr ? player->getTBMPParticipantId() : std::string();
}

// Besides making the numbers shown in the rows, this serves as a ruler: initScene() builds labels
// just to read their width.
NumberLabel* valueLabel(int value)
{
    NumberLabel* label = NumberLabel::create("gfx/numbersOutlinedBig.PNG", "");
    label->setValue(value);
    return label;
}

} // namespace

// The new scene starts with one reference owned here. A failed initScene() gives it up at once and
// the caller gets null; on success it goes to the autorelease pool, so a caller that wants to keep
// the scene must retain it or hand it to something that does.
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

// Popping returns to the scene below on the director's stack, so this scene has to be pushed on
// top of another one.
void MultiplayerShareScene::keyBackClicked()
{
    kite::KTDirector::sharedDirector()->popScene();
}

// Either player may be null: that side then gets a default faction, an empty name, the placeholder
// avatar and zeros as statistics. The only failure is that of the base init, which comes before
// anything is added.
bool MultiplayerShareScene::initScene(const std::string& matchId, Player* winner, Player* loser, int goldPot)
{
    if (!KTScene::init()) {
        return false;
    }
    const kite::KTSize w = getContentSize();

    // The two middle pieces meet at 40 percent of the height: the upper one hangs its bottom edge
    // there, the lower one its top edge. With a height of 320 the seam is at 128.
    kite::KTSprite* upper = MultiplayerEndScene::frameSprite("menuBackgroundMiddleUpper");
    const float uw = upper->getContentSize().width;
    upper->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    upper->setPosition(kite::KTPoint(w.width / 2.0f, 0.4f * w.height));
    addChild(upper);
    kite::KTSprite* lower = MultiplayerEndScene::frameSprite("menuBackgroundMiddleLower");
    const kite::KTSize ls = lower->getContentSize();
    lower->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    lower->setPosition(kite::KTPoint(w.width / 2.0f, 0.4f * w.height));
    addChild(lower);
    // One frame serves both wings, mirrored for the left one, and each is anchored at the edge
    // where it touches the middle piece.
    for (bool left : {true, false}) {
        kite::KTSprite* side = MultiplayerEndScene::frameSprite("menuBackgroundright");
        const float sideWidth = side->getContentSize().width;
        side->setFlipX(left);
        side->setAnchorPoint(kite::KTPoint(left ? 1.0f : 0.0f, 0.5f));
        side->setPosition(kite::KTPoint(w.width / 2.0f + (left ? -uw : uw) / 2.0f, w.height / 2.0f));
        // Enlarges a wing to fill the strip beside the middle piece but never shrinks it. With a
        // width of 480, a middle of 300 and a wing of 60 this gives 90 / 60 = 1.5; a wing of 120
        // would give 0.75 and stays at 1. A missing frame has no width, hence the guard against
        // dividing by zero.
        side->setScale(sideWidth > 0.0f ? std::max((w.width - uw) / 2.0f / sideWidth, 1.0f) : 1.0f);
        addChild(side);
    }

    kite::KTSprite* header = MultiplayerEndScene::frameSprite("LSmenuHeader");
    const float headerWidth = header->getContentSize().width;
    const float scaleX = headerWidth > 0.0f ? 1.45f * w.width / headerWidth : 1.0f;
    header->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height));
    header->setScaleX(scaleX);
    header->setScaleY(1.45f);
    addChild(header);
    kite::KTSprite* texture = MultiplayerEndScene::frameSprite("LSmenuHeaderTexture");
    texture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    texture->setPosition(kite::KTPoint(0.0f, 0.0f));
    texture->setScaleX(scaleX);
    texture->setScaleY(1.45f);
    header->addChild(texture);

    // The faction completes the banners' frame names, so a missing player still needs one.
    const std::string winnerFaction = winner != nullptr ? winner->getFactionIdentifier() : "German";
    const std::string loserFaction = loser != nullptr ? loser->getFactionIdentifier() : "Soviet";
    kite::KTSprite* leftBanner = MultiplayerEndScene::frameSprite("NameLeft" + winnerFaction);
    leftBanner->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    leftBanner->setPosition(kite::KTPoint(0.0f, 0.65f * w.height));
    addChild(leftBanner);
    kite::KTSprite* rightBanner = MultiplayerEndScene::frameSprite("NameRight" + loserFaction);
    rightBanner->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    rightBanner->setPosition(kite::KTPoint(w.width, 0.65f * w.height));
    addChild(rightBanner);
    const kite::KTSize lb = leftBanner->getContentSize();
    const kite::KTSize rb = rightBanner->getContentSize();
    kite::KTLabelTTF* winnerName = MultiplayerEndScene::textLabel(winner != nullptr ? winner->getName() : "", FONT_TYPE_SYSTEM, 11);
    winnerName->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    winnerName->setPosition(kite::KTPoint(6.0f, lb.height / 2.0f));
    leftBanner->addChild(winnerName);
    kite::KTLabelTTF* loserName = MultiplayerEndScene::textLabel(loser != nullptr ? loser->getName() : "", FONT_TYPE_SYSTEM, 11);
    loserName->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    loserName->setPosition(kite::KTPoint(rb.width - 6.0f, rb.height / 2.0f));
    rightBanner->addChild(loserName);

    const std::string profileId = PlayerProfile::sharedInstance()->getOnlineParticipantId();
    kite::KTLog("MultiplayerShareScene::initScene() - profile tbmp id: '%s'", profileId.c_str());
    kite::KTLog("MultiplayerShareScene::initScene() - winner tbmp id: '%s'", participantIdOf(winner).c_str());
    kite::KTLog("MultiplayerShareScene::initScene() - loser tbmp id: '%s'", participantIdOf(loser).c_str());
    // The banner is anchored at its middle, so half its height leads to its top edge, plus a gap
    // of 6. Both frames use the left banner's value and so stand level.
    const float frameY = leftBanner->getPositionY() + lb.height / 2.0f + 6.0f;
    Player* sides[2] = {winner, loser};
    for (int i = 0; i < 2; ++i) {
        kite::KTSprite* frame = MultiplayerEndScene::frameSprite("AvatarFrame");
        const kite::KTSize fs = frame->getContentSize();
        frame->setAnchorPoint(kite::KTPoint(i == 0 ? 0.0f : 1.0f, 0.0f));
        frame->setPosition(kite::KTPoint(i == 0 ? 6.0f : w.width - 6.0f, frameY));
        addChild(frame);
        qvutil::MultiplayerParticipant* participant =
            qvutil::MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchId, participantIdOf(sides[i]));
        kite::KTLog("MultiplayerShareScene::initScene() - %s participant: %p", i == 0 ? "winner" : "loser",
                    static_cast<void*>(participant));
        kite::KTNode* avatar = participant != nullptr ? participant->getAvatar(MultiplayerEndScene::frameSprite("Avatar"), nullptr, false)
                                                      : nullptr;
        // Covers both an unknown participant and one whose getAvatar() returns null, so the frame
        // is not left without a picture.
        if (avatar == nullptr) {
            avatar = MultiplayerEndScene::frameSprite("Avatar");
        }
        avatar->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        avatar->setPosition(kite::KTPoint(fs.width / 2.0f, fs.height * 0.525f));
        frame->addChild(avatar);
    }

    kite::KTSprite* logo = MultiplayerEndScene::frameSprite("Logo");
    logo->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    logo->setPosition(kite::KTPoint(w.width / 2.0f, w.height));
    logo->setScale(0.6f);
    addChild(logo);

    const std::string won = qvutil::Language::getString("T_MULTIPLAYER_ENDSCREEN_WON");
    struct Layer {
        kite::ktColor3B colour;
        float y;
    };
    // The same text is drawn three times, one unit apart: black lowest, white highest and the
    // coloured one between them. The coloured layer must come last to lie on top, leaving a dark
    // lower and a bright upper rim.
    for (const Layer& layer : {Layer{{0, 0, 0}, 26.0f}, Layer{{255, 255, 255}, 28.0f}, Layer{{125, 120, 97}, 27.0f}}) {
        kite::KTLabelTTF* label = MultiplayerEndScene::textLabel(won, FONT_TYPE_DEFAULT, 15);
        label->setColor(layer.colour);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint(uw / 1.5f, layer.y));
        upper->addChild(label);
    }

    kite::KTSprite* pot = MultiplayerEndScene::frameSprite("GoldPotBig");
    pot->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    pot->setPosition(kite::KTPoint(upper->getPositionX() - pot->getContentSize().width - 10.0f, 0.455f * w.height));
    addChild(pot);
    NumberLabel* potValue = NumberLabel::create("gfx/numbers4.PNG", "");
    potValue->setValue(goldPot);
    potValue->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // The number is a sibling of the pot, not its child, so it takes the pot's scene position;
    // being added later, it is drawn over it.
    potValue->setPosition(pot->getPosition());
    addChild(potValue);

    // The widest caption has to be known before the rows are laid out, because every row's scale
    // is measured against it rather than against its own caption.
    float maxCaption = 0.0f;
    std::vector<kite::KTLabelTTF*> captions;
    for (int row = 0; row < MultiplayerEndScene::kStatisticRows; ++row) {
        captions.push_back(MultiplayerEndScene::textLabel(
            qvutil::Language::getString(MultiplayerEndScene::statisticKey(row)), FONT_TYPE_DEFAULT, 11));
        maxCaption = std::max(maxCaption, captions.back()->getContentSize().width);
    }
    const float fiveDigits = valueLabel(99999)->getContentSize().width;
    const float oneDigit = valueLabel(1)->getContentSize().width;
    for (int i = 0; i < MultiplayerEndScene::kStatisticRows; ++i) {
        kite::KTSprite* left = MultiplayerEndScene::frameSprite("StatNumberBackground");
        const kite::KTSize nb = left->getContentSize();
        // Rows run downwards from 97 percent of the lower piece's height, 1.3 backgrounds apart.
        // With a height of 200 and backgrounds of 20, the first rows lie at 168 and 142.
        const float y = ls.height * 0.97f - 1.3f * (i + 1) * nb.height;
        left->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        left->setPosition(kite::KTPoint(6.0f, y));
        lower->addChild(left);
        NumberLabel* leftValue = valueLabel(MultiplayerEndScene::statisticValue(winner, i));
        leftValue->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        leftValue->setPosition(kite::KTPoint(1.0f, nb.height / 2.0f));
        left->addChild(leftValue);
        kite::KTSprite* right = MultiplayerEndScene::frameSprite("StatNumberBackground");
        right->setFlipX(true);
        right->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        right->setPosition(kite::KTPoint(ls.width - 6.0f, y));
        lower->addChild(right);
        NumberLabel* rightValue = valueLabel(MultiplayerEndScene::statisticValue(loser, i));
        rightValue->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        rightValue->setPosition(kite::KTPoint(nb.width - 1.0f, nb.height / 2.0f));
        right->addChild(rightValue);

        kite::KTLabelTTF* caption = captions[i];
        caption->setColor(kite::ktColor3B{96, 96, 96});
        caption->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        caption->setPosition(kite::KTPoint(ls.width / 2.0f, y));
        // The caption is centred, so the wider of the two values is taken off on both sides, with
        // one digit's width as a gap on each. `full` is the room left between two five-digit
        // values and caps the result, so short numbers don't make a caption larger.
        const float W = ls.width - 12.0f;
        const float full = W - 2.0f * fiveDigits;
        const float avail = W - 2.0f * std::max(leftValue->getContentSize().width, rightValue->getContentSize().width) -
                            2.0f * oneDigit;
        // With a width W of 300, five digits taking 50 and one digit 10, `full` is 200. Values up
        // to 20 wide leave 240, capped to 200; a widest caption of 250 then gives a scale of 0.8.
        // A value 70 wide leaves 140, so 0.56. The outer limits keep a caption from being
        // stretched beyond its own size or vanishing.
        caption->setScaleX(maxCaption > 0.0f
                               ? kite::clampf(kite::clampf(avail, full / 2.0f, full) / maxCaption, 0.1f, 1.0f)
                               : 1.0f);
        lower->addChild(caption);
    }
    return true;
}

} // namespace ashvale
