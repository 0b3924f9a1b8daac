/*
 * Builds and drives two parts of the HUD: the info banner at the bottom, which describes the
 * selected unit or the player, and the gold bars at the top. The setup methods create the nodes
 * and must run first, because the update, show and hide methods use infoBar and goldBar without a
 * null test; the free-gold bar, the pot and the number labels may be absent and are tested. Gold
 * amounts live in pairs of shown and target values: the counting methods step the shown value
 * towards its target, then have the bar laid out again for the new digits. Taps on the bars lead
 * to a shop popup, a prize pool popup or a rewarded ad.
 */
#include "game/hud/GlobalHud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTBlink.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/model/IAttackStats.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaAction.h"
#include "game/core/Message.h"
#include "game/core/MissionMessage.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/Utility.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/hud/IconScrollLayer.h"
#include "game/hud/IconSelectionBar.h"
#include "game/hud/InteractionButtonTooltip.h"
#include "game/match/ReinforcementChoice.h"
#include "game/hud/PausePopup.h"
#include "game/hud/TouchNode.h"
#include "game/hud/GlobalHudShared.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/Quests.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SceneHelpers.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/ScriptMission.h"
#include "game/shop/AdBannerManager.h"
#include "game/shop/ShopPopup.h"
#include "game/shop/ShopScene.h"
#include "game/sound/SoundFadeAction.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/SoundComponent.h"
#include "game/ui/SpriteFrameToggleComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/units/UnitCaptor.h"
#include "game/units/UnitTransportable.h"
#include "game/model/UnitUtils.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

using namespace globalhud;

// Info bar -------------------------------------------------------------------------------------

void GlobalHud::setupInfoBar()
{
    for (int faction = 0; faction < 3; ++faction) {
        const std::string name = kFactionNames[faction];
        retainFrame(infoFrames[faction][0], "PlayerInfoMiddle" + name);
        retainFrame(infoFrames[faction][1], "PlayerInfoFlagLeft" + name);
        retainFrame(infoFrames[faction][2], "PlayerInfoFlagRight" + name);
    }
    const kite::KTSize win = winSize();
    const float bottom = borderUD() + qvutil::Framework::getSafeAreaInsetBottom();
    infoBar = kite::KTNode::create();
    // The HUD keeps its own reference besides the one the parent takes in addChild, so the pointer
    // stays valid even while the bar has no parent.
    infoBar->retain();
    infoBar->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    infoBar->setPosition(kite::KTPoint(win.width * 0.5f, bottom));
    infoMiddle = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][0]);
    infoMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    infoMiddle->setPosition(kite::KTPoint(0.0f, 0.0f));
    infoFlagLeft = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][1]);
    // The left flag is anchored at its right edge and the right flag at its left edge. Both
    // therefore hang outwards from the ends of the middle piece, and updateInfoBar can place them
    // at plus and minus half the banner width without knowing how wide they are.
    infoFlagLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    infoFlagRight = spriteOf(infoFrames[PLAYER_FRACTION_NEUTRAL][2]);
    infoFlagRight->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    // With a width of zero the bar's horizontal anchor shifts nothing, so x = 0 for the children
    // is the window's middle. The height is real because updateInfoBar sizes the ticker from it.
    infoBar->setContentSize(kite::KTSize(0.0f, infoMiddle->getContentSize().height));
    infoBar->addChild(infoFlagLeft);
    infoBar->addChild(infoFlagRight);
    infoBar->addChild(infoMiddle);
    infoLabel = kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
                                         static_cast<float>(LanguageConfig::getFontSize(6)));
    // The label gets no parent here, so this reference is what keeps it alive until updateInfoBar
    // puts it into a scroll node, and again whenever it moves from an old scroll node to a new
    // one.
    infoLabel->retain();
    addChild(infoBar);
}

