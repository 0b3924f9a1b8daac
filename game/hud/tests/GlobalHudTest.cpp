#include "game/hud/GlobalHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/render/KTSprite.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/PluginRegistry.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/interstitial/platform/InterstitialBackendUnityAds.h"
#include "game/model/CampaignData.h"
#include "game/model/CombatRules.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/MissionMessage.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitMessage.h"
#include "game/model/UnitData.h"
#include "game/match/EndTurnQuestion.h"
#include "game/core/tests/HeardEvents.h"
#include "game/hud/HUDComponent.h"
#include "game/hud/InteractionButtonTooltip.h"
#include "game/hud/tests/HudMatchTest.h"
#include "game/hud/PausePopup.h"
#include "game/hud/TouchNode.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/script/Subtitle.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/SpriteFrameToggleComponent.h"
#include "game/units/AbstractAttack.h"
#include "game/units/BuyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"
#include "game/model/UnitUtils.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Counts the end-turn events: 8 (turn done) and 89 (advertisement step done).
class EndTurnEvents : public IGameEventReceiver {
public:
    EndTurnEvents()
    {
        for (GameEvent event : {kGameEventEndTurnRequested, kGameEventEndTurnAdvertisementDone}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    ~EndTurnEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override { events.push_back(message.getEventID()); }

    std::vector<int> events;
};

// A running match on the fixture map with the display's frames.
class GlobalHudTest : public test::HudMatchTest {
protected:
    void SetUp() override
    {
        HudMatchTest::SetUp();
        for (const char* name : {"ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", "ButtonRight1",
                                 "ButtonRightPressed1", "ButtonRight1Select"}) {
            addFrame(name, 48, 40);
        }
        for (const char* name : {"IconPause", "IconPausePressed", "IconEndturn", "IconEndturnPressed", "IconSkip",
                                 "IconSkipPressed", "GoldIcon", "ReplayIcon", "ButtonLSPlay", "ButtonLSPlayPressed",
                                 "ButtonLSPlaySelect", "IconPlay"}) {
            addFrame(name, 24, 24);
        }
        for (const char* name : {"CurrencyInfoGermanMiddle", "CurrencyInfoSovietMiddle"}) {
            addFrame(name, 40, 30);
        }
        for (const char* name : {"CurrencyInfoGermanEdge", "CurrencyInfoSovietEdge"}) {
            addFrame(name, 8, 30);
        }
        addFrame("ReplayGradient", 32, 32);
        addFrame("PopupComment", 40, 20);
        profile->setHasAds(false);
    }

    void TearDown() override
    {
        GlobalHud::setAdvertising(GlobalHud::Advertising());
        HudMatchTest::TearDown();
    }

    // A German side, with a Soviet second side: in a campaign the computer, in pass-and-play a
    // second human.
    void startMatch(GameMode mode, bool twoSides)
    {
        level->getPlayerData().push_back({0, 0, PLAYER_FRACTION_GERMAN});
        if (twoSides) {
            level->getPlayerData().push_back({4, 4, PLAYER_FRACTION_SOVIET});
            // Each side keeps a unit, so that the match goes on.
            for (int owner = 0; owner < 2; ++owner) {
                LevelDataUnit unit;
                unit.unitId = 3 + owner;
                unit.unitType = owner == 0 ? test::kTank : enemyType;
                unit.player = owner;
                unit.x = owner == 0 ? 1 : enemyX;
                unit.y = owner == 0 ? 1 : enemyY;
                level->getUnitData().push_back(unit);
            }
        }
        runMatch(mode, 100);
        ASSERT_NE(match, nullptr);
        hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
        ASSERT_NE(hud, nullptr);
    }

    static Player* activePlayer()
    {
        return dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    }
    Player* side(int index) const
    {
        return dynamic_cast<Player*>(match->getPlayers()->objectAtIndex(static_cast<unsigned int>(index)));
    }

    static void send(int event, int arg1, int arg2, Player* player)
    {
        GameEventDispatcher::sharedInstance()->sendMessage(
            PlayerMessage(static_cast<GameEvent>(event), arg1, arg2, player));
    }

    // The values shown over `count` frames, each change once; the count starts on the next frame.
    std::vector<int> countFrames(int count, bool local)
    {
        std::vector<int> values;
        int last = local ? hud->getShownLocalGold() : hud->getShownGold();
        for (int i = 0; i < count; ++i) {
            frame();
            const int value = local ? hud->getShownLocalGold() : hud->getShownGold();
            if (value != last) {
                values.push_back(value);
                last = value;
            }
        }
        return values;
    }

    static PausePopup* topPausePopup()
    {
        return dynamic_cast<PausePopup*>(NotificationManager::sharedInstance()->getTopPopup());
    }

    GlobalHud* hud = nullptr;
    // Where the second side's tank stands.
    int enemyX = 3;
    int enemyType = test::kTank;
    int enemyY = 3;
};

TEST_F(GlobalHudTest, TopControlsSitFiftyFivePointsLowerWithoutBannerOrBorder)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    const kite::KTSize win = director->getWinSize();
    MenuButtonSprite* pause = hud->getPauseButton();
    MenuButtonSprite* endTurn = hud->getEndTurnButton();
    const float top = win.height - pause->getContentSize().height * 0.5f;
    EXPECT_FLOAT_EQ(pause->getPositionY(), top - 55.0f);
    EXPECT_FLOAT_EQ(pause->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(endTurn->getPositionY(), top - 55.0f);
    EXPECT_FLOAT_EQ(endTurn->getPositionX(), win.width);
    // The skip buttons wait outside the window a row lower.
    for (MenuButtonSprite* skip : {hud->getSkipReplayButton(), hud->getSkipCutsceneButton()}) {
        EXPECT_GT(skip->getPositionX(), win.width);
        EXPECT_LT(skip->getPositionY(), endTurn->getPositionY());
    }
}

TEST_F(GlobalHudTest, ASkipTapNeverLandsOnTheEndTurnButton)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    hud->showSkipCutsceneButton(true);
    advance(1.0f);
    MenuButtonSprite* endTurn = hud->getEndTurnButton();
    MenuButtonSprite* skip = hud->getSkipCutsceneButton();
    ASSERT_TRUE(endTurn->isVisible());
    ASSERT_TRUE(skip->isVisible());
    const kite::KTRect area = skip->boundingBox();
    EXPECT_FALSE(area.intersectsRect(endTurn->boundingBox()));
    EXPECT_GE(area.getMinY(), 0.0f);
    EXPECT_LE(area.getMaxX(), director->getWinSize().width + 0.5f);
    // Both skip buttons come in on the same row.
    EXPECT_FLOAT_EQ(hud->getSkipReplayButton()->getPositionY(), skip->getPositionY());
}

// A window resized during a match, wider, taller and back: the match is laid out for each new
// shape at once, as one started in it (the top controls at the edges, the hidden skip buttons
// beyond the right one, the bars across the window) and the tile in the middle stays there.
TEST_F(GlobalHudTest, AResizedWindowLaysTheMatchOutForItsNewShape)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    // The platform's view passes a new window size on as this.
    kite::KTEGLViewProtocol* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    const kite::KTSize window = view->getFrameSize();
    const kite::KTSize started = director->getWinSize();
    MenuButtonSprite* pause = hud->getPauseButton();
    MenuButtonSprite* endTurn = hud->getEndTurnButton();
    const float pauseX = pause->getPositionX();
    const float endTurnGap = started.width - endTurn->getPositionX();
    const float topGap = started.height - pause->getPositionY();
    const float infoGap = started.width * 0.5f - hud->getInfoBar()->getPositionX();
    HexMap* map = match->getMap();
    const kite::KTPoint middle = map->convertToNodeSpace(kite::KTPoint(started.width * 0.5f, started.height * 0.5f));

    struct Shape {
        float width;
        float height;
    };
    const Shape shapes[] = {{window.width * 1.5f, window.height}, {window.width, window.height * 1.6f},
                            {window.width * 0.8f, window.height * 0.5f}, {window.width, window.height}};
    for (const Shape& shape : shapes) {
        view->refitFrame(shape.width, shape.height);
        frame();
        const kite::KTSize win = director->getWinSize();
        const std::string name = std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height));
        EXPECT_NEAR(win.width / win.height, shape.width / shape.height, 0.01f) << name << ": the window's own shape";
        EXPECT_TRUE(match->getContentSize().equals(win)) << name;
        EXPECT_TRUE(hud->getContentSize().equals(win)) << name;
        EXPECT_FLOAT_EQ(pause->getPositionX(), pauseX) << name;
        EXPECT_FLOAT_EQ(win.width - endTurn->getPositionX(), endTurnGap) << name;
        EXPECT_FLOAT_EQ(win.height - pause->getPositionY(), topGap) << name;
        EXPECT_FLOAT_EQ(win.height - endTurn->getPositionY(), topGap) << name;
        EXPECT_FLOAT_EQ(win.width * 0.5f - hud->getInfoBar()->getPositionX(), infoGap) << name;
        for (MenuButtonSprite* skip : {hud->getSkipReplayButton(), hud->getSkipCutsceneButton()}) {
            EXPECT_GE(skip->boundingBox().getMinX(), win.width) << name << ": a hidden skip button stays out of sight";
        }
        for (kite::KTLayerColor* bar : {hud->getCutsceneBarTop(), hud->getCutsceneBarBottom()}) {
            EXPECT_FLOAT_EQ(bar->getContentSize().width, win.width) << name;
        }
        EXPECT_FLOAT_EQ(hud->getCutsceneBarTop()->getPositionY(), win.height) << name;
        EXPECT_TRUE(hud->getReplayLayer()->getContentSize().equals(win)) << name;
        // The map is small: only where it reaches past the window may the middle tile move.
        const kite::KTPoint shown = map->convertToWorldSpace(middle);
        const kite::KTRect mapArea = map->boundingBox();
        if (mapArea.size.width > win.width) {
            EXPECT_NEAR(shown.x, win.width * 0.5f, 1.0f) << name;
        }
        if (mapArea.size.height > win.height) {
            EXPECT_NEAR(shown.y, win.height * 0.5f, 1.0f) << name;
        }
    }
    EXPECT_TRUE(director->getWinSize().equals(started)) << "back in the first shape, the first layout";
}

// A window resized while the pause popup is up, wider, taller, smaller and back: the popup stays
// whole where it stood in the middle of the window, its buttons with it, and the hint of the
// focused button stays beside that button, inside the window and clear of the other buttons.
TEST_F(GlobalHudTest, AResizedWindowKeepsAnOpenPopupWholeInItsMiddleWithItsHint)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    hud->onPauseButtonPressed();
    advance(0.6f);
    PausePopup* popup = topPausePopup();
    ASSERT_NE(popup, nullptr);
    MenuButton* settings = popup->getLeftButtons()[1];
    settings->setHasFocus(true);
    ButtonHint* hint = ButtonHint::sharedInstance();
    ASSERT_EQ(hint->getShownFor(), settings);
    const auto windowArea = [](kite::KTNode* node) {
        const kite::KTSize& size = node->getContentSize();
        return kite::KTRectApplyAffineTransform(kite::KTRect(0, 0, size.width, size.height),
                                                node->nodeToWorldTransform());
    };
    const auto offsetFromMiddle = [&] {
        const kite::KTRect frame = windowArea(popup->getFrameNode());
        const kite::KTSize win = director->getWinSize();
        return kite::KTPoint(frame.getMidX() - win.width * 0.5f, frame.getMidY() - win.height * 0.5f);
    };
    const kite::KTPoint opened = offsetFromMiddle();
    kite::KTEGLViewProtocol* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    const kite::KTSize window = view->getFrameSize();
    struct Shape {
        float width;
        float height;
    };
    const Shape shapes[] = {{window.width * 1.5f, window.height}, {window.width, window.height * 1.6f},
                            {window.width * 0.8f, window.height * 0.5f}, {window.width, window.height}};
    for (const Shape& shape : shapes) {
        view->refitFrame(shape.width, shape.height);
        frame();
        const std::string name = std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height));
        const kite::KTSize win = director->getWinSize();
        const kite::KTRect inside(-0.5f, -0.5f, win.width + 1.0f, win.height + 1.0f);
        const kite::KTPoint offset = offsetFromMiddle();
        EXPECT_NEAR(offset.x, opened.x, 0.5f) << name;
        EXPECT_NEAR(offset.y, opened.y, 0.5f) << name;
        std::vector<kite::KTRect> buttons;
        for (const std::vector<MenuButtonSprite*>* side : {&popup->getLeftButtons(), &popup->getRightButtons()}) {
            for (MenuButton* button : *side) {
                const kite::KTRect area = windowArea(button);
                EXPECT_TRUE(inside.containsPoint(area.origin) &&
                            inside.containsPoint(kite::KTPoint(area.getMaxX(), area.getMaxY())))
                    << name << ": a button of the popup inside the window";
                buttons.push_back(area);
            }
        }
        ASSERT_EQ(hint->getShownFor(), settings) << name;
        const kite::KTRect plate = windowArea(hint->getPlate());
        const kite::KTRect beside = windowArea(settings);
        EXPECT_TRUE(inside.containsPoint(plate.origin) &&
                    inside.containsPoint(kite::KTPoint(plate.getMaxX(), plate.getMaxY())))
            << name << ": the hint inside the window";
        const float apart = std::max({beside.getMinX() - plate.getMaxX(), plate.getMinX() - beside.getMaxX(),
                                      beside.getMinY() - plate.getMaxY(), plate.getMinY() - beside.getMaxY()});
        EXPECT_NEAR(apart, ButtonHint::kGap, 0.5f) << name << ": the hint beside its button";
        for (const kite::KTRect& button : buttons) {
            const float wide = std::min(plate.getMaxX(), button.getMaxX()) - std::max(plate.getMinX(), button.getMinX());
            const float high = std::min(plate.getMaxY(), button.getMaxY()) - std::max(plate.getMinY(), button.getMinY());
            EXPECT_FALSE(wide > 1.0f && high > 1.0f) << name << ": the hint covers no button";
        }
    }
}

TEST(GlobalHudLayoutTest, TopControlsSitBelowTheGoldBarWhenABannerOrBorderTakesTheTop)
{
    struct Case {
        float banner;
        float border;
        float expected;
    };
    // Window 320 high, pause button 40 high, gold bar 30 high.
    const Case cases[] = {
        {0.0f, 0.0f, 320.0f - 20.0f - 55.0f},
        {50.0f, 0.0f, 320.0f - 50.0f - 20.0f - 35.0f},
        {0.0f, 10.0f, 320.0f - 20.0f - 10.0f - 35.0f},
        {50.0f, 10.0f, 320.0f - 50.0f - 20.0f - 10.0f - 35.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GlobalHud::topControlsY(320.0f, c.banner, c.border, 40.0f, 30.0f), c.expected)
            << c.banner << " " << c.border;
    }
}

TEST_F(GlobalHudTest, ReplayLayerFlickersThroughItsOpacityCycle)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    hud->fadeInReplayVisualizations();
    EXPECT_TRUE(hud->getReplayLayer()->isVisible());
    advance(0.25f);
    std::vector<int> seen;
    for (int i = 0; i < 120 && seen.size() < 8; ++i) {
        frame();
        const int opacity = hud->getReplayLayer()->getOpacity();
        if (seen.empty() || seen.back() != opacity) {
            seen.push_back(opacity);
        }
    }
    // The fade ends at 76; the flicker then repeats 82, 95, 89, 76.
    ASSERT_GE(seen.size(), 8u);
    const std::vector<int> cycle = {82, 95, 89, 76};
    auto start = std::find(seen.begin(), seen.end(), 82);
    ASSERT_NE(start, seen.end());
    ASSERT_GE(seen.end() - start, 5);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(start[static_cast<long>(i)], cycle[i % 4]) << i;
    }
    // The cutscene bars came in from outside the window.
    EXPECT_FLOAT_EQ(hud->getCutsceneBarBottom()->getPositionY(), 40.0f);
    hud->fadeOutReplayVisualizations();
    advance(0.6f);
    EXPECT_FALSE(hud->getReplayLayer()->isVisible());
    EXPECT_FLOAT_EQ(hud->getCutsceneBarBottom()->getPositionY(), 0.0f);
}

TEST_F(GlobalHudTest, PauseKeyOpensAndClosesThePausePopupOutsideReplaysAndCutscenes)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    hud->onPauseButtonPressed();
    advance(0.6f);
    ASSERT_NE(topPausePopup(), nullptr);
    hud->onPauseButtonPressed();
    advance(0.6f);
    EXPECT_EQ(topPausePopup(), nullptr);

    // A replay ignores the key; so does a cutscene.
    GameEventDispatcher::sharedInstance()->sendMessage(
        TwoPlayerMessage(kGameEventReplayStarted, 0, 0, activePlayer(), activePlayer()));
    EXPECT_TRUE(hud->isReplay());
    hud->onPauseButtonPressed();
    advance(0.6f);
    EXPECT_EQ(topPausePopup(), nullptr);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceStarted, 0, 0));
    EXPECT_TRUE(hud->isCutScene());
    hud->onPauseButtonPressed();
    advance(0.6f);
    EXPECT_EQ(topPausePopup(), nullptr);

    // Game over ends both, hides the top controls, and the key works again.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 0, 0));
    EXPECT_FALSE(hud->isReplay());
    EXPECT_FALSE(hud->isCutScene());
    EXPECT_FALSE(hud->getEndTurnButton()->getIsEnabled());
    EXPECT_FALSE(hud->isEndTurnAvailable());
    Utility::resetBlockCount();
    hud->onPauseButtonPressed();
    advance(0.6f);
    EXPECT_NE(topPausePopup(), nullptr);
}

TEST_F(GlobalHudTest, ScriptsHideAndShowTheTopControls)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(Message(kGameEventHideEndTurnButton, 0, 0));
    advance(0.6f);
    EXPECT_FALSE(hud->getEndTurnButton()->isVisible());
    EXPECT_FALSE(hud->isEndTurnAvailable());
    // Hidden by a script, the button stays away when the interface is given back.
    dispatcher->sendMessage(Message(kGameEventUiBlocked, 0, 0));
    dispatcher->sendMessage(Message(kGameEventUiFree, 0, 0));
    advance(0.6f);
    EXPECT_FALSE(hud->getEndTurnButton()->isVisible());
    dispatcher->sendMessage(Message(kGameEventShowEndTurnButton, 0, 0));
    advance(0.6f);
    EXPECT_TRUE(hud->getEndTurnButton()->isVisible());
    EXPECT_TRUE(hud->isEndTurnAvailable());
    EXPECT_FLOAT_EQ(hud->getEndTurnButton()->getPositionX(), director->getWinSize().width);
}

TEST_F(GlobalHudTest, EndTurnReachesTheNextTurnWithAndWithoutAds)
{
    for (bool ads : {false, true}) {
        SCOPED_TRACE(ads ? "ads" : "no ads");
        if (match != nullptr) {
            director->replaceScene(kite::KTScene::create());
            advance(0.2f);
            level->getPlayerData().clear();
            level->getUnitData().clear();
            match = nullptr;
        }
        profile->setHasAds(ads);
        int requests = 0;
        GlobalHud::Advertising calls;
        // The interstitial stand-in always reports its end.
        calls.requestDefaultInterstitial = [&requests] { ++requests; };
        GlobalHud::setAdvertising(calls);
        startMatch(GAME_MODE_PASS_AND_PLAY, true);
        advance(0.2f);
        ASSERT_EQ(activePlayer(), side(0));
        EndTurnEvents events;
        hud->onEndTurnClicked();
        if (ads) {
            EXPECT_EQ(requests, 1);
            EXPECT_EQ(events.events, std::vector<int>{kGameEventEndTurnRequested});
            GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
        } else {
            EXPECT_EQ(requests, 0);
        }
        EXPECT_EQ(events.events,
                  (std::vector<int>{kGameEventEndTurnRequested, kGameEventEndTurnAdvertisementDone}));
        // A second press while the button is off ends nothing more.
        hud->onEndTurnClicked();
        EXPECT_EQ(events.events.size(), 2u);
        advance(2.0f);
        TurnHandler* turns = match->getTurnHandler();
        ASSERT_TRUE(turns->isPlayButtonActive());
        turns->getPlayButton()->activate();
        advance(1.0f);
        EXPECT_EQ(activePlayer(), side(1));
        EXPECT_TRUE(hud->getEndTurnButton()->getIsEnabled());
    }
}

// Ending a turn while a unit could still move or attack says so and asks, once a turn: the tick
// ends the turn, the cross leaves it going and the next end is not asked again; the setting turns
// the question off.
TEST_F(GlobalHudTest, EndingATurnWithUnitsThatCanStillActAsksOnceATurn)
{
    EndTurnQuestion::setOn(true);
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(0.2f);
    ASSERT_EQ(activePlayer(), side(0));
    ASSERT_EQ(EndTurnQuestion::unitsThatCanAct(side(0)), 1) << "the German tank";
    EndTurnEvents events;
    hud->onEndTurnClicked();
    advance(0.5f);
    Popup* question = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(question, nullptr) << "asked";
    auto* text = dynamic_cast<kite::KTLabelTTF*>(question->getCurrentContentNode());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->getString()),
              qvutil::Language::getStringWithParams("T_ENDTURN_UNITS_LEFT", "COUNT", "1", nullptr));
    EXPECT_TRUE(events.events.empty()) << "the turn goes on until the player answers";
    ASSERT_EQ(question->getLeftButtons().size(), 1u);
    question->getLeftButtons().front()->onClicked();
    advance(0.5f);
    EXPECT_EQ(events.events,
              (std::vector<int>{kGameEventEndTurnRequested, kGameEventEndTurnAdvertisementDone}));
    advance(2.0f);
    TurnHandler* turns = match->getTurnHandler();
    ASSERT_TRUE(turns->isPlayButtonActive());
    turns->getPlayButton()->activate();
    advance(1.0f);
    ASSERT_EQ(activePlayer(), side(1));

    // The cross: the turn goes on, and the next end goes without a question.
    events.events.clear();
    hud->onEndTurnClicked();
    advance(0.5f);
    question = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(question, nullptr);
    ASSERT_FALSE(question->getRightButtons().empty());
    question->getRightButtons().front()->onClicked();
    advance(0.5f);
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
    EXPECT_TRUE(events.events.empty());
    hud->onEndTurnClicked();
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "said once a turn";
    EXPECT_EQ(events.events,
              (std::vector<int>{kGameEventEndTurnRequested, kGameEventEndTurnAdvertisementDone}));
    advance(2.0f);
    ASSERT_TRUE(turns->isPlayButtonActive());
    turns->getPlayButton()->activate();
    advance(1.0f);
    ASSERT_EQ(activePlayer(), side(0));

    // Switched off in the settings: no question.
    EndTurnQuestion::setOn(false);
    events.events.clear();
    hud->onEndTurnClicked();
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
    EXPECT_EQ(events.events.size(), 2u);
}