// The unit takes precedence over the player for both the colours and the text. With neither given,
// the banner turns neutral and its text is empty. The frames are set before the text is compared,
// so a change of faction shows even when the wording stays the same.
void GlobalHud::updateInfoBar(Player* player, Unit* unit)
{
    int faction = PLAYER_FRACTION_NEUTRAL;
    if (unit != nullptr) {
        faction = unit->getPlayer() != nullptr ? unit->getPlayer()->getFraction() : PLAYER_FRACTION_NEUTRAL;
    } else if (player != nullptr) {
        faction = player->getFraction();
    }
    // The value indexes infoFrames, which setupInfoBar fills for 0 to 2, so anything outside that
    // range is pulled to the nearest end.
    faction = std::clamp(faction, 0, 2);
    setFrame(infoMiddle, infoFrames[faction][0]);
    setFrame(infoFlagLeft, infoFrames[faction][1]);
    setFrame(infoFlagRight, infoFrames[faction][2]);

    std::string text;
    if (unit != nullptr) {
        text = unitInfoText(unit);
    } else if (player != nullptr) {
        const GameMode mode = scene != nullptr ? scene->getGameMode() : GAME_MODE_CAMPAIGN;
        text = mode == GAME_MODE_PASS_AND_PLAY ? Utility::getMultiplayerArmyName(player->getFraction())
                                               : player->getName();
    }
    // An unchanged text needs no new ticker, which also lets a running one scroll on instead of
    // starting over. If the first text is empty it equals the label as created, so infoScroll
    // stays null until there is something to show.
    if (infoLabel->getString() == text) {
        return;
    }
    infoLabel->setString(text.c_str());
    if (infoScroll != nullptr) {
        // The label has to leave the old scroll node before that node is removed with cleanup;
        // otherwise the cleanup would reach the label too, and it would still have a parent when
        // the new node takes it.
        infoLabel->removeFromParentAndCleanup(false);
        infoScroll->removeFromParentAndCleanup(true);
        infoScroll = nullptr;
    }
    // The banner with its two flags stays inside the window: a text wider than that runs as a
    // ticker instead of pushing the flags out at both edges.
    const float flags = infoFlagLeft->getContentSize().width * std::abs(infoFlagLeft->getScaleX()) +
                        infoFlagRight->getContentSize().width * std::abs(infoFlagRight->getScaleX());
    const float widest = getContentSize().width - flags - 12.0f - 2.0f * kBarCaptionGap;
    // The ticker is the text plus 10, capped by the window and never under 80. With widest at 300,
    // a text of 50 gives 80, one of 200 gives 210 and one of 400 gives 300, which then has to
    // scroll. The lower limit is applied last, so it wins even if widest falls below 80.
    const float width = std::max(80.0f, std::min(infoLabel->getContentSize().width + 10.0f, widest));
    const float height = infoBar->getContentSize().height;
    infoScroll = AutoScrollNode::createWithItem(kite::KTSize(width, height), true, infoLabel, kite::KTPoint(2.0f, 0.0f),
                                                kite::KTSize(0.0f, 0.0f));
    infoScroll->setAnchorPoint(kite::KTPoint(0.0f, 0.4f));
    infoBar->addChild(infoScroll, 10);
    // The 12 extra are 6 of margin on both sides of the ticker. For a width of 100 the banner is
    // 112, the flags stand at -56 and +56 around the middle, and the ticker runs from -50 to +50.
    infoBannerWidth = width + 12.0f;
    if (infoMiddle->getContentSize().width > 0.0f) {
        // The middle piece is stretched by scale, so its content size remains the artwork's own
        // width and the factor is right on repeated calls. The test above avoids dividing by zero.
        infoMiddle->setScaleX(infoBannerWidth / infoMiddle->getContentSize().width);
    }
    const float middleX = infoMiddle->getPositionX();
    infoFlagLeft->setPosition(kite::KTPoint(middleX - infoBannerWidth / 2.0f, 0.0f));
    infoFlagRight->setPosition(kite::KTPoint(middleX + infoBannerWidth / 2.0f, 0.0f));
    infoScroll->setPosition(kite::KTPoint(infoFlagLeft->getPositionX() + 6.0f, height * 0.5f + 2.0f));
}

// Changes of units other than the selected one are ignored, and so are all changes during a
// replay, so the banner keeps describing what it showed before.
void GlobalHud::onUnitStateChanged(Unit* unit)
{
    if (unit == nullptr || unit != selectedUnit() || replay) {
        return;
    }
    if (unit->isDead()) {
        // Unselected only when its combat ends, after the death animation.
        hideInteractionButtons(true);
    }
    // This runs for a dead unit as well: the banner still describes it, with its health held at 0
    // by unitInfoText.
    updateInfoBar(activePlayer(), unit);
}

// Builds one line from the unit's name and a run of parts, with three spaces ahead of each part as
// the separator. Ammunition appears just for units with a combat component and fuel just for units
// that consume it, so the length of the line varies by unit and updateInfoBar has to measure it.
std::string GlobalHud::unitInfoText(Unit* unit)
{
    auto part = [](const char* key, const std::string& value) {
        return "   " + qvutil::Language::getString(key) + " " + value;
    };
    auto count = [](int value, int maximum) {
        return NumberLabel::groupedText(value) + "/" + NumberLabel::groupedText(maximum);
    };
    const UnitData& data = unit->getUnitData();
    std::string text = qvutil::Language::getString(unit->getName());
    text += part("T_UNIT_INFO_HEALTH", count(std::max(unit->getCurrentHealth(), 0), unit->getMaxHealth()));
    if (IAttackStats* weapon = unit->getCombatComp()) {
        text += part("T_UNIT_INFO_AMMUNITION", count(weapon->getCurrentAmmunition(), data.combat.maxAmmunition));
    }
    if (unit->consumesFuel()) {
        text += part("T_UNIT_INFO_FUEL", count(unit->getCurrentFuel(), unit->getMaxFuel()));
    }
    // The terrain's effect is the change in the damage the unit takes where it stands.
    if (HexTile* tile = unit->getTile()) {
        // A multiplier of 1.2 becomes "+20%" and 0.85 becomes "-15%"; the minus sign comes from
        // to_string, the plus has to be added by hand. Rounding instead of truncating keeps a
        // float result such as 14.999 from reading as 14. Changes that round to 0 are left out.
        const int change = static_cast<int>(std::lround((tile->getDamageInMultiplier() - 1.0f) * 100.0f));
        if (change != 0) {
            text += part("T_UNIT_INFO_TERRAIN", (change > 0 ? "+" : "") + std::to_string(change) + "%");
        }
    }
    return text;
}