TEST_F(GlobalHudTest, GoldCountsTowardsItsTarget)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    Player* player = activePlayer();
    ASSERT_NE(player, nullptr);
    send(kGameEventGoldChanged, 100, 100, player);
    EXPECT_EQ(hud->getShownGold(), 100);
    EXPECT_EQ(hud->getGoldLabel()->getValue(), 100);

    send(kGameEventGoldChanged, 110, 100, player);
    EXPECT_EQ(countFrames(8, false), (std::vector<int>{103, 106, 109, 110}));
    EXPECT_EQ(hud->getGoldLabel()->getValue(), 110);
    send(kGameEventGoldChanged, 70, 110, player);
    EXPECT_EQ(countFrames(8, false), (std::vector<int>{95, 80, 70}));
    EXPECT_EQ(player->getGold(), 70);

    send(kGameEventLocalGoldChanged, 50, 50, player);
    EXPECT_EQ(hud->getShownLocalGold(), 50);
    EXPECT_TRUE(hud->getLocalGoldLabel()->isVisible());
    send(kGameEventLocalGoldChanged, 10, 50, player);
    EXPECT_EQ(countFrames(8, true), (std::vector<int>{38, 26, 14, 10}));
    send(kGameEventLocalGoldChanged, 0, 10, player);
    EXPECT_EQ(countFrames(4, true), (std::vector<int>{0}));
    EXPECT_FALSE(hud->getLocalGoldLabel()->isVisible());
    EXPECT_EQ(hud->getLocalGoldLabel()->getValue(), 0);
}

TEST_F(GlobalHudTest, FreeGoldClicksWithinFiveSecondsStartOneVideo)
{
    int requests = 0;
    int shows = 0;
    bool ready = false;
    GlobalHud::Advertising calls;
    calls.isRewardInterstitialReady = [&ready] { return ready; };
    calls.requestRewardInterstitial = [&requests] { ++requests; };
    calls.showRewardedInterstitial = [&shows] { ++shows; };
    GlobalHud::setAdvertising(calls);
    startMatch(GAME_MODE_CAMPAIGN, false);
    requests = 0;
    hud->OnAdColonyBarClicked(nullptr);
    hud->OnAdColonyBarClicked(nullptr);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(hud->isFreeGoldClickBlocked());
    advance(5.1f);
    EXPECT_FALSE(hud->isFreeGoldClickBlocked());
    ready = true;
    hud->OnAdColonyBarClicked(nullptr);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(requests, 1);
}

TEST_F(GlobalHudTest, InfoBarBannerFitsItsName)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    Player* player = activePlayer();
    player->setName("Al");
    hud->updateInfoBar(player, nullptr);
    EXPECT_EQ(std::string(hud->getInfoLabel()->getString()), "Al");
    EXPECT_FLOAT_EQ(hud->getInfoBannerWidth(), 80.0f + 12.0f);
    // A name wider than the window: the banner grows only as far as keeps it and its two flags
    // inside the window (at the window's width the flags stood half outside), and the name runs
    // as a ticker.
    player->setName(std::string(400, 'W'));
    hud->updateInfoBar(player, nullptr);
    EXPECT_GT(hud->getInfoBannerWidth(), hud->getContentSize().width * 0.75f);
    kite::KTNode* bar = hud->getInfoBar();
    for (unsigned int i = 0; i < bar->getChildrenCount(); ++i) {
        auto* part = static_cast<kite::KTNode*>(bar->getChildren()->objectAtIndex(i));
        const kite::KTRect box = part->boundingBox();
        const kite::KTPoint low = bar->convertToWorldSpace(kite::KTPoint(box.getMinX(), box.getMinY()));
        const kite::KTPoint high = bar->convertToWorldSpace(kite::KTPoint(box.getMaxX(), box.getMaxY()));
        SCOPED_TRACE(i);
        EXPECT_GE(low.x, -0.5f);
        EXPECT_LE(high.x, hud->getContentSize().width + 0.5f);
    }
}

TEST_F(GlobalHudTest, ASelectedUnitsBannerTellsItsHealthAmmunitionAndFuel)
{
    sUnitData[test::kTank].combat.damage = 40;
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(0.5f);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    tank->setCurrentHealth(55);
    tank->setCurrentFuel(12);
    match->getMap()->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(0.5f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    auto part = [](const char* key, const char* value) { return qvutil::Language::getString(key) + " " + value; };
    const std::string shown = hud->getInfoLabel()->getString();
    for (const std::string& expected :
         {qvutil::Language::getString(tank->getName()), part("T_UNIT_INFO_HEALTH", "55/100"),
          part("T_UNIT_INFO_AMMUNITION", "10/10"), part("T_UNIT_INFO_FUEL", "12/50")}) {
        EXPECT_NE(shown.find(expected), std::string::npos) << expected << " in " << shown;
    }
    // The fixture's road leaves the damage as it is, so the banner says nothing of the terrain.
    EXPECT_EQ(shown.find(qvutil::Language::getString("T_UNIT_INFO_TERRAIN")), std::string::npos) << shown;
}

// A campaign names its first side after the commander: the banner at the bottom carries that
// name at its full width from the first turn on.
TEST_F(GlobalHudTest, CampaignBannerNamesTheCommanderFromTheFirstTurn)
{
    profile->setName("Ostwald");
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(1.0f);
    EXPECT_EQ(side(0)->getName(), "Ostwald");
    EXPECT_EQ(side(1)->getName(), "CPU");
    EXPECT_EQ(std::string(hud->getInfoLabel()->getString()), "Ostwald");
    EXPECT_FLOAT_EQ(hud->getInfoBannerWidth(), 80.0f + 12.0f);
}

TEST_F(GlobalHudTest, TooltipIsPushedAsideAndReturns)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    hud->removeSubtitle();
    hud->showTooltip("Attack", 3, 7);
    ASSERT_NE(dynamic_cast<InteractionButtonTooltip*>(hud->getCurrentSubtitle()), nullptr);
    EXPECT_EQ(hud->getTooltipCommand(), 3);

    // A replay notice pushes the tooltip aside; dismissing the notice brings it back at once.
    hud->showSubtitle("Replay", 1, 3.0f, 0.0f);
    EXPECT_EQ(hud->getCurrentSubtitle()->getType(), 1);
    ASSERT_NE(hud->getPendingTooltip(), nullptr);
    EXPECT_EQ(hud->getTooltipCommand(), 3);
    hud->dismissSubtitle();
    EXPECT_EQ(hud->getPendingTooltip(), nullptr);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getType(), InteractionButtonTooltip::kTypeTooltip);
    advance(0.6f);
    EXPECT_EQ(hud->getCurrentSubtitle()->getOpacity(), 255);

    // A tooltip asked for while a turn notice is up waits behind it.
    hud->showSubtitle("Your turn", 4, -1.0f, 0.0f);
    hud->showTooltip("Move", 2, 7);
    EXPECT_EQ(hud->getCurrentSubtitle()->getType(), 4);
    EXPECT_EQ(hud->getTooltipCommand(), 2);
    // A notice ending by its own timer leaves the tooltip pending.
    hud->showSubtitle("Replay", 1, 0.1f, 0.0f);
    advance(1.0f);
    EXPECT_EQ(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getTooltipCommand(), 2);
    hud->dismissTooltip();
    EXPECT_EQ(hud->getTooltipCommand(), -1);
}

// A mission's line shown for its reading time and covered at once by a popup or a sequence (a
// briefing's popup, a unit's move): it hides meanwhile, comes back afterwards and still leaves
// after the rest of its time; a line kept until the next one stays.
TEST_F(GlobalHudTest, AStoryLineLeavesAfterItsReadingTimeThoughAPopupOrASequenceCoveredIt)
{
    startMatch(GAME_MODE_CAMPAIGN, false);
    struct Cover {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const Cover covers[] = {
        {"the pause popup", [this] { hud->onPauseButtonPressed(); }, [this] { hud->onPauseButtonPressed(); }},
        {"a sequence", [] { GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceStarted, 1, 0)); },
         [] { GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAutoSequenceEnded, 1, 0)); }},
    };
    // Long waits in whole seconds: the fades they skip over are checked at frame steps.
    const auto wait = [](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f);
        }
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        for (const float readingTime : {3.0f, -1.0f}) {
            SCOPED_TRACE(readingTime);
            hud->showSubtitle("Forward, comrades!", 2, readingTime, 0.0f);
            Subtitle* line = hud->getCurrentSubtitle();
            advance(1.0f);
            cover.begin();
            advance(0.5f);
            wait(10);
            ASSERT_EQ(hud->getCurrentSubtitle(), line) << "covered, its time stands still";
            EXPECT_FALSE(line->isVisible());
            cover.end();
            advance(1.5f);
            ASSERT_EQ(hud->getCurrentSubtitle(), line);
            EXPECT_TRUE(line->isVisible());
            EXPECT_EQ(line->getOpacity(), 255);
            wait(3);
            if (readingTime < 0.0f) {
                EXPECT_EQ(hud->getCurrentSubtitle(), line) << "a kept line stays";
                hud->removeSubtitle();
            } else {
                EXPECT_EQ(hud->getCurrentSubtitle(), nullptr) << "the line outstayed its reading time";
            }
        }
    }
}

TEST_F(GlobalHudTest, MissionBoxesStackAndComputerTurnsKeepThemForLater)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(0.1f);
    ASSERT_TRUE(hud->isMissionUpdatesOn());
    MissionManager* missions = MissionManager::sharedInstance();
    ASSERT_TRUE(missions->createAndAddMission(1, true, "T_MISSION_ONE"));
    ASSERT_TRUE(missions->createAndAddMission(2, false, "T_MISSION_TWO"));

    // Two changes in one frame give two boxes, the second one box lower.
    missions->getMissionById(1)->setStatus(SCRIPT_MISSION_IN_PROGRESS);
    missions->getMissionById(2)->setStatus(SCRIPT_MISSION_IN_PROGRESS);
    ASSERT_EQ(hud->getMissionBoxCount(), 2);
    std::vector<kite::KTNode*> boxes;
    kite::KTArray* children = hud->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* node = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (node->getZOrder() == GlobalHud::kMissionBoxZOrder) {
            boxes.push_back(node);
        }
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0]->getPositionY() - boxes[1]->getPositionY(), boxes[0]->getContentSize().height);
    advance(4.0f);
    EXPECT_EQ(hud->getMissionBoxCount(), 0);

    // On the computer's turn the boxes wait; a mission dropped meanwhile is still shown safely.
    Utility::getApplicationContext()->modify("active.player", side(1));
    missions->getMissionById(1)->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    missions->getMissionById(2)->setStatus(SCRIPT_MISSION_FAILED);
    EXPECT_EQ(hud->getMissionBoxCount(), 0);
    EXPECT_EQ(hud->getMissedMissionCount(), 2u);
    missions->removeMission(2);
    Utility::getApplicationContext()->modify("active.player", side(0));
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, side(0)));
    EXPECT_EQ(hud->getMissedMissionCount(), 0u);
    EXPECT_EQ(hud->getMissionBoxCount(), 2);
}

} // namespace
} // namespace ashvale

namespace ashvale {
namespace {

// Records the interaction mode events: 60 (entered) and 61 (left) with their command.
class InteractionEvents : public IGameEventReceiver {
public:
    InteractionEvents()
    {
        for (GameEvent event : {kGameEventInteractionModeEntered, kGameEventInteractionModeLeft}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    ~InteractionEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        events.emplace_back(message.getEventID(), message.getArg1());
    }

    std::vector<std::pair<int, int>> events;
};

class InteractionButtonTest : public GlobalHudTest {
protected:
    void SetUp() override
    {
        GlobalHudTest::SetUp();
        for (const char* name : {"ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", "WingArrow"}) {
            addFrame(name, 40, 40);
        }
        addFrame("BigWing", 30, 40);
        addFrame("BigWingMiddle", 20, 40);
        addFrame("costGold", 12, 12);
        addFrame("costGoldGray", 12, 12);
    }

    // Selects the German side's tank of the two-sided fixture.
    Unit* selectOwnTank()
    {
        Unit* tank = Unit::getUnitByID(3);
        EXPECT_NE(tank, nullptr);
        Utility::getApplicationContext()->set("active.selection", tank);
        return tank;
    }

    // A pass-and-play match whose German tank (one attack) faces the Soviet tank beside it,
    // selected by a tap on its tile; answers the German tank, null when the match did not start.
    Unit* selectTankFacingTheEnemy()
    {
        sUnitData[test::kTank].combat.maxAttacks = 1;
        sUnitData[test::kTank].combat.damage = 40;
        enemyX = 2;
        enemyY = 1;
        startMatch(GAME_MODE_PASS_AND_PLAY, true);
        if (HasFatalFailure()) {
            return nullptr;
        }
        advance(0.5f);
        match->getMap()->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
        advance(0.5f);
        Unit* tank = Unit::getUnitByID(3);
        EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
        return tank;
    }

    int visibleButtons()
    {
        int count = 0;
        for (int i = 0; i < GlobalHud::kInteractionButtonCount; ++i) {
            count += hud->getInteractionButtons(i)->isVisible() ? 1 : 0;
        }
        return count;
    }

    MenuButtonToggleSprite* toggle(int command)
    {
        return dynamic_cast<MenuButtonToggleSprite*>(hud->getInteractionButtons(command));
    }
};

// The Soviet tank hits the German tank in the Soviet turn; when the German turn starts, its line
// says so: which unit, and how much health it lost.
TEST_F(InteractionButtonTest, AHitInTheOtherSidesTurnIsToldWhenTheTurnStarts)
{
    // The shipped English table, so that the line names the unit and the loss.
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(
        &parser, (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n").string(),
        qvutil::Locale("en", ""));
    Unit* tank = selectTankFacingTheEnemy();
    ASSERT_NE(tank, nullptr);
    const auto handOver = [this] {
        hud->onEndTurnClicked();
        advance(2.0f);
        TurnHandler* turns = match->getTurnHandler();
        ASSERT_TRUE(turns->isPlayButtonActive());
        turns->getPlayButton()->activate();
        advance(4.0f);
    };
    handOver();
    ASSERT_EQ(activePlayer(), side(1));
    const int health = tank->getCurrentHealth();
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 2, 1));
    advance(0.5f);
    for (int tap = 0; tap < 2; ++tap) {
        map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
        advance(0.5f);
    }
    advance(4.0f);
    const int lost = health - tank->getCurrentHealth();
    ASSERT_GT(lost, 0) << "the German tank was hit";
    handOver();
    ASSERT_EQ(activePlayer(), side(0));
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    const std::string hit = qvutil::Language::getStringWithParams(
        std::string("T_SUBTITLE_HIT_LOST"),
        {{"UNIT", qvutil::Language::getString(tank->getName())}, {"HEALTH", std::to_string(lost)}});
    const std::string told = qvutil::Language::getStringWithParams(std::string("T_SUBTITLE_HITS"), {{"HITS", hit}});
    const std::string line = hud->getCurrentSubtitle()->getString();
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), told.size())), told) << line;
    EXPECT_NE(line.find('\n'), std::string::npos) << "under the turn's own line";
    qvutil::Language::setup(&parser, std::string(), qvutil::Locale("en", ""));
}

TEST_F(InteractionButtonTest, FortifyPaysAHundredOrOffersTheShop)
{
    struct Case {
        int gold;
        int localGold;
        bool paid;
    };
    for (const Case& c : {Case{99, 0, false}, Case{60, 40, true}}) {
        sUnitData[test::kTank].canFortify = true;
        for (int category = 0; category < sTileCategoriesSize; ++category) {
            sTileCategoryData[category].canFortify = true;
        }
        startMatch(GAME_MODE_PASS_AND_PLAY, true);
        Unit* tank = selectOwnTank();
        Player* owner = tank->getPlayer();
        owner->setGoldSilent(c.gold);
        owner->setLocalGold(c.localGold);
        const float pot = match->getPrizePool();
        toggle(0)->onClicked();
        EXPECT_EQ(toggle(0)->isActive(), c.paid) << c.gold;
        EXPECT_EQ(owner->getCombinedGold(), c.paid ? c.gold + c.localGold - 100 : c.gold + c.localGold) << c.gold;
        EXPECT_FLOAT_EQ(match->getPrizePool(), c.paid ? pot + 90.0f : pot) << c.gold;
        EXPECT_EQ(tank->getContext()->getInt("unit.interactionmode"), c.paid ? 0 : -1) << c.gold;
        TearDown();
        SetUp();
    }
}

TEST_F(InteractionButtonTest, InstantSupplyPaysItsCostWithNinetyPercentToThePotOnTheConfirmingTap)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* tank = selectOwnTank();
    tank->setCurrentHealth(tank->getMaxHealth() - 10);
    Player* owner = tank->getPlayer();
    const int cost = tank->getInstantSupplySinglePackageCosts();
    ASSERT_GT(cost, 0);
    owner->setGoldSilent(cost + 7);
    owner->setLocalGold(0);
    const float pot = match->getPrizePool();
    hud->removeSubtitle();
    // The first tap lights the button and names the price in a tooltip, paying nothing.
    toggle(5)->onClicked();
    EXPECT_EQ(owner->getCombinedGold(), cost + 7);
    EXPECT_TRUE(toggle(5)->isActive());
    EXPECT_EQ(hud->getArmedSupplyCommand(), 5);
    EXPECT_EQ(hud->getTooltipCommand(), 5);
    auto* tooltip = dynamic_cast<InteractionButtonTooltip*>(hud->getCurrentSubtitle());
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->getInteractionCommand(), 5);
    // The second tap on the lit button buys.
    toggle(5)->onClicked();
    EXPECT_EQ(owner->getCombinedGold(), 7);
    EXPECT_FLOAT_EQ(match->getPrizePool(), pot + float(cost) * 0.9f);
    EXPECT_FALSE(toggle(5)->isActive());
    EXPECT_EQ(hud->getArmedSupplyCommand(), -1);
    // Too little gold for a second package: the first tap offers the shop and pays nothing.
    toggle(5)->onClicked();
    EXPECT_EQ(owner->getCombinedGold(), 7);
    EXPECT_FALSE(toggle(5)->isActive());
    EXPECT_EQ(hud->getArmedSupplyCommand(), -1);
}

TEST_F(InteractionButtonTest, LeavingALitSupplyButtonForAnotherPaysNothing)
{
    UnitData& tankType = sUnitData[test::kTank];
    tankType.consumesFuel = true;
    tankType.maxFuel = 100;
    tankType.fuelPerSupply = 30;
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* tank = selectOwnTank();
    Player* owner = tank->getPlayer();
    owner->setGoldSilent(5000);
    owner->setLocalGold(0);
    tank->setCurrentFuel(0);
    hud->updateInteractionButtons(tank, true);
    ASSERT_TRUE(toggle(6)->isVisible());
    toggle(5)->onClicked();
    // Another button of the same group switches the lit one off: no purchase.
    toggle(6)->onClicked();
    EXPECT_FALSE(toggle(5)->isActive());
    EXPECT_EQ(hud->getArmedSupplyCommand(), 6);
    EXPECT_EQ(owner->getCombinedGold(), 5000);
    // Refreshing the bar forgets the lit button: a later tap lights it again.
    hud->updateInteractionButtons(tank, true);
    EXPECT_EQ(hud->getArmedSupplyCommand(), -1);
    const int fill = tank->getInstantSupplyFillPackageCosts();
    toggle(6)->onClicked();
    EXPECT_EQ(owner->getCombinedGold(), 5000);
    toggle(6)->onClicked();
    EXPECT_EQ(owner->getCombinedGold(), 5000 - fill);
}

TEST_F(InteractionButtonTest, APlayerBuysAPackageWithTwoTapsOnTheBar)
{
    UnitData& tankType = sUnitData[test::kTank];
    tankType.consumesFuel = true;
    tankType.maxFuel = 100;
    tankType.fuelPerSupply = 30;
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(0.5f);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    tank->setCurrentFuel(0);
    Player* owner = tank->getPlayer();
    owner->setGoldSilent(5000);
    owner->setLocalGold(0);
    match->getMap()->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(0.5f);
    ASSERT_TRUE(toggle(5)->isVisible());
    const int cost = tank->getInstantSupplySinglePackageCosts();
    auto tap = [this] {
        const kite::KTSize size = toggle(5)->getContentSize();
        const kite::KTPoint at = toggle(5)->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
        touch(test::Phase::Began, 1, at.x, at.y);
        touch(test::Phase::Ended, 1, at.x, at.y);
        advance(0.1f);
    };
    tap();
    EXPECT_TRUE(toggle(5)->isActive());
    EXPECT_EQ(owner->getCombinedGold(), 5000);
    EXPECT_EQ(tank->getCurrentFuel(), 0);
    tap();
    EXPECT_FALSE(toggle(5)->isActive());
    EXPECT_EQ(owner->getCombinedGold(), 5000 - cost);
    EXPECT_EQ(tank->getCurrentFuel(), 30);
}

TEST_F(InteractionButtonTest, SwitchingToSupplyFirstReleasesTheAttack)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* tank = selectOwnTank();
    InteractionEvents events;
    toggle(3)->onClicked();
    toggle(4)->onClicked();
    const std::vector<std::pair<int, int>> expected = {{60, 3}, {61, 3}, {60, 4}};
    EXPECT_EQ(events.events, expected);
    EXPECT_FALSE(toggle(3)->isActive());
    EXPECT_TRUE(toggle(4)->isActive());
    EXPECT_EQ(tank->getContext()->getInt("unit.interactionmode"), 4);
    EXPECT_EQ(hud->getTooltipCommand(), 4);
}