void GlobalHud::showInfoBar()
{
    infoBar->setVisible(true);
    // The target height is the one setupInfoBar uses, so a slide started after hideInfoBar rises
    // from below the window to the bar's original place.
    infoBar->runAction(easedMove(
        kMoveTime, kite::KTPoint(infoBar->getPositionX(), borderUD() + qvutil::Framework::getSafeAreaInsetBottom())));
}

// Hides at once, without a slide. Running actions are stopped first, since a slide still in
// progress would move the bar back up. The bar is then parked one height of the middle piece below
// the window's lower edge, ready for showInfoBar.
void GlobalHud::hideInfoBar()
{
    infoBar->stopAllActions();
    infoBar->setVisible(false);
    infoBar->setPositionY(-infoMiddle->getContentSize().height);
}

// Gold bars ------------------------------------------------------------------------------------

float GlobalHud::barY() const
{
    // Gives the centre of the bar, 5 below the area reserved by bannerSize(). With a window height
    // of 320, a banner of 50 and a bar of 20 the result is 320 - 50 - 5 - 10 = 255. goldBarHeight
    // must already be set, so setupResourceBar measures it before placing anything.
    return winSize().height - bannerSize().height - 5.0f - goldBarHeight * 0.5f;
}

namespace {

// The gold won in this match, apart from the gold held: green, as gains are shown.
const kite::ktColor3B kLocalGoldColour{150, 235, 120};

} // namespace

// Returns where the facing ends of the two bars go so that 14 remain between them. The end sprites
// stick out beyond the bars' content, so their width is added. In a window 480 wide with ends of
// 10, the gold bar ends at 223 and the free-gold bar starts at 257; their end pieces reach 233 and
// 247.
float GlobalHud::besideBarX(bool freeGoldSide) const
{
    const float middle = winSize().width * 0.5f;
    return freeGoldSide ? middle + 7.0f + scaledWidth(freeGoldLeft) : middle - 7.0f - scaledWidth(goldRight);
}

void GlobalHud::setupResourceBar()
{
    const GameMode mode = scene != nullptr ? scene->getGameMode() : GAME_MODE_CAMPAIGN;
    const bool tutorialMatch = scene != nullptr && scene->isTutorial();
    // This one flag decides between two layouts. When it is set, a second bar is created and both
    // stand side by side; otherwise the gold bar stands alone in the middle. Later methods read
    // the choice from whether freeGoldBar is null.
    const bool freeGold = qvutil::InterstitialManager::sharedInstance()->getModuleType(kRewardModule) == "unityads" &&
                          mode != GAME_MODE_PASS_AND_PLAY && !tutorialMatch;
    // Gold frames are loaded for the two fighting factions but not for neutral, which is why
    // updateResourceBar leaves the frames alone for a neutral player.
    for (int faction = PLAYER_FRACTION_GERMAN; faction <= PLAYER_FRACTION_SOVIET; ++faction) {
        const std::string name = kFactionNames[faction];
        retainFrame(goldFrames[faction][kFrameMiddle], "CurrencyInfo" + name + "Middle");
        retainFrame(goldFrames[faction][kFrameEdge], "CurrencyInfo" + name + "Edge");
        // The right end faces the free-gold bar when there is one and then uses the inner edge
        // artwork. A bar standing alone reuses the left end's frame, which has to be mirrored;
        // hence the flip set further down from the same flag.
        retainFrame(goldFrames[faction][kFrameThird], "CurrencyInfo" + name + (freeGold ? "EdgeInner" : "Edge"));
    }
    const kite::KTSize win = winSize();
    const auto& german = goldFrames[PLAYER_FRACTION_GERMAN];
    goldMiddle = spriteOf(german[kFrameMiddle]);
    goldMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    goldBarHeight = goldMiddle->getContentSize().height;
    goldRight = spriteOf(german[kFrameThird]);
    goldRight->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    goldRight->setFlipX(!freeGold);
    goldLeft = spriteOf(german[kFrameEdge]);
    goldLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldBar = TouchNode::create(goldMiddle->getContentSize().width, goldBarHeight, this,
                                static_cast<SEL_TouchNodeHandler>(&GlobalHud::openShopFromGoldBar));
    goldBar->retain();
    goldBar->setCallAtTouchEnd(true);
    goldBar->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // This is the place of a bar standing alone, centred on its anchor. If the free-gold bar
    // exists, the anchor and position are both replaced below, so that the bar is held by its
    // right end.
    goldBar->setPosition(kite::KTPoint(win.width * 0.5f, barY() - borderUD()));
    goldLabel = NumberLabel::create("gfx/numbers.PNG", "");
    localGoldLabel = NumberLabel::create("gfx/numbers.PNG", " :");
    if (localGoldLabel != nullptr) {
        localGoldLabel->setColor(kLocalGoldColour);
    }
    goldIcon = spriteNamed("GoldIcon");
    goldIcon->setScale(0.65f);
    goldIcon->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldBar->addChild(goldMiddle);
    goldBar->addChild(goldRight);
    goldBar->addChild(goldLeft);
    goldBar->addChild(goldIcon);
    // Both figures are anchored at their right edge, so extra digits grow to the left, away from
    // the icon. updateResourceBar relies on this when it places them from right to left.
    for (NumberLabel* label : {goldLabel, localGoldLabel}) {
        if (label != nullptr) {
            label->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
            goldBar->addChild(label);
        }
    }
    addChild(goldBar);

    if (freeGold) {
        for (int i = 0; i < 3; ++i) {
            retainFrame(freeGoldFrames[static_cast<size_t>(i)], i == 0 ? "Middle" : (i == 1 ? "Edge" : "EdgeInner"));
        }
        freeGoldMiddle = spriteOf(freeGoldFrames[0]);
        freeGoldMiddle->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        freeGoldRight = spriteOf(freeGoldFrames[1]);
        freeGoldRight->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldRight->setFlipX(true);
        freeGoldLeft = spriteOf(freeGoldFrames[2]);
        freeGoldLeft->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        freeGoldLeft->setFlipX(true);
        freeGoldBar = TouchNode::create(freeGoldMiddle->getContentSize().width, freeGoldMiddle->getContentSize().height,
                                        this, static_cast<SEL_TouchNodeHandler>(&GlobalHud::OnAdColonyBarClicked));
        freeGoldBar->retain();
        freeGoldBar->setCallAtTouchEnd(true);
        // This bar is held by its left end and the gold bar by its right end, so both grow away
        // from the window's middle and the gap between them stays the same at any width.
        freeGoldBar->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldBar->setPosition(kite::KTPoint(besideBarX(true), barY()));
        goldBar->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        goldBar->setPosition(kite::KTPoint(besideBarX(false), barY()));
        freeGoldLabel = kite::KTLabelTTF::create(qvutil::Language::getString("T_SHOP_FREEGOLD").c_str(),
                                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                 static_cast<float>(LanguageConfig::getFontSize(6)));
        freeGoldLabel->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        freeGoldLabel->setColor(kite::ktColor3B{222, 222, 222});
        videoIcon = spriteNamed("AdColonyIconGray");
        videoIcon->setScale(0.65f);
        videoIcon->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        for (kite::KTNode* node : std::initializer_list<kite::KTNode*>{freeGoldMiddle, freeGoldRight, freeGoldLeft,
                                                                        videoIcon, freeGoldLabel}) {
            freeGoldBar->addChild(node);
        }
        addChild(freeGoldBar);
    }

    // The mode falls back to campaign when there is no scene, so an online mode implies a scene,
    // and the prize pool can be read from it below without a further test.
    if (mode == GAME_MODE_ONLINE) {
        goldPot = spriteNamed("GoldPot");
        goldPot->retain();
        goldPot->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        const kite::KTSize pot = goldPot->getContentSize();
        const kite::KTPoint centre(pot.width * 0.5f, pot.height * 0.59f);
        // One plate is made of two halves of the same sprite meeting at the centre: the first is
        // anchored at its right edge, the second is mirrored and anchored at its left. They are
        // drawn behind the pot. showResourceBar fades sprites back to the same opacity of 76, so
        // the two numbers must change together.
        for (int i = 0; i < 2; ++i) {
            kite::KTSprite* comment = spriteNamed("PopupComment");
            comment->setPosition(centre);
            comment->setScaleX(0.2f);
            comment->setScaleY(0.25f);
            comment->setOpacity(76);
            comment->setAnchorPoint(i == 0 ? kite::KTPoint(1.0f, 0.5f) : kite::KTPoint(0.0f, 0.5f));
            comment->setFlipX(i == 1);
            goldPot->addChild(comment, -1);
        }
        prizePoolLabel = NumberLabel::create("gfx/numbersOutlined.PNG", "");
        if (prizePoolLabel != nullptr) {
            prizePoolLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.51f));
            prizePoolLabel->setPosition(
                kite::KTPoint(centre.x, centre.y - prizePoolLabel->getContentSize().height * 0.45f));
            // Adding 0.5 before the cast rounds an amount of zero or more to the nearest whole
            // number: 99.6 becomes 100 and 99.4 becomes 99.
            prizePoolLabel->setValue(static_cast<int>(scene->getPrizePool() + 0.5f));
            prizePoolLabel->setColor(kite::ktColor3B{255, 252, 204});
            goldPot->addChild(prizePoolLabel);
        }
        TouchNode* potTouch = TouchNode::create(pot.width, pot.height, this,
                                                static_cast<SEL_TouchNodeHandler>(&GlobalHud::onPrizePoolItemClicked));
        potTouch->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        potTouch->setPosition(kite::KTPoint(pot.width * 0.5f, pot.height * 0.5f));
        goldPot->addChild(potTouch);
        // As a child of the gold bar the pot slides in and out with it, and its position is in the
        // bar's own coordinates.
        goldBar->addChild(goldPot);
        // Two gold figures stand side by side in an online match: each is named. The pot's name
        // hangs under it, the player's gold is named left of its bar.
        if (kite::KTLabelTTF* potName = barCaption("T_MULTIPLAYER_GOLDPOT")) {
            potName->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
            potName->setPosition(kite::KTPoint(pot.width * 0.5f, 0.0f));
            goldPot->addChild(potName);
        }
        if (kite::KTLabelTTF* goldName = barCaption("T_MULTIPLAYER_GOLD_OWN")) {
            goldName->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
            // The left end piece covers the space from minus its width to 0, so the caption ends
            // one gap to the left of that. Being a child of the bar, it follows the bar's left end
            // as the bar grows.
            goldName->setPosition(kite::KTPoint(-scaledWidth(goldLeft) - kBarCaptionGap, goldBarHeight * 0.5f));
            goldBar->addChild(goldName);
            goldCaption = goldName;
            fitGoldCaption();
        }
    }
}