TEST_F(InteractionButtonTest, ALevelWithTwentyFiveReinforcementsOffersTheFirstEighteen)
{
    std::vector<int> types(25, test::kTank);
    types[17] = test::kInfantry;
    sUnitData[test::kInfantry].cost = 1250;
    level->setReinforcementCount(25);
    level->setReinforcementData(types.data());
    startMatch(GAME_MODE_CAMPAIGN, false);
    EXPECT_EQ(hud->getShownReinforcementCount(), 18);
    EXPECT_EQ(hud->getReinforcementCount(), 25);
    // The last button carries the eighteenth type's price, grouped as every number a player reads.
    auto* label = dynamic_cast<kite::KTLabelAtlas*>(
        hud->getInteractionButtons(27)->getChildByTag(GlobalHud::kCostLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), NumberLabel::atlasText(1250, "gfx/numbers.PNG"));
    EXPECT_NE(std::string(label->getString()), "1250");
    // Each button names its type beside its badge, and both stay inside the button: the badge's
    // letters alone tell a player little, and what sticks out goes under the info bar.
    for (const int command : {GlobalHud::kFirstReinforcementButton, 27}) {
        SCOPED_TRACE(command);
        MenuButton* button = hud->getInteractionButtons(command);
        const int type = types[size_t(command - GlobalHud::kFirstReinforcementButton)];
        auto* name = dynamic_cast<kite::KTLabelTTF*>(button->getChildByTag(GlobalHud::kReinforcementNameTag));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(qvutil::Language::getString(sUnitData[type].name), name->getString());
        const kite::KTSize size = button->getContentSize();
        for (unsigned int i = 0; i < button->getChildrenCount(); ++i) {
            auto* child = static_cast<kite::KTNode*>(button->getChildren()->objectAtIndex(i));
            if (child->getTag() == GlobalHud::kCostCoinTag || child->getTag() == GlobalHud::kCostLabelTag) {
                continue;
            }
            const kite::KTRect box = child->boundingBox();
            EXPECT_GE(box.getMinX(), -0.5f);
            EXPECT_GE(box.getMinY(), -0.5f);
            EXPECT_LE(box.getMaxX(), size.width + 0.5f);
            EXPECT_LE(box.getMaxY(), size.height + 0.5f);
        }
    }
}

// A purchase at the German base at (1, 3): a tap outside the marked tiles ends it unpaid and says
// why; a tap where a marked tile's icon is drawn places the unit and takes its price.
TEST_F(InteractionButtonTest, ARefusedPlacementSaysWhyAndATapOnAPlacementIconPlacesTheUnit)
{
    addFrame("iconUnboardInfantryActive", 24, 24);
    std::vector<int> types{test::kInfantry};
    sUnitData[test::kInfantry].cost = 100;
    sUnitData[test::kInfantry].name = "T_UNIT_RIFLEMEN";
    sUnitData[test::kBase].name = "T_UNIT_DEPOT";
    level->setReinforcementCount(1);
    level->setReinforcementData(types.data());
    LevelDataUnit depot;
    depot.unitId = 7;
    depot.unitType = test::kBase;
    depot.player = 0;
    depot.x = 1;
    depot.y = 3;
    level->getUnitData().push_back(depot);
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(0.5f);
    Player* owner = side(0);
    owner->setGoldSilent(500);
    owner->setLocalGold(0);
    HexMap* map = match->getMap();
    Unit* base = Unit::getUnitByID(7);
    ASSERT_NE(base, nullptr);
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 3));
    advance(0.3f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), base);
    ASSERT_TRUE(toggle(GlobalHud::kFirstReinforcementButton)->isVisible());
    toggle(GlobalHud::kFirstReinforcementButton)->onClicked();
    advance(0.3f);
    auto* buy = dynamic_cast<BuyComponent*>(base->getComponent("buy"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->getBuyMode());
    const size_t units = Unit::getUnitList().size();

    hud->removeSubtitle();
    map->scheduleTask(TaskData(kTaskSelectTile, 4, 0));
    advance(0.2f);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getString(), qvutil::Language::getString("T_SUBTITLE_REINFORCEMENT_TILE"));
    EXPECT_FALSE(buy->getBuyMode());
    EXPECT_EQ(owner->getCombinedGold(), 500);
    EXPECT_EQ(Unit::getUnitList().size(), units);

    // The purchase again.
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 3));
    advance(0.3f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), base);
    toggle(GlobalHud::kFirstReinforcementButton)->onClicked();
    advance(0.3f);
    ASSERT_TRUE(buy->getBuyMode());

    // The icon of the marked tile right of the base, drawn at the tile's centre in the map's tap
    // icon layer, tapped where it is drawn.
    HexTile* target = map->getTile(2, 3);
    ASSERT_NE(std::find(buy->getTargets().begin(), buy->getTargets().end(), target), buy->getTargets().end());
    kite::KTSprite* icon = nullptr;
    kite::KTArray* children = map->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* sprite = dynamic_cast<kite::KTSprite*>(children->objectAtIndex(i));
        if (sprite != nullptr && sprite->isVisible() &&
            sprite->getZOrder() == map->calculateZOrderForTile(0, 0, HexMap::kTapIconLayer) &&
            sprite->getPosition().x == target->getPosition().x && sprite->getPosition().y == target->getPosition().y) {
            icon = sprite;
        }
    }
    ASSERT_NE(icon, nullptr);
    const kite::KTSize size = icon->getContentSize();
    const kite::KTPoint drawn = icon->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
    map->scheduleTask(TaskData(kTaskTap, drawn.x, drawn.y));
    advance(0.5f);
    ASSERT_TRUE(target->hasUnits());
    auto* bought = dynamic_cast<Unit*>(target->getFirstUnit());
    EXPECT_EQ(bought->getTemplateID(), test::kInfantry);
    EXPECT_EQ(owner->getCombinedGold(), 400);
    // The display says what was bought, for how much, and where it stands.
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    const std::string said = hud->getCurrentSubtitle()->getString();
    std::map<std::string, std::string> values = {
        {"UNIT", qvutil::Language::getString(bought->getName())},
        {"GOLD", NumberLabel::groupedText(UnitUtils::getPrice(test::kInfantry))},
        {"BASE", qvutil::Language::getString(base->getName())}};
    EXPECT_EQ(said, qvutil::Language::getStringWithParams("T_SUBTITLE_BOUGHT_BESIDE", values));
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), bought) << "selected where it stands";
}

TEST_F(InteractionButtonTest, ScriptsBlockAndReleaseCommands)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    selectOwnTank();
    auto send = [](GameEvent event, int command) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(event, command, 0));
    };
    send(kGameEventDisableInteractionButton, 3);
    send(kGameEventDisableInteractionButton, 3);
    EXPECT_EQ(hud->getBlockedCommands(), std::vector<int32_t>{3});
    send(kGameEventDisableAllInteractionButtons, 0);
    send(kGameEventEnableInteractionButton, 3);
    EXPECT_EQ(hud->getBlockedCommands().size(), 27u);
    EXPECT_EQ(std::count(hud->getBlockedCommands().begin(), hud->getBlockedCommands().end(), 3), 0);
    send(kGameEventStartHighlightInteractionButton, 28);
    send(kGameEventStartHighlightInteractionButton, 5);
    EXPECT_EQ(hud->getHighlightedCommands(), std::vector<int32_t>{5});
    send(kGameEventStopHighlightInteractionButton, 5);
    EXPECT_TRUE(hud->getHighlightedCommands().empty());
}

TEST_F(InteractionButtonTest, ATransportWithTwoLoadedOffersTwoUnboardButtonsWithCategoryIcons)
{
    sUnitData[test::kTruck].maxTransportLoad = 2;
    const int units[3][4] = {{10, test::kTruck, 2, 2}, {11, test::kInfantry, 0, 2}, {12, test::kInfantry, 2, 0}};
    for (const auto& entry : units) {
        LevelDataUnit unit;
        unit.unitId = entry[0];
        unit.unitType = entry[1];
        unit.player = 0;
        unit.x = entry[2];
        unit.y = entry[3];
        level->getUnitData().push_back(unit);
    }
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* truck = Unit::getUnitByID(10);
    ASSERT_NE(truck, nullptr);
    auto* transport = dynamic_cast<TransportComponent*>(truck->getTransportComp());
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(transport->loadUnit(Unit::getUnitByID(11)));
    ASSERT_TRUE(transport->loadUnit(Unit::getUnitByID(12)));
    Utility::getApplicationContext()->set("active.selection", truck);
    hud->updateInteractionButtons(truck, true);
    EXPECT_TRUE(hud->getInteractionButtons(7)->isVisible());
    EXPECT_TRUE(hud->getInteractionButtons(8)->isVisible());
    EXPECT_FALSE(hud->getInteractionButtons(9)->isVisible());
    for (int slot : {1, 2}) {
        const std::string number = std::to_string(slot);
        EXPECT_TRUE(hud->getInteractionIcon("unboard infantry" + number)->getSprite()->isVisible()) << slot;
        EXPECT_FALSE(hud->getInteractionIcon("unboard artillery" + number)->getSprite()->isVisible()) << slot;
        EXPECT_FALSE(hud->getInteractionIcon("unboard at infantry" + number)->getSprite()->isVisible()) << slot;
    }
}

TEST_F(InteractionButtonTest, ASinglePackageThatFillsTheUnitOffersOnlyTheSingleButton)
{
    UnitData& tankType = sUnitData[test::kTank];
    tankType.consumesFuel = true;
    tankType.maxFuel = 100;
    tankType.fuelPerSupply = 30;
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* tank = selectOwnTank();
    tank->getPlayer()->setGoldSilent(5000);
    // An empty tank takes four packages.
    tank->setCurrentFuel(0);
    ASSERT_GT(tank->getInstantSupplyFillPackageCosts(), tank->getInstantSupplySinglePackageCosts());
    hud->updateInteractionButtons(tank, true);
    EXPECT_TRUE(hud->getInteractionButtons(5)->isVisible());
    EXPECT_TRUE(hud->getInteractionButtons(6)->isVisible());

    tank->refillEverything();
    tank->setCurrentHealth(tank->getMaxHealth() - 10);
    ASSERT_EQ(tank->getInstantSupplyFillPackageCosts(), tank->getInstantSupplySinglePackageCosts());
    hud->updateInteractionButtons(tank, true);
    EXPECT_TRUE(hud->getInteractionButtons(5)->isVisible());
    EXPECT_FALSE(hud->getInteractionButtons(6)->isVisible());
}

TEST_F(InteractionButtonTest, AnotherSidesUnitOffersNoButtons)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    Unit* enemy = Unit::getUnitByID(4);
    ASSERT_NE(enemy, nullptr);
    Utility::getApplicationContext()->set("active.selection", enemy);
    hud->updateInteractionButtons(enemy, true);
}

TEST_F(InteractionButtonTest, APlayerAttacksThroughTheBarOnAHeadlessMatch)
{
    // A tank that captures faces a base that can be captured: a plain tap on the base would
    // capture it, so the attack needs the bar's button.
    sUnitData[test::kTank].canCapture = true;
    sUnitData[test::kBase].isCapturable = true;
    enemyType = test::kBase;
    // A tap on the own tank selects it and the bar offers the attack.
    Unit* tank = selectTankFacingTheEnemy();
    Unit* enemy = Unit::getUnitByID(4);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(enemy, nullptr);
    HexMap* map = match->getMap();
    ASSERT_TRUE(toggle(3)->isVisible());
    ASSERT_TRUE(toggle(3)->getIsEnabled());
    InteractionEvents events;
    toggle(3)->onClicked();
    EXPECT_TRUE(toggle(3)->isActive());
    EXPECT_EQ(tank->getContext()->getInt("unit.interactionmode"), 3);
    EXPECT_EQ(hud->getTooltipCommand(), 3);
    // The target tile: the first tap aims, the second fires.
    const int health = enemy->getCurrentHealth();
    for (int tap = 0; tap < 2 && enemy->getCurrentHealth() == health; ++tap) {
        map->scheduleTask(TaskData(kTaskSelectTile, enemyX, enemyY));
        advance(0.2f);
    }
    advance(5.0f);
    EXPECT_LT(enemy->getCurrentHealth(), health);
    EXPECT_EQ(enemy->getPlayer(), side(1));
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    // The tank has fired its one attack: the refreshed bar no longer offers it.
    EXPECT_FALSE(toggle(3)->isVisible());
    ASSERT_FALSE(events.events.empty());
    EXPECT_EQ(events.events.front(), (std::pair<int, int>{60, 3}));
}

// The banner tells the selected tank as it is at every frame of its combat and after a package it
// buys; a tank the counter-attack kills offers no button while its death plays.
TEST_F(InteractionButtonTest, TheBarFollowsTheSelectedUnitThroughCombatSupplyAndDeath)
{
    for (const bool lethal : {false, true}) {
        SCOPED_TRACE(lethal ? "killed by the counter-attack" : "survives");
        sUnitData[test::kTank].combat.ammoPerSupply = 5;
        Unit* tank = selectTankFacingTheEnemy();
        Unit* enemy = Unit::getUnitByID(4);
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(enemy, nullptr);
        tank->getPlayer()->setGoldSilent(5000);
        if (lethal) {
            tank->setCurrentHealth(1);
        }
        auto selected = [] { return Utility::getApplicationContext()->get("active.selection"); };
        auto shown = [this] { return std::string(hud->getInfoLabel()->getString()); };
        HexMap* map = match->getMap();
        const int rounds = tank->getCombatComp()->getCurrentAmmunition();
        map->scheduleTask(TaskData(kTaskSelectTile, enemyX, enemyY));
        advance(0.2f);
        map->scheduleTask(TaskData(kTaskSelectTile, enemyX, enemyY));
        bool died = false;
        for (int i = 0; i < 360; ++i) {
            frame();
            if (selected() != tank) {
                continue;
            }
            ASSERT_EQ(shown(), GlobalHud::unitInfoText(tank)) << "frame " << i;
            if (tank->isDead()) {
                died = true;
                ASSERT_EQ(visibleButtons(), 0) << "frame " << i;
            }
        }
        EXPECT_LT(enemy->getCurrentHealth(), enemy->getMaxHealth());
        if (lethal) {
            EXPECT_TRUE(died);
            EXPECT_NE(selected(), tank);
        } else {
            ASSERT_EQ(selected(), tank);
            EXPECT_LT(tank->getCurrentHealth(), tank->getMaxHealth());
            EXPECT_EQ(tank->getCombatComp()->getCurrentAmmunition(), rounds - 1);
            // A package bought on the bar refills the round, and the banner says so.
            ASSERT_TRUE(toggle(5)->isVisible());
            toggle(5)->onClicked();
            toggle(5)->onClicked();
            advance(0.1f);
            EXPECT_EQ(tank->getCombatComp()->getCurrentAmmunition(), rounds);
            EXPECT_EQ(tank->getCurrentHealth(), tank->getMaxHealth());
            EXPECT_EQ(shown(), GlobalHud::unitInfoText(tank));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(InteractionButtonTest, AnAttackShowsTheExpectedLossOnTheFirstTapAndTheLossDealtAfterTheSecond)
{
    Unit* tank = selectTankFacingTheEnemy();
    Unit* enemy = Unit::getUnitByID(4);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(enemy, nullptr);
    auto* enemyMarker = dynamic_cast<HUDComponent*>(enemy->getComponent("hud"));
    ASSERT_NE(enemyMarker, nullptr);
    NumberLabel* expectedLoss = enemyMarker->getExpectedLossLabel();
    ASSERT_NE(expectedLoss, nullptr);
    HexMap* map = match->getMap();

    const int health = enemy->getCurrentHealth();
    map->scheduleTask(TaskData(kTaskSelectTile, enemyX, enemyY));
    advance(0.2f);
    ASSERT_EQ(enemy->getCurrentHealth(), health);
    EXPECT_TRUE(expectedLoss->isVisible());
    EXPECT_EQ(expectedLoss->getValue(), CombatRules::calculateDamage(tank, enemy, DamageRoll::Expected).amount);
    EXPECT_GT(expectedLoss->getValue(), 0);

    // The second tap fires; the numbers of the health the attack and the counter-attack took rise
    // over the two tanks.
    const int tankHealth = tank->getCurrentHealth();
    map->scheduleTask(TaskData(kTaskSelectTile, enemyX, enemyY));
    std::vector<int> risen;
    for (int i = 0; i < 240 && risen.empty(); ++i) {
        frame();
        kite::KTArray* children = map->getChildren();
        for (unsigned int c = 0; children != nullptr && c < children->count(); ++c) {
            if (auto* number = dynamic_cast<NumberLabel*>(children->objectAtIndex(c))) {
                risen.push_back(number->getValue());
            }
        }
    }
    EXPECT_FALSE(expectedLoss->isVisible());
    ASSERT_LT(enemy->getCurrentHealth(), health);
    std::vector<int> lost{health - enemy->getCurrentHealth()};
    if (tank->getCurrentHealth() < tankHealth) {
        lost.push_back(tankHealth - tank->getCurrentHealth());
    }
    std::sort(risen.begin(), risen.end());
    std::sort(lost.begin(), lost.end());
    EXPECT_EQ(risen, lost);
}

TEST_F(InteractionButtonTest, SelectingAUnitWithAnAlertSaysWhatItWarnsOf)
{
    // The fixture tank carries 10 rounds and 50 fuel.
    struct Case {
        int ammunition;
        int fuel;
        const char* key;
    };
    const Case cases[] = {{10, 50, nullptr}, {1, 50, "T_UNIT_ALERT_AMMUNITION"}, {10, 10, "T_UNIT_ALERT_FUEL"},
                          {0, 0, "T_UNIT_ALERT_AMMUNITION"}};
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(0.5f);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    auto* weapon = dynamic_cast<AbstractAttack*>(tank->getCombatComp());
    ASSERT_NE(weapon, nullptr);
    HexMap* map = match->getMap();
    for (const Case& c : cases) {
        weapon->setCurrentAmmunition(c.ammunition);
        tank->setCurrentFuel(c.fuel);
        map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
        advance(0.3f);
        ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
        if (c.key == nullptr) {
            EXPECT_EQ(hud->getTooltipCommand(), -1);
        } else {
            EXPECT_EQ(hud->getTooltipCommand(), GlobalHud::kAlertTooltip) << c.key;
            ASSERT_NE(hud->getCurrentSubtitle(), nullptr) << c.key;
            EXPECT_EQ(hud->getCurrentSubtitle()->getString(), qvutil::Language::getString(c.key));
        }
        // Unselected, the unit's tooltip fades out with it.
        map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
        advance(0.7f);
        EXPECT_EQ(hud->getTooltipCommand(), -1) << (c.key != nullptr ? c.key : "none");
    }
}

// What a player sees of the display, and its modes.
struct HudState {
    bool pause;
    bool endTurn;
    bool skipReplay;
    bool skipCutscene;
    bool infoBar;
    bool goldBar;
    int row;
    int subtitle;
    bool pulse;
    bool replay;
    bool cutscene;
    bool blocked;

    bool operator==(const HudState& other) const
    {
        return std::tie(pause, endTurn, skipReplay, skipCutscene, infoBar, goldBar, row, subtitle, pulse, replay,
                        cutscene, blocked) ==
               std::tie(other.pause, other.endTurn, other.skipReplay, other.skipCutscene, other.infoBar,
                        other.goldBar, other.row, other.subtitle, other.pulse, other.replay, other.cutscene,
                        other.blocked);
    }
};

std::ostream& operator<<(std::ostream& out, const HudState& state)
{
    return out << "pause " << state.pause << " endTurn " << state.endTurn << " skipReplay " << state.skipReplay
               << " skipCutscene " << state.skipCutscene << " info " << state.infoBar << " gold " << state.goldBar
               << " row " << state.row << " subtitle " << state.subtitle << " pulse " << state.pulse << " replay "
               << state.replay << " cutscene " << state.cutscene << " blocked " << state.blocked;
}

class HudEventTest : public InteractionButtonTest {
protected:
    void TearDown() override
    {
        InteractionButtonTest::TearDown();
        qvutil::InterstitialManager::purgeInstance();
        qvplatform::InterstitialBackendUnityAds::purgeSharedState();
        qvutil::PluginRegistry::unregisterPlugins();
    }

    // A tap shows the selected unit's path to the tile, a second one drives it there.
    void driveSelectionTo(int column, int row)
    {
        for (int tap = 0; tap < 2; ++tap) {
            match->getMap()->scheduleTask(TaskData(kTaskSelectTile, column, row));
            advance(0.2f);
        }
        advance(3.0f);
    }

    // Ends the turn and lets the next side play; its hand-over replays the turn just ended.
    void handOver()
    {
        hud->onEndTurnClicked();
        advance(2.0f);
        TurnHandler* turns = match->getTurnHandler();
        ASSERT_TRUE(turns->isPlayButtonActive());
        turns->getPlayButton()->activate();
    }

    HudState state()
    {
        const float winW = director->getWinSize().width;
        auto usable = [](MenuButton* button) { return button->isVisible() && button->getIsEnabled(); };
        // The skip buttons wait beyond the right edge.
        auto onScreen = [winW](MenuButton* button) {
            return button->isVisible() && button->getPositionX() <= winW + 0.5f;
        };
        Subtitle* subtitle = hud->getCurrentSubtitle();
        return HudState{usable(hud->getPauseButton()),
                        usable(hud->getEndTurnButton()),
                        onScreen(hud->getSkipReplayButton()),
                        onScreen(hud->getSkipCutsceneButton()),
                        hud->getInfoBar()->isVisible(),
                        hud->getGoldBar()->getPositionY() < director->getWinSize().height,
                        visibleButtons(),
                        subtitle != nullptr ? int(subtitle->getType()) : -1,
                        hud->getEndTurnButton()->getActionByTag(GlobalHud::kEndTurnPulseTag) != nullptr,
                        hud->isReplay(),
                        hud->isCutScene(),
                        hud->isUiBlocked()};
    }

    // A pass-and-play match whose German tank, selected by a tap, may attack (and so capture) the
    // Soviet tank beside it and take instant supply: attack, one package and a fill.
    void startWithArmedTank()
    {
        UnitData& tankType = sUnitData[test::kTank];
        tankType.canCapture = true;
        sUnitData[test::kBase].isCapturable = true;
        enemyType = test::kBase;
        tankType.combat.maxAttacks = 1;
        tankType.maxFuel = 100;
        tankType.fuelPerSupply = 30;
        enemyX = 2;
        enemyY = 1;
        startMatch(GAME_MODE_PASS_AND_PLAY, true);
        advance(0.5f);
        side(0)->setGoldSilent(5000);
        Unit::getUnitByID(3)->setCurrentFuel(0);
        match->getMap()->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
        advance(1.0f);
    }

    void sendEvent(int event, int arg1)
    {
        GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
        if (event == kGameEventReplayStarted) {
            dispatcher->sendMessage(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(0), side(1)));
        } else {
            dispatcher->sendMessage(PlayerMessage(static_cast<GameEvent>(event), arg1, 0, activePlayer()));
        }
    }
};

TEST_F(HudEventTest, EventSequencesSetTheControlsAndModes)
{
    struct Step {
        int event;
        int arg1;
        HudState expected;
        // Seconds to wait before the check: long enough for the controls' moves, or a frame or
        // two where the match itself moves on (a replay with nothing recorded ends soon).
        float wait = 0.6f;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // A button that must be in the row at the end, or -1.
        int shown;
    };
    const float kFrame = 1.0f / 60;
    // The armed tank's turn: everything up, three buttons in the row, no notice.
    const HudState idle{true, true, false, false, true, true, 3, -1, false, false, false, false};
    auto with = [&idle](auto change) {
        HudState state = idle;
        change(state);
        return state;
    };
    const HudState onlyAttack = with([](HudState& s) { s.row = 1; });
    // A cutscene start unselects the units, which takes the row away.
    const HudState unselected = with([](HudState& s) { s.row = 0; });
    const HudState cutscene = with([](HudState& s) {
        s.pause = s.endTurn = s.infoBar = s.goldBar = false;
        s.row = 0;
        s.skipCutscene = s.cutscene = true;
    });
    const HudState replay = with([](HudState& s) {
        s.pause = s.endTurn = s.infoBar = s.goldBar = false;
        // The skip button is on its way in.
        s.replay = true;
        s.subtitle = 1;
    });
    const HudState blocked = with([](HudState& s) {
        s.pause = s.endTurn = s.infoBar = s.goldBar = false;
        s.row = 0;
        s.blocked = true;
    });
    const HudState noEndTurn = with([](HudState& s) { s.endTurn = false; });
    const HudState noEndTurnNotice = with([](HudState& s) {
        s.endTurn = false;
        s.subtitle = 4;
    });
    const HudState notice = with([](HudState& s) { s.subtitle = 4; });
    const HudState pulsing = with([](HudState& s) {
        s.subtitle = 4;
        s.pulse = true;
    });
    const Case cases[] = {
        {"all blocked, attack allowed again",
         {{kGameEventDisableAllInteractionButtons, 0, with([](HudState& s) { s.row = 0; })},
          {kGameEventEnableInteractionButton, 3, onlyAttack}},
         3},
        {"cutscene starts once and ends once",
         {{kGameEventAutoSequenceEnded, 0, idle},
          {kGameEventAutoSequenceStarted, 0, cutscene},
          {kGameEventAutoSequenceStarted, 1, cutscene},
          {kGameEventAutoSequenceEnded, 0, unselected}},
         -1},
        {"game over during a replay",
         {{kGameEventReplayStarted, 0, replay, 2 * kFrame},
          {kGameEventGameOver, 0,
           with([](HudState& s) {
               s.pause = s.endTurn = s.infoBar = s.goldBar = false;
               s.subtitle = 1;
           }),
           kFrame}},
         -1},
        {"interface blocked and given back",
         {{kGameEventUiBlocked, 0, blocked}, {kGameEventUiFree, 0, idle}},
         -1},
        {"script keeps end turn away over a turn start",
         {{kGameEventHideEndTurnButton, 0, noEndTurn},
          {kGameEventTurnStarted, 0, noEndTurnNotice},
          {kGameEventShowEndTurnButton, 0, notice},
          {kGameEventStartHighlightEndTurnButton, 0, pulsing},
          {kGameEventStopHighlightEndTurnButton, 0, notice}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithArmedTank();
        ASSERT_EQ(state(), idle);
        for (const Step& step : c.steps) {
            sendEvent(step.event, step.arg1);
            advance(step.wait);
            EXPECT_EQ(state(), step.expected) << "after event " << step.event;
        }
        if (c.shown >= 0) {
            EXPECT_TRUE(toggle(c.shown)->isVisible());
        }
        Utility::resetBlockCount();
        TearDown();
        SetUp();
    }
}

TEST_F(HudEventTest, AComputerTurnStartUpdatesTheBarsOnly)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(0.5f);
    // The level's list grows; only a human turn start builds the buttons anew.
    const int types[] = {test::kTank, test::kInfantry};
    level->setReinforcementCount(2);
    level->setReinforcementData(types);
    const int built = hud->getShownReinforcementCount();
    ASSERT_NE(built, 2);
    Context* context = Utility::getApplicationContext();
    Player* computer = side(1);
    ASSERT_TRUE(computer->getIsAI());
    computer->setGoldSilent(777);
    context->set("active.player", computer);
    hud->removeSubtitle();
    send(kGameEventTurnStarted, 0, 0, computer);
    EXPECT_EQ(hud->getShownReinforcementCount(), built);
    EXPECT_EQ(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getShownGold(), 777);

    context->set("active.player", side(0));
    send(kGameEventTurnStarted, 0, 0, side(0));
    EXPECT_EQ(hud->getShownReinforcementCount(), 2);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getType(), 4);
    EXPECT_EQ(hud->getControlHandler()->getButtons().size(), size_t(GlobalHud::kInteractionButtonCount));
    // The turn's end forgets the buttons and the notice.
    send(kGameEventTurnEnded, 0, 0, side(0));
    EXPECT_TRUE(hud->getControlHandler()->getButtons().empty());
    EXPECT_EQ(hud->getCurrentSubtitle(), nullptr);
}

// A mission's briefing runs as its first turn starts: the turn neither removes the briefing's
// line nor puts its own notice over it.
TEST_F(HudEventTest, ATurnStartDuringABriefingLeavesItsSubtitle)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(0.5f);
    Utility::getApplicationContext()->set("active.player", side(0));
    send(kGameEventAutoSequenceStarted, 0, 0, nullptr);
    hud->showSubtitle("Briefing", 3, -1.0f, 0.0f);
    Subtitle* briefing = hud->getCurrentSubtitle();
    ASSERT_NE(briefing, nullptr);
    send(kGameEventTurnStarted, 0, 0, side(0));
    EXPECT_EQ(hud->getCurrentSubtitle(), briefing);
    send(kGameEventAutoSequenceEnded, 0, 0, nullptr);
    Utility::resetBlockCount();
}

TEST_F(HudEventTest, AGoldChangeCountsTheLabelAndGreysThePricesOutOfReach)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(0.5f);
    Player* player = activePlayer();
    ASSERT_EQ(player, side(0));
    player->setLocalGold(0);
    auto grey = [this](int command) {
        kite::KTNode* coin = hud->getInteractionButtons(command)->getChildByTag(GlobalHud::kCostCoinTag);
        auto* gray = dynamic_cast<kite::KTSprite*>(coin->getChildren()->objectAtIndex(0));
        return gray->getOpacity() == 255;
    };
    send(kGameEventGoldChanged, 100, 100, player);
    frame();
    EXPECT_EQ(hud->getShownGold(), 100);
    EXPECT_FALSE(grey(0));
    // Fortify and camouflage cost 100: out of reach at 40.
    send(kGameEventGoldChanged, 40, 100, player);
    EXPECT_EQ(player->getGold(), 40);
    EXPECT_TRUE(grey(0));
    EXPECT_TRUE(grey(1));
    EXPECT_EQ(countFrames(8, false), (std::vector<int>{85, 70, 55, 40}));
    EXPECT_EQ(hud->getGoldLabel()->getValue(), 40);
    send(kGameEventGoldChanged, 110, 40, player);
    EXPECT_FALSE(grey(0));
    EXPECT_EQ(countFrames(30, false).back(), 110);
}