// Creates a small grey caption from a language key. The result may be null and has neither parent
// nor position; the callers test it, anchor it and add it.
kite::KTLabelTTF* GlobalHud::barCaption(const char* key)
{
    kite::KTLabelTTF* caption = kite::KTLabelTTF::create(qvutil::Language::getString(key).c_str(),
                                                         LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                         static_cast<float>(LanguageConfig::getFontSize(0)));
    if (caption != nullptr) {
        caption->setColor(kite::ktColor3B{222, 222, 222});
    }
    return caption;
}

// The faction is used as an index without a check here, so the caller has to pass one with loaded
// gold frames; updateResourceBar clamps it to 1 or 2 for that reason.
void GlobalHud::setBarFrames(kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left, int faction)
{
    const auto& frames = goldFrames[static_cast<size_t>(faction)];
    setFrame(middle, frames[kFrameMiddle]);
    setFrame(right, frames[kFrameThird]);
    setFrame(left, frames[kFrameEdge]);
}

// Puts the end pieces at 0 and at the full width, from where they hang outwards, and stretches the
// middle between them: artwork of 40 in a bar of 120 is scaled by 3. Setting the content size
// matters for the anchors, since a bar held by its right end grows to the left through it. Both
// bars share goldBarHeight.
void GlobalHud::layoutBar(TouchNode* bar, kite::KTSprite* middle, kite::KTSprite* right, kite::KTSprite* left,
                          float width)
{
    const float h = goldBarHeight;
    left->setPosition(kite::KTPoint(0.0f, h / 2.0f));
    right->setPosition(kite::KTPoint(width, h / 2.0f));
    middle->setPosition(kite::KTPoint(width / 2.0f, h / 2.0f));
    if (middle->getContentSize().width > 0.0f) {
        middle->setScaleX(width / middle->getContentSize().width);
    }
    bar->setContentSize(kite::KTSize(width, h));
}

// Works in two stages: the frames follow the player's faction, then sizes and positions follow the
// contents. Passing false for layout stops after the first stage. A null or neutral player keeps
// the current frames but can still have the bar laid out.
void GlobalHud::updateResourceBar(Player* player, bool layout)
{
#ifndef NDEBUG
    // Runs every counting frame: debug builds only.
    kite::KTLog("GlobalHud::updateResourceBar()");
#endif
    if (player != nullptr && player->getFraction() != PLAYER_FRACTION_NEUTRAL) {
        const int faction = std::clamp(static_cast<int>(player->getFraction()), 1, 2);
        setBarFrames(goldMiddle, goldRight, goldLeft, faction);
        if (freeGoldBar != nullptr) {
            setFrame(freeGoldMiddle, freeGoldFrames[0]);
            setFrame(freeGoldRight, freeGoldFrames[1]);
            setFrame(freeGoldLeft, freeGoldFrames[2]);
        }
    }
    if (!layout) {
        return;
    }
    const float h = goldBarHeight;
    const float iconWidth = scaledWidth(goldIcon);
    const float labelsWidth = scaledWidth(goldLabel) + scaledWidth(localGoldLabel);
    // An icon of 20 and figures of 70 give 20 + 70 + 16 = 106, while figures of 30 give 66 and are
    // raised to the minimum of 80.
    float width = std::max(80.0f, iconWidth + labelsWidth + 16.0f);
    if (freeGoldBar != nullptr) {
        videoIcon->setDisplayFrame(frameNamed(rewardedVideoReady ? "AdColonyIcon" : "AdColonyIconGray"));
        freeGoldLabel->setColor(rewardedVideoReady ? kite::ktColor3B{242, 233, 195} : kite::ktColor3B{222, 222, 222});
        freeGoldWidth = std::max(80.0f, scaledWidth(videoIcon) + scaledWidth(freeGoldLabel) + 16.0f);
        // Both bars take the larger of the two widths so that they mirror each other about the
        // window's middle: 106 for the gold and 130 for the free gold make both 130.
        width = std::max(width, freeGoldWidth);
        freeGoldWidth = width;
        layoutBar(freeGoldBar, freeGoldMiddle, freeGoldRight, freeGoldLeft, width);
        videoIcon->setPosition(kite::KTPoint(freeGoldLeft->getPositionX(), h / 2.0f + 1.2f));
        freeGoldLabel->setPosition(
            kite::KTPoint(scaledWidth(videoIcon) + videoIcon->getPositionX() + 5.0f, h / 2.0f + 1.2f));
    }
    goldBarWidth = width;
    layoutBar(goldBar, goldMiddle, goldRight, goldLeft, width);
    // This is the right edge of the icon. Beside a second bar it sits at the bar's right end;
    // alone, icon and figures are centred as a group. For a width of 106 and contents of 90 that
    // is (90 + 106) / 2 + 2.5 = 100.5. It reads the end pieces' positions, so layoutBar has to
    // come first.
    const float iconX = freeGoldBar != nullptr
                            ? goldRight->getPositionX()
                            : goldLeft->getPositionX() + (iconWidth + labelsWidth + width) * 0.5f + 2.5f;
    goldIcon->setPosition(kite::KTPoint(iconX, h / 2.0f + 2.4f));
    // From right to left come the icon, the local gold and the gold held. With the icon's edge at
    // 100.5, an icon of 20 and local gold of 30, the local figure ends at 78.5 and the gold held
    // at 48.5.
    const float localWidth = scaledWidth(localGoldLabel);
    if (goldLabel != nullptr) {
        goldLabel->setPosition(kite::KTPoint(iconX - iconWidth - localWidth - 2.0f, h / 2.0f + 1.2f));
    }
    if (localGoldLabel != nullptr) {
        localGoldLabel->setPosition(kite::KTPoint(iconX - iconWidth - 2.0f, h / 2.0f + 1.2f));
    }
    if (goldPot != nullptr) {
        // With two bars the pot hangs below the gap between them. The gold bar's position is its
        // right end, which is its own x = width, so half the distance to the other bar is added:
        // for a width of 120 and bars at 223 and 257 this is 137, the window's middle.
        const float x = freeGoldBar != nullptr
                            ? width + (freeGoldBar->getPositionX() - goldBar->getPositionX()) * 0.5f
                            : width * 0.5f;
        goldPot->setPosition(kite::KTPoint(x, -0.9f * h));
    }
    fitGoldCaption();
}

// The bar grows to the left with its figure: a long name of it (Russian) shrinks into the room
// the window leaves, measured where the bar stands when shown.
void GlobalHud::fitGoldCaption()
{
    if (goldCaption == nullptr) {
        return;
    }
    const float shownX = freeGoldBar != nullptr ? besideBarX(false) : winSize().width * 0.5f;
    const float scale = goldBar->getScaleX();
    const float barLeft = shownX - goldBar->getAnchorPoint().x * goldBar->getContentSize().width * scale;
    // The room is what lies left of the bar's end piece, less one gap beside the bar and one at
    // the window's edge. With barLeft at 100, an end piece of 10 and a gap of 4, 82 remain, and a
    // caption of 100 is scaled to 0.82.
    const float room = barLeft - (scaledWidth(goldLeft) + 2.0f * kBarCaptionGap) * scale;
    const float wide = goldCaption->getContentSize().width * scale;
    // The unscaled content width is measured, so repeated calls do not shrink the caption further,
    // and it returns to full size once there is room. Without any room the scale stays 1, as the
    // division would give zero or a negative value.
    goldCaption->setScale(wide > room && room > 0.0f ? room / wide : 1.0f);
}