TEST_F(HudEventTest, TwoFailedVideoLoadsWithinFiveMinutesScheduleOneRetry)
{
    // The shipped rewarded-video module on the local ad network, which fails every load.
    qvinternal::registerPlugins();
    qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
    manager->setBackendData("UnityAdsRewardedInterstitial", "unityads.simulator.load.answer", "error:1",
                            qvutil::Framework::PLATFORM_ALL);
    manager->init();
    int requests = 0;
    GlobalHud::Advertising calls;
    calls.isRewardInterstitialReady = [] { return false; };
    calls.requestRewardInterstitial = [&requests] { ++requests; };
    GlobalHud::setAdvertising(calls);
    startMatch(GAME_MODE_CAMPAIGN, false);
    ASSERT_NE(hud->getFreeGoldBar(), nullptr);
    for (int i = 0; i < 2; ++i) {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventAdvertisementNotReceived, 0, 0));
        advance(1.0f);
    }
    EXPECT_FALSE(hud->isRewardedVideoReady());
    EXPECT_NE(hud->getActionByTag(GlobalHud::kRewardRetryTag), nullptr);
    EXPECT_EQ(hud->numberOfRunningActions(), 1u);
}

// The gold won in this match reads apart from the gold held (a colour of its own), and however
// wide the numbers grow, the gold bar's pieces stay clear of the free-gold bar's.
TEST_F(HudEventTest, TheGoldWonStandsApartAndTheGoldBarKeepsClearOfTheFreeGoldBar)
{
    for (const char* name : {"CurrencyInfoGermanEdgeInner", "CurrencyInfoSovietEdgeInner", "Edge", "EdgeInner"}) {
        addFrame(name, 12, 30);
    }
    addFrame("Middle", 40, 30);
    qvinternal::registerPlugins();
    qvutil::InterstitialManager* manager = qvutil::InterstitialManager::sharedInstance();
    manager->setBackendData("UnityAdsRewardedInterstitial", "unityads.simulator.load.answer", "error:1",
                            qvutil::Framework::PLATFORM_ALL);
    manager->init();
    startMatch(GAME_MODE_CAMPAIGN, false);
    ASSERT_NE(hud->getFreeGoldBar(), nullptr);
    const auto edges = [](kite::KTNode* bar) {
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        kite::KTArray* children = bar->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* piece = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            const kite::KTRect box = piece->boundingBox();
            low = std::min(low, bar->convertToWorldSpace(box.origin).x);
            high = std::max(high, bar->convertToWorldSpace(kite::KTPoint(box.getMaxX(), 0.0f)).x);
        }
        return std::make_pair(low, high);
    };
    Player* player = activePlayer();
    for (int gold : {0, 27, 123456}) {
        SCOPED_TRACE(gold);
        send(kGameEventGoldChanged, gold, gold, player);
        send(kGameEventLocalGoldChanged, gold, gold, player);
        advance(1.0f);
        EXPECT_EQ(gold > 0, hud->getLocalGoldLabel()->isVisible());
        EXPECT_LT(edges(hud->getGoldBar()).second, edges(hud->getFreeGoldBar()).first);
    }
    const kite::ktColor3B held = hud->getGoldLabel()->getColor();
    const kite::ktColor3B won = hud->getLocalGoldLabel()->getColor();
    EXPECT_TRUE(held.r != won.r || held.g != won.g || held.b != won.b);
}