void GlobalHud::showResourceBar()
{
    const float winW = winSize().width;
    // A slide still running from hideResourceBar would compete with the new one for the bar's
    // position.
    goldBar->stopAllActions();
    if (freeGoldBar != nullptr) {
        goldBar->runAction(easedMove(kMoveTime, kite::KTPoint(besideBarX(false), barY())));
        freeGoldBar->stopAllActions();
        freeGoldBar->runAction(easedMove(kMoveTime, kite::KTPoint(besideBarX(true), barY())));
    } else {
        goldBar->runAction(easedMove(kMoveTime, kite::KTPoint(winW * 0.5f, barY())));
    }
    if (goldPot != nullptr) {
        // hideResourceBar ends by hiding the pot, so it must be made visible again before the fade
        // can be seen.
        goldPot->setVisible(true);
        goldPot->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 255)));
        kite::KTArray* children = goldPot->getChildren();
        // The children are faded separately because their full opacities differ: sprites return to
        // 76, the prize figure to 255.
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = dynamic_cast<kite::KTNode*>(children->objectAtIndex(i));
            if (dynamic_cast<kite::KTSprite*>(child) != nullptr) {
                child->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 76)));
            } else if (child == prizePoolLabel) {
                child->runAction(kite::KTEaseSineInOut::create(kite::KTFadeTo::create(0.25f, 255)));
            }
        }
    }
}

// Without animation the same actions run with a duration of 0. The bar is anchored at half its
// height, so the target puts it fully above the window: for a window of 320 and a bar of 20 the
// centre goes to 340 and the lower edge to 330. The pot fades in half the sliding time and is
// hidden after that.
void GlobalHud::hideResourceBar(bool animated)
{
    const float duration = animated ? kMoveTime : 0.0f;
    const kite::KTSize win = winSize();
    const float y = win.height + goldBar->getContentSize().height;
    goldBar->stopAllActions();
    if (freeGoldBar != nullptr) {
        goldBar->runAction(easedMove(duration, kite::KTPoint(besideBarX(false), y)));
        freeGoldBar->stopAllActions();
        freeGoldBar->runAction(easedMove(duration, kite::KTPoint(besideBarX(true), y)));
    } else {
        goldBar->runAction(easedMove(duration, kite::KTPoint(win.width * 0.5f, y)));
    }
    if (goldPot != nullptr) {
        goldPot->runAction(
            kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(duration * 0.5f, 0), kite::KTHide::create()));
        kite::KTArray* children = goldPot->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* child = dynamic_cast<kite::KTNode*>(children->objectAtIndex(i))) {
                child->runAction(kite::KTFadeTo::create(duration * 0.5f, 0));
            }
        }
    }
}


// Local gold is displayed from 1 upwards. Anything lower sets the figure to 0 and hides it.
void GlobalHud::setLocalGoldLabel(int value)
{
    if (localGoldLabel == nullptr) {
        return;
    }
    localGoldLabel->setValue(value < 1 ? 0 : value);
    localGoldLabel->setVisible(value >= 1);
}

// Makes one step and schedules itself again until the target is reached. Gains go up by 3, losses
// down by 15, and a remainder within one step is taken at once, so the count cannot overshoot.
// From 100 to 110 it shows 103, 106, 109, 110; from 100 to 60 it shows 85, 70, 60.
void GlobalHud::countGold()
{
    if (shownGold + 3 < targetGold) {
        shownGold += 3;
    } else if (shownGold - 15 > targetGold) {
        shownGold -= 15;
    } else {
        shownGold = targetGold;
    }
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    if (localGoldLabel != nullptr) {
        localGoldLabel->setValue(shownLocalGold < 1 ? 0 : shownLocalGold);
    }
    if (shownGold != targetGold) {
        runDelayed(0.0f, &GlobalHud::countGold);
    }
    // The number of digits may have changed with this step, so the bar's width and the positions
    // in it are worked out again.
    updateResourceBar(activePlayer(), true);
}

void GlobalHud::countLocalGold()
{
    if (shownLocalGold + 3 < targetLocalGold) {
        shownLocalGold += 3;
    } else if (shownLocalGold - 15 > targetLocalGold) {
        shownLocalGold -= 12;
    } else {
        shownLocalGold = targetLocalGold;
    }
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    // A count that falls below 1 ends at 0 for both values. Clearing the target too makes them
    // equal, so a negative target does not keep the method scheduling itself.
    if (shownLocalGold < 1) {
        shownLocalGold = 0;
        targetLocalGold = 0;
    }
    setLocalGoldLabel(shownLocalGold);
    if (shownLocalGold != targetLocalGold) {
        runDelayed(0.0f, &GlobalHud::countLocalGold);
    }
    updateResourceBar(activePlayer(), true);
}

// Jumps to the player's amounts without counting. Since shown and target become equal, a counting
// step still scheduled finds nothing to do and ends the chain. The player must not be null. The
// bar is not laid out here, so a caller that needs it to fit the new digits has to call
// updateResourceBar.
void GlobalHud::setGoldNumbers(Player* player)
{
    shownGold = targetGold = player->getGold();
    shownLocalGold = targetLocalGold = player->getLocalGold();
    if (goldLabel != nullptr) {
        goldLabel->setValue(shownGold);
    }
    setLocalGoldLabel(shownLocalGold);
}

void GlobalHud::openShopFromGoldBar(TouchNode*)
{
    if (!Utility::isUIBlocked()) {
        showShopPopup(qvutil::Language::getString("T_POPUP_VISIT_SHOP"));
    }
}

void GlobalHud::showShopPopup(const std::string& text)
{
    if (scene == nullptr || scene->getGameMode() == GAME_MODE_PASS_AND_PLAY) {
        return;
    }
    // Progress is saved before the popup is created, so it is stored whether or not the player
    // buys anything or the popup can be built.
    scene->savePlayerStats(true);
    scene->saveGame();
    ShopPopup* content = ShopPopup::create(text, kite::KTSize(230.0f, 0.0f));
    if (content == nullptr) {
        return;
    }
    Popup* popup = showPopupWithCancel(content);
    ControlHandler* handler = popup != nullptr ? popup->getControlHandler() : nullptr;
    if (handler == nullptr) {
        return;
    }
    // Leaving the right pack goes right to the cancel button and back.
    MenuButton* cancel = handler->getSelection();
    content->getButtonRight()->setNextFocusRight(cancel);
    if (cancel != nullptr) {
        cancel->setNextFocusLeft(content->getButtonRight());
    }
    for (MenuButton* button : content->getButtons()) {
        handler->registerButton(button);
    }
}

void GlobalHud::onGoldPurchased()
{
    if (scene != nullptr) {
        ShopScene::pushOverMatch(scene->getGameMode());
    }
}

// Wraps the content in a popup with a cancel button, which becomes the initial selection, and
// shows it. The start and stop callbacks come from the scene if its controller input is active,
// otherwise from the HUD. The popup is already showing when it is returned, and null means none
// was created.
Popup* GlobalHud::showPopupWithCancel(kite::KTNode* content)
{
    Popup* popup = Popup::createWithNode(content);
    if (popup == nullptr) {
        return nullptr;
    }
    MenuButtonSprite* cancel = popup->addCancelButton(this, nullptr);
    if (scene != nullptr && scene->getControlerActive()) {
        popup->setControlerCallbacks(scene, static_cast<kite::SEL_CallFunc>(&GameScene::startControler),
                                     static_cast<kite::SEL_CallFunc>(&GameScene::stopControler));
    } else {
        popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::startControlHandler),
                                     static_cast<kite::SEL_CallFunc>(&GlobalHud::stopControlHandler));
    }
    if (cancel != nullptr && popup->getControlHandler() != nullptr) {
        popup->getControlHandler()->registerButton(cancel);
        popup->getControlHandler()->setSelection(cancel);
    }
    popup->show(false);
    return popup;
}

void GlobalHud::onPrizePoolItemClicked(TouchNode*)
{
    if (!Utility::isUIBlocked()) {
        showPrizePoolPopup();
    }
}

void GlobalHud::showPrizePoolPopup()
{
    if (goldPot == nullptr) {
        return;
    }
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_MULTIPLAYER_GOLDPOT_EXPLANATION").c_str(),
        LanguageConfig::getFontName(FONT_TYPE_DEFAULT), static_cast<float>(LanguageConfig::getFontSize(2)),
        kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    showPopupWithCancel(label);
}

// A tap ends any pending retry and turns the icon grey, then needs consent: without it the dialog
// opens and nothing is blocked, so the next tap works at once. After that, an ad that is ready is
// shown, or else one is requested. Either way further taps are ignored for 5 seconds.
void GlobalHud::OnAdColonyBarClicked(TouchNode*)
{
    stopActionByTag(kRewardRetryTag);
    if (rewardedVideoReady) {
        rewardedVideoReady = false;
        updateResourceBar(activePlayer(), true);
    }
    if (!qvutil::Framework::getGDPRGeneralConsent()) {
        qvutil::Framework::displayTripletGDPRDialog();
        return;
    }
    if (freeGoldClickBlocked) {
        return;
    }
    // The hooks are tested before they are called, so a build or moment in which one is not set
    // simply skips that step.
    const Advertising& ads = advertising();
    if (ads.isRewardInterstitialReady && ads.isRewardInterstitialReady()) {
        // The match is saved before the ad takes over the screen; the player's stats are saved as
        // well in single-player modes.
        if (scene != nullptr) {
            scene->saveGame();
            if (scene->isSingleplayerMode()) {
                scene->savePlayerStats(false);
            }
        }
        if (ads.showRewardedInterstitial) {
            ads.showRewardedInterstitial();
        }
    } else if (ads.requestRewardInterstitial) {
        ads.requestRewardInterstitial();
    }
    freeGoldClickBlocked = true;
    // An older timer is removed first, so that it cannot lift the new block before its own 5
    // seconds are over. The tag is what makes the timer findable here.
    stopActionByTag(kFreeGoldUnblockTag);
    kite::KTAction* unblock = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(5.0f),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GlobalHud::unblockAdColonyBarClick)));
    unblock->setTag(kFreeGoldUnblockTag);
    runAction(unblock);
}

void GlobalHud::requestRewardInterstitial()
{
    qvutil::InterstitialManager::sharedInstance()->requestInterstitial(kRewardModule);
}

} // namespace ashvale