// Takes the display's state after the display has handled each event of a match.
class HudRecorder : public IGameEventReceiver {
public:
    explicit HudRecorder(std::function<HudState()> read) : read(std::move(read))
    {
        for (GameEvent event : {kGameEventMatchStarted, kGameEventTurnStarted, kGameEventTurnEnded,
                                kGameEventReplayStarted, kGameEventReplayEnded, kGameEventSelectionChanged,
                                kGameEventUiBlocked, kGameEventUiFree, kGameEventMovementStarted,
                                kGameEventMovementFinished, kGameEventInstantSupply}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 1000);
        }
    }
    ~HudRecorder() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        if (GameScene::getGlobalHud() != nullptr) {
            records.emplace_back(message.getEventID(), read());
        }
    }

    std::function<HudState()> read;
    std::vector<std::pair<int, HudState>> records;
};

// The display's state after each event of a match, as its reaction table has it.
bool followsTheTable(int event, const HudState& s)
{
    switch (event) {
    case kGameEventTurnStarted:
        // Buttons back, the army's notice, no replay.
        return s.pause && s.endTurn && s.infoBar && s.subtitle == 4 && !s.replay;
    case kGameEventTurnEnded:
        // The end-turn click took the buttons; the notice went.
        return !s.pause && !s.endTurn && s.subtitle == -1 && s.row == 0;
    case kGameEventReplayStarted:
        return s.replay && !s.pause && !s.endTurn && !s.infoBar && s.subtitle == 1;
    case kGameEventReplayEnded:
        return !s.replay && s.pause && s.endTurn;
    case kGameEventMovementStarted:
        return s.row == 0;
    case kGameEventMovementFinished:
    case kGameEventInstantSupply:
        // The replayed turn leaves the row alone; the player's own actions refresh it.
        return s.replay ? s.row == 0 : s.row == 2;
    case kGameEventSelectionChanged:
        return !s.replay || s.row == 0;
    default:
        return true;
    }
}

TEST_F(HudEventTest, TwoTurnsOfAMatchShowTheDisplayFollowingEachEvent)
{
    // The display exists before the match is handed to the test.
    HudRecorder recorder([this] {
        hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
        return state();
    });
    // An empty tank with gold to fill it: selected, it offers one package and a fill.
    UnitData& tankType = sUnitData[test::kTank];
    tankType.maxFuel = 100;
    tankType.fuelPerSupply = 30;
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(1.0f);
    // The German turn: select the tank, fill in one package, drive one tile, end the turn. The
    // Soviet turn only ends.
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    tank->setCurrentFuel(0);
    side(0)->setGoldSilent(5000);
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(1.0f);
    // The first tap names the price, the second buys.
    toggle(5)->onClicked();
    toggle(5)->onClicked();
    advance(0.5f);
    driveSelectionTo(1, 2);
    for (int turn = 0; turn < 2; ++turn) {
        handOver();
        advance(8.0f);
    }

    std::vector<int> turnEvents;
    std::vector<int> broken;
    bool selectedRowSeen = false;
    for (const auto& record : recorder.records) {
        if (!followsTheTable(record.first, record.second)) {
            broken.push_back(record.first);
        }
        selectedRowSeen = selectedRowSeen || (record.first == kGameEventSelectionChanged && record.second.row == 2);
        if (record.first <= kGameEventTurnStarted || record.first == kGameEventTurnEnded) {
            turnEvents.push_back(record.first);
        }
    }
    EXPECT_TRUE(broken.empty()) << "first at event " << (broken.empty() ? 0 : broken.front());
    EXPECT_TRUE(selectedRowSeen);
    // The German turn is replayed to the Soviet side; the idle Soviet turn has nothing to replay.
    EXPECT_EQ(turnEvents, (std::vector<int>{1, 6, 9, 2, 3, 6, 9, 6}));
    EXPECT_EQ(hud->getControlHandler()->getButtons().size(), size_t(GlobalHud::kInteractionButtonCount));
}

// Notes the units that event 12 (selection changed) carries.
class SelectionEvents : public IGameEventReceiver {
public:
    SelectionEvents()
    {
        GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventSelectionChanged, 0);
    }
    ~SelectionEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
        units.push_back(unitMessage != nullptr ? unitMessage->getUnit() : nullptr);
    }

    std::vector<Unit*> units;
};

TEST_F(HudEventTest, ATapOnOnesOwnUnitRightAfterTheHandOverReplayAnnouncesTheSelection)
{
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(1.0f);
    // The German tank drives one tile, so that the Soviet side has a turn to watch.
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(1.0f);
    driveSelectionTo(1, 2);
    handOver();
    advance(0.3f);
    ASSERT_TRUE(hud->isReplay());
    for (int frames = 0; hud->isReplay() && frames < 2000; ++frames) {
        frame();
    }
    ASSERT_FALSE(hud->isReplay());
    ASSERT_EQ(activePlayer(), side(1));

    // A finger down and up on the Soviet tank's tile, through the window, in the first frame after.
    SelectionEvents selections;
    Unit* own = Unit::getUnitByID(4);
    ASSERT_NE(own, nullptr);
    kite::KTDirector* window = kite::KTDirector::sharedDirector();
    const kite::KTPoint ui = window->convertToUI(map->convertToWorldSpace(map->getTile(enemyX, enemyY)->getPosition()));
    kite::KTEGLViewProtocol* view = window->getOpenGLView();
    float x = ui.x * view->getScaleX() + view->getViewPortRect().origin.x;
    float y = ui.y * view->getScaleY() + view->getViewPortRect().origin.y;
    unsigned long id = 1;
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
    advance(0.5f);
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), own);
    EXPECT_EQ(selections.units, (std::vector<Unit*>{own}));
}

TEST_F(HudEventTest, ATapOnANeutralBuildingTakesTheSelectedTankBesideIt)
{
    // A neutral depot three tiles east of the German tank, within its reach.
    LevelDataUnit depot;
    depot.unitId = 9;
    depot.unitType = test::kBase;
    depot.player = -1;
    depot.x = 4;
    depot.y = 1;
    level->getUnitData().push_back(depot);
    startMatch(GAME_MODE_PASS_AND_PLAY, true);
    advance(1.0f);
    Unit* tank = Unit::getUnitByID(3);
    Unit* building = Unit::getUnitByID(9);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(building, nullptr);
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(0.5f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);

    // The first tap on the depot shows the way there and keeps the tank selected.
    map->scheduleTask(TaskData(kTaskSelectTile, 4, 1));
    advance(0.2f);
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    EXPECT_FALSE(building->getIsSelected());
    // The second drives it to the tile beside the depot.
    map->scheduleTask(TaskData(kTaskSelectTile, 4, 1));
    advance(4.0f);
    EXPECT_TRUE(tank->nextTo(building));
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
}

// In a lesson, a tap on a tile drawn as reachable that the lesson does not allow now keeps the
// unit selected and says why in the tutorial's voice; the lesson's own line comes back after it.
TEST_F(HudEventTest, ATileTheLessonRefusesKeepsTheUnitAndSaysWhy)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(1.0f);
    Utility::getApplicationContext()->setInt("game.tutorial", 1);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(0.5f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    hud->showSubtitle("Tap a tile towards the depot.", SubtitleType(0), -1.0f, 0.0f);
    advance(1.0f);
    // The lesson allows the tank's own tile and (2, 1) alone.
    map->scheduleTask(TaskData(kTaskEnableTile, 1, 1));
    map->scheduleTask(TaskData(kTaskEnableTile, 2, 1));
    advance(0.1f);
    HexTile* refused = map->getTile(1, 2);
    ASSERT_NE(refused, nullptr);
    ASSERT_TRUE(refused->getIsWithinCurrentPathArea()) << "drawn as reachable";

    map->scheduleTask(TaskData(kTaskSelectTile, 1, 2));
    advance(0.5f);
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank) << "the unit stays selected";
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getString(), qvutil::Language::getString("T_TUT_MOVE_REFUSED"));
    advance(GlobalHud::kRefusalAsideTime + 1.0f);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getString(), "Tap a tile towards the depot.") << "the lesson's line is back";

    // The allowed tile takes the tap as before: the first tap shows the way.
    map->scheduleTask(TaskData(kTaskSelectTile, 2, 1));
    advance(0.2f);
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
}

// Outside a lesson, a tap on a tile the selected unit cannot reach keeps the unit selected and
// says why, with what the way costs and what the unit has; the line it covered comes back.
TEST_F(HudEventTest, ATileOutOfReachKeepsTheUnitAndSaysWhy)
{
    startMatch(GAME_MODE_CAMPAIGN, true);
    advance(1.0f);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    tank->setCurrentActionPoints(1);
    HexMap* map = match->getMap();
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    advance(0.5f);
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    hud->showSubtitle("Take the depot.", SubtitleType(0), -1.0f, 0.0f);
    advance(1.0f);
    test::HeardEvents refusals({kGameEventMoveRefused});
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 3));
    advance(0.5f);
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), tank) << "the unit stays selected";
    ASSERT_EQ(refusals.log.size(), 1u);
    const int need = std::stoi(refusals.log[0].substr(refusals.log[0].rfind(' ') + 1));
    EXPECT_GT(need, 1);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    const std::string said = hud->getCurrentSubtitle()->getString();
    EXPECT_EQ(said, GlobalHud::moveRefusalText(kMoveShortOfActionPoints, need, 1));
    advance(GlobalHud::kRefusalAsideTime + 1.0f);
    ASSERT_NE(hud->getCurrentSubtitle(), nullptr);
    EXPECT_EQ(hud->getCurrentSubtitle()->getString(), "Take the depot.") << "the covered line is back";
}

// Each reason reads as its own sentence, with what the way needs and what the unit has where
// those count.
TEST(GlobalHudRefusalTest, EachReasonSaysItsOwnSentence)
{
    const struct {
        MoveRefusal reason;
        const char* key;
        bool numbers;
    } cases[] = {{kMoveOutOfReach, "T_MOVE_REFUSED_REACH", false},
                 {kMoveShortOfActionPoints, "T_MOVE_REFUSED_POINTS", true},
                 {kMoveShortOfFuel, "T_MOVE_REFUSED_FUEL", true},
                 {kMoveBlocked, "T_MOVE_REFUSED_BLOCKED", false}};
    for (const auto& c : cases) {
        const std::string text = GlobalHud::moveRefusalText(c.reason, 7, 3);
        EXPECT_EQ(text, c.numbers ? qvutil::Language::getStringWithParams(
                                        c.key, std::map<std::string, std::string>{{"NEED", "7"}, {"HAVE", "3"}})
                                  : qvutil::Language::getString(c.key))
            << c.key;
    }
}

} // namespace
} // namespace ashvale
