/*
 * Drives a unit's map marker and its flag through the tasks and events the game sends them, then
 * reads back bars, colours, labels, positions and, in the last test, drawn pixels. A test places
 * its units, changes model state such as health or fuel, and schedules a task on the unit, after
 * which the marker is expected to match. The fixture registers images, sprite frames and flag
 * animations by name in shared caches before a unit is placed. Those caches, the unit data table
 * and the "active.player" entry of the application context are shared state, so a test that alters
 * the unit table for one case has to mind the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTextureCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/NodeContainer.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/hud/FractionFlag.h"
#include "game/hud/HUDComponent.h"
#include "game/hud/KTColoredProgressTimer.h"
#include "game/ui/NumberLabel.h"
#include "game/units/AbstractAttack.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;

// A side whose turns the computer plays.
class ComputerPlayer : public HumanPlayer {
public:
    // The one override: everything else stays as in HumanPlayer, so a marker that treats this side
    // differently can be going by nothing but this answer.
    bool getIsAI() override { return true; }
};

// Compares channel by channel. It is used inside EXPECT_TRUE, so a failure reports just false and
// not the two colours.
bool sameColor(const kite::ktColor3B& a, const kite::ktColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Two human sides (German 0, Soviet 1) on the fixture map; the marker's frames and bar images
// are plain white stand-ins, the triangles dark blue so that bars over them stand out.
class UnitMarkerTest : public test::UnitTest {
protected:
    // The base fixture comes first, then the players, then the images and frames the markers look
    // up by name. One test also calls SetUp and TearDown itself between its cases, so the two must
    // stay balanced and repeatable.
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        addWhiteImage("gfx/greenBar.PNG", 16, 4);
        addWhiteImage("gfx/neutralBar.PNG", 30, 6);
        addWhiteImage("gfx/numbers.PNG", 120, 18);
        // The texture is 32 by 16 with its first eight rows dark blue and the other eight white. A
        // frame that starts at y 0 therefore begins in the blue, while one at y 8 with height 8 is
        // wholly white.
        std::vector<Pixel> pixels(32 * 16, Pixel{255, 255, 255, 255});
        for (int i = 0; i < 32 * 8; ++i) {
            pixels[static_cast<size_t>(i)] = Pixel{0, 0, 96, 255};
        }
        // The reference from new belongs to the fixture until TearDown releases it.
        texture = new kite::KTTexture2D();
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 32, 16, kite::KTSize(32, 16));
        // Each side gets both marker forms: the triangle of the full form and the smaller enemy
        // mark of the compact one. The animation and its frame differ in name, as in "Flag-German"
        // and "FlagGerman00".
        for (const char* side : {"Neutral", "German", "Soviet"}) {
            addFrame(std::string("triangle") + side, 0, 18, 16);
            addFrame(std::string("enemy") + side, 0, 12, 11);
            addFrame(std::string("triangleFlag") + side, 8, 18, 8);
            addFlagAnimation(std::string("Flag-") + side, std::string("Flag") + side + "00");
        }
        // Belongs to no side. The capture test gives it to a unit type through flagName.
        addFlagAnimation("Flag-Special", "FlagSpecial00");
        // These icons are 8 wide, the width the placement test reckons with when it expects a
        // gauge 8 * 1.3 to the right of its icon.
        for (const char* name : {"triangleShot", "smallWings", "wing", "attackLeft", "triangleExtention1",
                                 "triangleExtention2", "ammo icon", "fuel icon", "supplies icon", "slot icon",
                                 "countdown icon", "iconAttackActive", "iconSupplyActive", "iconCaptureActive",
                                 "iconRestockActive", "iconBoardActive", "iconBoardBunkerActive", "iconAlertActive"}) {
            addFrame(name, 8, 8, 8);
        }
        // Written through a reference into the shared table, so it holds for each tank placed
        // afterwards. With a maximum of 100, a tank's fuel count is also its percentage, which the
        // gauge test relies on.
        UnitData& tank = sUnitData[test::kTank];
        tank.combat.maxAttacks = 1;
        tank.combat.damage = 40;
        tank.maxFuel = 100;
    }

    // The animation and texture caches outlive the test, so entries left in them would be found by
    // the next one. The fade test has already removed "Flag-Soviet" when this runs, so the removal
    // must put up with a name that is gone.
    void TearDown() override
    {
        for (const char* name : {"Flag-Neutral", "Flag-German", "Flag-Soviet", "Flag-Special"}) {
            kite::KTAnimationCache::sharedAnimationCache()->removeAnimationByName(name);
        }
        texture->release();
        UnitTest::TearDown();
        kite::KTTextureCache::sharedTextureCache()->removeAllTextures();
    }

    // Files a white image in the shared texture cache under the given key, so no image file is
    // needed. ASSERT_TRUE leaves just this function when it fails; SetUp carries on with its next
    // line.
    static void addWhiteImage(const char* key, int width, int height)
    {
        std::vector<Pixel> pixels(static_cast<size_t>(width * height), Pixel{255, 255, 255, 255});
        auto* image = new kite::KTImage();
        // The length is in bytes, four to a pixel: the 16 by 4 bar has 64 pixels and so 256 bytes.
        ASSERT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size() * 4),
                                             kite::KTImage::kFmtRawData, width, height));
        kite::KTTextureCache::sharedTextureCache()->addUIImage(image, key);
        image->release();
    }

    // Cuts a frame from the left edge of the one shared texture. A rectangle may be larger than
    // the 32 by 16 texture, as in the forecast test, which reads boxes and no pixels.
    void addFrame(const std::string& name, float y, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, y, width, height)), name.c_str());
    }

    // The frame has to be registered first, because the animation fetches it back from the cache
    // by name. One frame is enough: the tests ask which animation a flag has, not how it plays.
    void addFlagAnimation(const std::string& name, const std::string& frame)
    {
        addFrame(frame, 8, 24, 8);
        kite::KTArray* frames = kite::KTArray::create();
        frames->addObject(kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame.c_str()));
        kite::KTAnimationCache::sharedAnimationCache()->addAnimation(
            kite::KTAnimation::createWithSpriteFrames(frames, 0.1f), name.c_str());
    }

    // Owner 0 is the German side, 1 the Soviet side and -1 no side at all, which gives a base the
    // neutral flag. Unit types and their data must be set up before this call if the new unit is
    // to start from them.
    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    // The cast yields null when the component under this name is of another class.
    static HUDComponent* marker(Unit* unit) { return dynamic_cast<HUDComponent*>(unit->getComponent("hud")); }
    static FractionFlag* flagOf(Unit* unit)
    {
        return dynamic_cast<FractionFlag*>(unit->getComponent("fraction_flag"));
    }
    static AbstractAttack* weapon(Unit* unit) { return dynamic_cast<AbstractAttack*>(unit->getCombatComp()); }
    // Returns the cached object itself. The flag tests compare pointers, so a flag has to hold
    // this very animation and not an equal copy.
    static kite::KTAnimation* animation(const char* name)
    {
        return kite::KTAnimationCache::sharedAnimationCache()->animationByName(name);
    }

    // Goes through the shared dispatcher instead of to one unit as scheduleTask does, so a single
    // turn start can change the markers of both sides.
    static void send(const Message& message) { GameEventDispatcher::sharedInstance()->sendMessage(message); }

    // The window point of a marker element's centre: the container draws with its unit's
    // transform, so the element goes up to the container, then through the unit to the window.
    static kite::KTPoint windowPointOf(Unit* unit, kite::KTNode* element)
    {
        NodeContainer* container = marker(unit)->getContainer();
        const kite::KTSize size = element->getContentSize();
        // World space serves just as a stepping stone: whatever lies above the container is
        // applied on the way out and taken off again on the way back, which leaves the centre in
        // the container's own coordinates.
        kite::KTPoint point = container->convertToNodeSpace(
            element->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, size.height * 0.5f)));
        // The container's own transform and the unit's are applied by hand from here, in that
        // order, because that is how the container is drawn.
        point = __KTPointApplyAffineTransform(point, container->nodeToParentTransform());
        return unit->convertToWorldSpace(point);
    }

    // Backs the frames that addFrame cuts; created in SetUp and released in TearDown.
    kite::KTTexture2D* texture = nullptr;
};

TEST_F(UnitMarkerTest, HealthPercentageShowsASliverForTheLivingAndNothingForTheDead)
{
    struct Case {
        int health;
        int maxHealth;
        int percentage;
    };
    // A living unit reads at least 2, so 1 of 100 gives 2 and not 1. Other values are cut down to
    // a whole percent: 3 of 7 is 42.86 and gives 42.
    const Case cases[] = {{100, 100, 100}, {50, 100, 50}, {1, 100, 2}, {2, 100, 2}, {0, 100, 0}, {-5, 100, 0},
                          {3, 7, 42}};
    for (const Case& c : cases) {
        const int p = HUDComponent::healthPercentage(c.health, c.maxHealth);
        // A dead unit may come out as zero or below, so negative results are read as zero before
        // comparing.
        EXPECT_EQ(c.percentage, p < 0 ? 0 : p) << c.health << "/" << c.maxHealth;
    }

    Unit* tank = place(1, test::kTank, 0, 1, 1);
    ASSERT_NE(nullptr, marker(tank));
    ASSERT_NE(nullptr, marker(tank)->getHealthBar());
    tank->setCurrentHealth(1);
    // The refresh task makes the marker take over the health set above. It has to fill the bars of
    // both forms, whichever of them is showing.
    tank->scheduleTask(TaskData(kTaskRefresh));
    EXPECT_FLOAT_EQ(2.0f, marker(tank)->getHealthBar()->getPercentage());
    EXPECT_FLOAT_EQ(2.0f, marker(tank)->getCompactHealthBar()->getPercentage());
    tank->setCurrentHealth(0);
    tank->scheduleTask(TaskData(kTaskRefresh));
    EXPECT_FLOAT_EQ(0.0f, marker(tank)->getHealthBar()->getPercentage());
}

TEST_F(UnitMarkerTest, ALethalPreviewShowsAnEmptyGreenBarOverAPulsingRedOne)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    // Health 5 is below the expected damage, which the test after this one asserts to be more than
    // 5, so the previewed blow is lethal.
    defender->setCurrentHealth(5);
    defender->scheduleTask(TaskData(kTaskRefresh));
    HUDComponent* hud = marker(defender);
    // Another side's unit shows the compact form, where its preview runs.
    ASSERT_TRUE(hud->isCompact());
    defender->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, defender, false, false, 0, 0));
    EXPECT_FLOAT_EQ(0.0f, hud->getHealthBar()->getPercentage());
    EXPECT_FLOAT_EQ(0.0f, hud->getCompactHealthBar()->getPercentage());
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_HEALTH, hud->getCompactHealthBar()->getColor()));
    // The full form's loss bar stays hidden, since this marker shows its compact form.
    EXPECT_FALSE(hud->getHealthLossBar()->isVisible());
    KTColoredProgressTimer* loss = hud->getCompactHealthLossBar();
    EXPECT_TRUE(loss->isVisible());
    // The red bar keeps the health from before the blow, 5, while the green bar over it shows what
    // would be left, 0. The red that stays uncovered is the loss.
    EXPECT_FLOAT_EQ(5.0f, loss->getPercentage());
    EXPECT_GT(loss->numberOfRunningActions(), 0u);
    // Half-way through the pulse the bar is darker than red.
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_LT(loss->getColor().r, 255);

    defender->scheduleTask(TaskData(kTaskClearAttackPreview));
    EXPECT_FALSE(loss->isVisible());
    // The pulse was cut off part-way at a darker red, so the colour has to be put back for the
    // next preview to start from red.
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_HEALTH_LOSS, loss->getColor()));
    EXPECT_FLOAT_EQ(5.0f, hud->getCompactHealthBar()->getPercentage());
}

TEST_F(UnitMarkerTest, APreviewNamesTheExpectedLossBesideTheBarUntilItEnds)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    NumberLabel* label = marker(defender)->getExpectedLossLabel();
    ASSERT_NE(nullptr, label);
    EXPECT_FALSE(label->isVisible());
    // A loss within the unit's health is named as it is; a lethal one is the health that is left.
    const int expected = CombatRules::calculateDamage(attacker, defender, DamageRoll::Expected).amount;
    // Keeps the two cases below apart: at health 5 the blow must exceed what is left, so that a
    // label showing 5 proves the loss was capped.
    ASSERT_GT(expected, 5);
    struct Case {
        int health;
        int shown;
    };
    // The same defender serves both cases, so each one clears its preview and checks that the
    // label is gone before the health changes again.
    for (const Case& c : {Case{defender->getMaxHealth(), expected}, Case{5, 5}}) {
        defender->setCurrentHealth(c.health);
        defender->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, defender, false, false, 0, 0));
        EXPECT_TRUE(label->isVisible()) << c.health;
        EXPECT_EQ(c.shown, label->getValue()) << c.health;
        defender->scheduleTask(TaskData(kTaskClearAttackPreview));
        EXPECT_FALSE(label->isVisible()) << c.health;
    }
}

// Choosing a target previews the exchange on both markers: the attacker's shows the counter-attack
// only where the target is expected to survive, as the rules strike it back.
TEST_F(UnitMarkerTest, TheAttackersPreviewShowsACounterAttackOnlyFromATargetExpectedToSurvive)
{
    // Puts a human side on turn. While a computer's side is on turn the marker ignores previews,
    // as a later test shows.
    Utility::getApplicationContext()->set("active.player", player(0));
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    NumberLabel* attackerLoss = marker(attacker)->getExpectedLossLabel();
    ASSERT_NE(nullptr, attackerLoss);
    struct Case {
        int health;
        bool answered;
    };
    for (const Case& c : {Case{defender->getMaxHealth(), true}, Case{5, false}}) {
        SCOPED_TRACE(c.health);
        defender->setCurrentHealth(c.health);
        // Taken after the health is set, because the forecast depends on it: at 5 the target is
        // expected to fall and the counter-attack drops out.
        const CombatForecast forecast = CombatRules::expectedForecast(attacker, defender);
        // The defender could strike back either way: only its expected end holds the answer back.
        ASSERT_TRUE(forecast.canAnswer);
        ASSERT_GT(forecast.answerDamage, 0);
        ASSERT_EQ(c.answered, forecast.counterAttack);

        // Worked out again for each case, since the previous one ended by clearing the attack
        // targets, and before the tap that picks one of them.
        weapon(attacker)->calculateAttackableUnits(false);
        attacker->scheduleTask(ObjectTaskData(kTaskObjectTapped, defender));
        EXPECT_TRUE(marker(defender)->getExpectedLossLabel()->isVisible());
        EXPECT_EQ(c.answered, attackerLoss->isVisible());
        // What the attacker's bar reads with no loss previewed. It goes through the marker's own
        // rounding, so the comparisons below can be exact.
        const float whole = static_cast<float>(HUDComponent::healthPercentage(attacker->getCurrentHealth(),
                                                                              attacker->getMaxHealth()));
        if (c.answered) {
            EXPECT_EQ(forecast.counterDamage(), attackerLoss->getValue());
            EXPECT_LT(marker(attacker)->getHealthBar()->getPercentage(), whole);
        } else {
            EXPECT_FLOAT_EQ(whole, marker(attacker)->getHealthBar()->getPercentage());
            // Nor does the marker show an answer when asked for one.
            attacker->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, defender, true, false, 0, 0));
            EXPECT_FALSE(attackerLoss->isVisible());
            EXPECT_FLOAT_EQ(whole, marker(attacker)->getHealthBar()->getPercentage());
        }
        weapon(attacker)->clearAttackTargets(false);
        EXPECT_FALSE(attackerLoss->isVisible());
    }
    EXPECT_EQ(attacker->getMaxHealth(), attacker->getCurrentHealth()) << "a preview strikes no blow";
}

// The window box of a node drawn in a unit's icon container: from the node to the container, which
// draws with its unit's transform, then through the unit to the window.
kite::KTRect iconLayerBox(Unit* unit, kite::KTNode* node)
{
    NodeContainer* container = dynamic_cast<HUDComponent*>(unit->getComponent("hud"))->getIconContainer();
    const kite::KTSize size = node->getContentSize();
    // The node's transform comes first and the container's second, so a corner passes from the
    // node into the container and then into the unit.
    const kite::KTAffineTransform toUnit =
        kite::KTAffineTransformConcat(node->nodeToParentTransform(), container->nodeToParentTransform());
    // Each limit starts far outside the window on the wrong side, so the first corner replaces all
    // four.
    float left = 1e9f;
    float right = -1e9f;
    float bottom = 1e9f;
    float top = -1e9f;
    // All four corners are carried over, not just two opposite ones, so the box still encloses the
    // node if a transform on the way turns or mirrors it.
    for (const kite::KTPoint& corner : {kite::KTPoint(0.0f, 0.0f), kite::KTPoint(size.width, 0.0f),
                                        kite::KTPoint(0.0f, size.height), kite::KTPoint(size.width, size.height)}) {
        const kite::KTPoint at = unit->convertToWorldSpace(__KTPointApplyAffineTransform(corner, toUnit));
        left = std::min(left, at.x);
        right = std::max(right, at.x);
        bottom = std::min(bottom, at.y);
        top = std::max(top, at.y);
    }
    return kite::KTRect(left, bottom, right - left, top - bottom);
}

// Both points must be in the same space; the callers pass window points.
float distance(const kite::KTPoint& a, const kite::KTPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Choosing a target shows both forecasts: each beside its own unit's marker, nearer it than the
// other unit's, over no icon shown on the map and not over each other, wherever the target stands
// and wherever a second enemy's crosshair takes the first place beside a marker.
TEST_F(UnitMarkerTest, EachForecastStandsBesideItsOwnUnitClearOfEveryIcon)
{
    struct Case {
        const char* name;
        int targetX, targetY;
        // A second enemy in reach, whose crosshair shows too; x -1 for none.
        int otherX, otherY;
    };
    // The attacker stands at (1, 2), an even row: its neighbours right (2, 2), left (0, 2), upper
    // right (1, 3), upper left (0, 3), lower right (1, 1).
    const Case cases[] = {
        {"right", 2, 2, -1, -1},
        {"left", 0, 2, -1, -1},
        {"upper right", 1, 3, -1, -1},
        {"lower right", 1, 1, -1, -1},
        {"right, an enemy upper right", 2, 2, 1, 3},
        {"left, an enemy upper left", 0, 2, 0, 3},
        {"upper right, an enemy right", 1, 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game's proportions on the fixture's tiles of 64 points (the game's are 34): units,
        // crosshairs and markers as large against a tile as the game draws them.
        const float k = 64.0f / 34.0f;
        // With k at 64/34, a width of 34 * k is 64, one full tile, and 30 * k is about 56.5. The
        // icon and marker frames here take the place of the small ones SetUp registered under the
        // same names, so they must come before the units are placed.
        addFrame("RedUnit", 0, 34 * k, 30 * k);
        addFrame("iconAttackActive", 0, 30 * k, 30 * k);
        for (const char* side : {"German", "Soviet"}) {
            addFrame(std::string("triangle") + side, 0, 18 * k, 16 * k);
            addFrame(std::string("enemy") + side, 0, 12 * k, 11 * k);
        }
        Utility::getApplicationContext()->set("active.player", player(0));
        Unit* attacker = place(1, test::kTank, 0, 1, 2);
        Unit* target = place(2, test::kTank, 1, c.targetX, c.targetY);
        if (c.otherX >= 0) {
            place(3, test::kTank, 1, c.otherX, c.otherY);
        }
        weapon(attacker)->calculateAttackableUnits(false);
        // The crosshairs fade in.
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        attacker->scheduleTask(ObjectTaskData(kTaskObjectTapped, target));
        ASSERT_EQ(weapon(attacker)->getTargetUnit(), target);
        // Without a counter-attack the attacker would show no forecast, and the checks on its box
        // below would have nothing to look at.
        ASSERT_TRUE(CombatRules::expectedForecast(attacker, target).counterAttack);

        // Gathers the boxes of the icons visible on every unit, the attacker's own included, as a
        // forecast must keep clear of them all.
        std::vector<kite::KTRect> icons;
        for (const auto& entry : Unit::getUnitList()) {
            for (int i = 0; i < HUD_ICON_COUNT; ++i) {
                kite::KTSprite* icon = marker(entry.second)->getActionTargetIcon(static_cast<HUDInteractionIcon>(i));
                if (icon->isVisible()) {
                    icons.push_back(iconLayerBox(entry.second, icon));
                }
            }
        }
        // With no icon on show the overlap checks below would pass without testing anything.
        ASSERT_FALSE(icons.empty());
        std::vector<kite::KTRect> forecasts;
        // Target first, attacker second: forecasts[0] and forecasts[1] below follow this order.
        for (Unit* own : {target, attacker}) {
            Unit* other = own == target ? attacker : target;
            kite::KTNode* forecast = marker(own)->getForecast();
            ASSERT_TRUE(forecast->isVisible());
            ASSERT_TRUE(marker(own)->getExpectedLossLabel()->isVisible());
            const kite::KTRect box = iconLayerBox(own, forecast);
            const kite::KTPoint centre(box.getMidX(), box.getMidY());
            // Each form has a mark of its own, so the one to measure from depends on whether the
            // marker is compact.
            kite::KTSprite* ownMark =
                marker(own)->isCompact() ? marker(own)->getEnemyTriangle() : marker(own)->getTriangle();
            kite::KTSprite* otherMark =
                marker(other)->isCompact() ? marker(other)->getEnemyTriangle() : marker(other)->getTriangle();
            // The forecast hangs in the icon container and the marks in the marker's main
            // container, so both are brought to window points before they are compared.
            EXPECT_LT(distance(centre, windowPointOf(own, ownMark)), distance(centre, windowPointOf(other, otherMark)))
                << "unit " << own->getID();
            for (const kite::KTRect& icon : icons) {
                EXPECT_FALSE(box.intersectsRect(icon)) << "unit " << own->getID();
            }
            // Nor over another unit, where it would read as that unit's.
            for (const auto& entry : Unit::getUnitList()) {
                kite::KTRect drawn;
                // The unit's own drawing is left out, as its forecast belongs beside it. The box
                // is read only when drawnBox reports that it has one.
                if (entry.second != own && HUDComponent::drawnBox(entry.second, drawn)) {
                    EXPECT_FALSE(box.intersectsRect(drawn)) << "unit " << own->getID() << " over " << entry.first;
                }
            }
            forecasts.push_back(box);
        }
        EXPECT_FALSE(forecasts[0].intersectsRect(forecasts[1]));
        // googletest runs these once around the whole test, so each case calls them itself to get
        // an empty map and the ids 1 to 3 free again. The SetUp of the last case is matched by the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// A forecast whose loss destroys its unit, or is none, says so in words below its number.
TEST_F(UnitMarkerTest, AForecastSaysWhenTheExchangeDestroysAUnitOrDoesNoDamage)
{
    Utility::getApplicationContext()->set("active.player", player(0));
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    const std::string destroyed = qvutil::Language::getString("T_FORECAST_DESTROYED");
    const std::string nothing = qvutil::Language::getString("T_FORECAST_NO_DAMAGE");
    // If both texts came out alike, the cases below could not tell one note from the other.
    ASSERT_NE(destroyed, nothing);
    struct Case {
        const char* name;
        int attackerHealth;
        int defenderHealth;
        float strength;
        // The words under the target's forecast and the attacker's; "-" where that forecast is not shown.
        std::string targetNote;
        std::string attackerNote;
    };
    const Case cases[] = {
        {"a blow each", 100, 100, 1.0f, "", ""},
        {"the attack destroys the target", 100, 5, 1.0f, destroyed, "-"},
        {"the counter-attack destroys the attacker", 5, 100, 1.0f, "", destroyed},
        {"weapons that cannot hurt tanks", 100, 100, 0.0f, nothing, nothing},
    };
    // Both units are tanks and share this entry, so one strength weakens the attack and the
    // counter-attack alike. That is why the last case expects the no-damage note on both markers.
    std::vector<float>& strong = sUnitData[test::kTank].combat.strongAgainst;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same factor goes into each slot, so it makes no difference which one the rules read
        // for a tank.
        strong.assign(8, c.strength);
        attacker->setCurrentHealth(c.attackerHealth);
        defender->setCurrentHealth(c.defenderHealth);
        weapon(attacker)->calculateAttackableUnits(false);
        attacker->scheduleTask(ObjectTaskData(kTaskObjectTapped, defender));
        for (Unit* own : {defender, attacker}) {
            const std::string& expected = own == defender ? c.targetNote : c.attackerNote;
            kite::KTLabelTTF* note = marker(own)->getForecastNote();
            // Applies to the attacker in the second case: a target with 5 health is destroyed and
            // strikes no blow back, so there is nothing to forecast for the attacker.
            if (expected == "-") {
                EXPECT_FALSE(marker(own)->getForecast()->isVisible());
                continue;
            }
            ASSERT_TRUE(marker(own)->getForecast()->isVisible()) << "unit " << own->getID();
            // A note that does not exist and one that is hidden both count as empty text, so the
            // marker is free to create it when first needed.
            EXPECT_EQ(expected, note != nullptr && note->isVisible() ? std::string(note->getString()) : "")
                << "unit " << own->getID();
            // Read at a glance: large enough, red for a unit lost, pale blue for no damage.
            if (note != nullptr && note->isVisible()) {
                EXPECT_GE(note->getFontSize(), 12.0f);
                const kite::ktColor3B colour = note->getColor();
                if (expected == destroyed) {
                    EXPECT_TRUE(colour.r > 200 && colour.g < 120 && colour.b < 120) << "red";
                } else {
                    EXPECT_TRUE(colour.b > 200 && colour.r < 200) << "pale blue";
                }
            }
            // A loss of nothing shows no number.
            EXPECT_EQ(expected != nothing, marker(own)->getExpectedLossLabel()->isVisible()) << "unit " << own->getID();
        }
        // Ends this exchange before the next case changes health and strength, and takes both
        // forecasts down.
        weapon(attacker)->clearAttackTargets(false);
        EXPECT_FALSE(marker(defender)->getForecast()->isVisible());
        EXPECT_FALSE(marker(attacker)->getForecast()->isVisible());
    }
    // The unit table outlives this test, so the factors must not stay behind in it.
    strong.clear();
}

TEST_F(UnitMarkerTest, ARemovedMarkerLeavesNoActionRunning)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    // Low enough to make the preview lethal, which is what sets the loss bar pulsing.
    defender->setCurrentHealth(5);
    HUDComponent* hud = marker(defender);
    defender->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, defender, false, false, 0, 0));
    KTColoredProgressTimer* loss = hud->getCompactHealthLossBar();
    // Removing the component may drop the last other reference to the bar. The extra one keeps the
    // pointer valid for counting its actions afterwards and is given back at the end.
    loss->retain();
    // Makes sure a pulse was running at all; otherwise a count of zero after the removal would
    // prove nothing.
    ASSERT_GT(loss->numberOfRunningActions(), 0u);
    // A carried or dying unit's marker is disabled first, then removed.
    hud->disableComponent();
    hud->removeComponent();
    EXPECT_EQ(loss->numberOfRunningActions(), 0u);
    loss->release();
}

TEST_F(UnitMarkerTest, GaugesTurnToWarningAndBlackAtTheirThresholds)
{
    struct CountCase {
        int count;
        kite::ktColor3B color;
    };
    // No rounds left is its own colour, exactly one is the warning, and from two on the gauge is
    // normal.
    for (const CountCase& c : {CountCase{0, HUDComponent::COLOR_EMPTY}, CountCase{1, HUDComponent::COLOR_WARNING},
                               CountCase{2, HUDComponent::COLOR_NORMAL}, CountCase{9, HUDComponent::COLOR_NORMAL}}) {
        EXPECT_TRUE(sameColor(c.color, HUDComponent::countColor(c.count))) << c.count;
    }
    struct FuelCase {
        int fuel;
        int maxFuel;
        kite::ktColor3B color;
    };
    // The warning reaches up to and including a fifth of the maximum: 20 of 100 and 6 of 30 are
    // both 20 percent, while 21 percent and 7 of 30, about 23, are normal.
    for (const FuelCase& c : {FuelCase{0, 100, HUDComponent::COLOR_EMPTY}, FuelCase{20, 100, HUDComponent::COLOR_WARNING},
                              FuelCase{21, 100, HUDComponent::COLOR_NORMAL}, FuelCase{6, 30, HUDComponent::COLOR_WARNING},
                              FuelCase{7, 30, HUDComponent::COLOR_NORMAL}}) {
        EXPECT_TRUE(sameColor(c.color, HUDComponent::fuelColor(c.fuel, c.maxFuel))) << c.fuel << "/" << c.maxFuel;
    }

    Unit* tank = place(1, test::kTank, 0, 1, 1);
    HUDComponent* hud = marker(tank);
    ASSERT_NE(nullptr, hud->getAmmunitionGauge().bar);
    ASSERT_NE(nullptr, hud->getFuelGauge().bar);
    weapon(tank)->setCurrentAmmunition(1);
    tank->setCurrentFuel(20);
    tank->scheduleTask(TaskData(kTaskRefresh));
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_WARNING, hud->getAmmunitionGauge().bar->getColor()));
    EXPECT_FLOAT_EQ(10.0f, hud->getAmmunitionGauge().bar->getPercentage());
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_WARNING, hud->getFuelGauge().bar->getColor()));
    EXPECT_FLOAT_EQ(20.0f, hud->getFuelGauge().bar->getPercentage());
    // The two gauges now move in opposite directions: ammunition falls from warning to empty while
    // one more unit of fuel lifts that gauge back to normal, so colours must recover as well as
    // worsen.
    weapon(tank)->setCurrentAmmunition(0);
    tank->setCurrentFuel(21);
    tank->scheduleTask(TaskData(kTaskRefresh));
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_EMPTY, hud->getAmmunitionGauge().bar->getColor()));
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_NORMAL, hud->getFuelGauge().bar->getColor()));
    // The background keeps the empty colour while the bar in front is normal, so just the bar
    // follows the level.
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_EMPTY, hud->getFuelGauge().background->getColor()));

    // An aircraft without turns left shows "0" in the warning colour.
    Unit* plane = place(2, test::kAircraft, 0, 3, 1);
    plane->scheduleTask(TaskData(kTaskRefresh));
    kite::KTLabelAtlas* turns = marker(plane)->getFlightTurnsLabel();
    ASSERT_NE(nullptr, turns);
    EXPECT_STREQ("0", turns->getString());
    EXPECT_TRUE(sameColor(HUDComponent::COLOR_WARNING, turns->getColor()));
}

TEST_F(UnitMarkerTest, ComputerTurnsAndReplaysLeaveSelectionAndPreviewAlone)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    HUDComponent* hud = marker(defender);
    // Sends the three tasks a human player's turn would answer to, namely selection, preview and
    // attack markers, and expects no trace of any. The defender has full health, so an untouched
    // bar reads 100.
    auto check = [&](const char* when) {
        defender->scheduleTask(TaskData(kTaskSelected));
        EXPECT_FALSE(hud->isExtended()) << when;
        defender->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, defender, false, false, 0, 0));
        EXPECT_FLOAT_EQ(100.0f, hud->getHealthBar()->getPercentage()) << when;
        EXPECT_FALSE(hud->getHealthLossBar()->isVisible()) << when;
        defender->scheduleTask(TaskData(kTaskShowAttackMarkers, 0, 0));
        EXPECT_FALSE(hud->getActionTargetIcon(HUD_ICON_ATTACK)->isVisible()) << when;
    };

    // This player is not one of the two on the map; the context entry alone puts the computer on
    // turn.
    kite::KTArray* players = kite::KTArray::create();
    players->addObject(Player::createWithFraction<ComputerPlayer>(PLAYER_FRACTION_SOVIET, 1, 0, 0, 0));
    Utility::getApplicationContext()->set("active.player", players->objectAtIndex(0));
    check("computer turn");

    // A human is on turn again, so in the second round just the running replay can hold the tasks
    // back.
    Utility::getApplicationContext()->set("active.player", player(0));
    send(PlayerMessage(kGameEventReplayStarted, 0, 0, player(0)));
    EXPECT_TRUE(hud->isReplayRunning());
    check("replay");

    // Once the replay ends the same tasks take effect.
    send(PlayerMessage(kGameEventReplayEnded, 0, 0, player(0)));
    // Shows that the checks above could have failed: the same selection and marker tasks do work
    // on this unit once nothing blocks them.
    defender->scheduleTask(TaskData(kTaskSelected));
    EXPECT_TRUE(hud->isExtended());
    defender->scheduleTask(TaskData(kTaskShowAttackMarkers, 0, 0));
    EXPECT_TRUE(hud->getActionTargetIcon(HUD_ICON_ATTACK)->isVisible());
}

TEST_F(UnitMarkerTest, ATurnStartShowsTheFullFormForTheSideOnTurnOnly)
{
    Unit* own = place(1, test::kTank, 0, 1, 1);
    Unit* enemy = place(2, test::kTank, 1, 3, 1);
    // Side 1 is on turn, so the unit called enemy is the one that gets the full form and the one
    // called own turns compact.
    Utility::getApplicationContext()->set("active.player", player(1));
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, player(1)));
    EXPECT_TRUE(marker(own)->isCompact());
    EXPECT_FALSE(marker(enemy)->isCompact());
    EXPECT_TRUE(marker(enemy)->isIdleRunning());
    // A turn start leaves the unit as not having acted; the movement task below is what marks it.
    EXPECT_FALSE(marker(enemy)->hasActed());
    enemy->scheduleTask(TaskData(kTaskMovementStarted));
    EXPECT_TRUE(marker(enemy)->hasActed());
}

TEST_F(UnitMarkerTest, IconsArePlacedBySideAndWidth)
{
    struct Case {
        int side;
        int labelLength;
        bool wide;
        float x;
    };
    // In the side 1 rows a label of one character shifts the icon, from 25 to 31 or, when wide,
    // from 33 to 42, while a length of two gives the same place as no label. A side other than -1,
    // 0 and 1 yields 0.
    const Case cases[] = {{1, 0, false, 25}, {1, 0, true, 33},  {1, 1, false, 31}, {1, 1, true, 42},
                          {1, 2, false, 25}, {1, 2, true, 33},  {0, 0, false, 17}, {0, 0, true, 17},
                          {0, 1, false, 23}, {0, 1, true, 27},  {0, 3, true, 17},  {-1, 0, false, 11},
                          {-1, 1, true, 9},  {2, 0, false, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.x, HUDComponent::iconX(c.side, c.labelLength, c.wide))
            << c.side << " " << c.labelLength << " " << c.wide;
    }

    // A tank has a wide extension: fuel to the left (-1), ammunition to the right (1), each
    // gauge 1.3 icon widths right of its icon.
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    tank->scheduleTask(TaskData(kTaskRefresh));
    const HUDComponent::Gauge& fuel = marker(tank)->getFuelGauge();
    const HUDComponent::Gauge& ammunition = marker(tank)->getAmmunitionGauge();
    EXPECT_FLOAT_EQ(9.0f, fuel.icon->getPositionX());
    // That is 9 + 10.4 = 19.4 for the bar and its background alike, so the one lies exactly over
    // the other.
    EXPECT_FLOAT_EQ(9.0f + 8.0f * 1.3f, fuel.bar->getPositionX());
    EXPECT_FLOAT_EQ(9.0f + 8.0f * 1.3f, fuel.background->getPositionX());
    EXPECT_FLOAT_EQ(33.0f, ammunition.icon->getPositionX());

    // Sets: centred round side 0, stepping left of the first for side 1.
    kite::KTSprite* set[3];
    // Taken by reference, so the loop fills the array itself. The sprites are not added to any
    // parent; just their positions are read.
    for (kite::KTSprite*& sprite : set) {
        sprite = kite::KTSprite::createWithSpriteFrameName("slot icon");
    }
    // The base of 17 is the table's place for side 0 without a label. The three sprites land at
    // 12.5, 21 and 29.5, the middle one on the centre.
    marker(tank)->repositionIconSet(set, 3, 0, false);
    EXPECT_FLOAT_EQ(17.0f + 4.0f - 8.5f, set[0]->getPositionX());
    EXPECT_FLOAT_EQ(17.0f + 4.0f, set[1]->getPositionX());
    EXPECT_FLOAT_EQ(17.0f + 4.0f + 8.5f, set[2]->getPositionX());
    // Just the first two sprites are passed. From the table's 33 for a wide side 1 the first lands
    // at 53 and the second 8.5 to its left, at 44.5.
    marker(tank)->repositionIconSet(set, 2, 1, true);
    EXPECT_FLOAT_EQ(33.0f + 12.0f + 8.0f, set[0]->getPositionX());
    EXPECT_FLOAT_EQ(33.0f + 12.0f + 8.0f - 8.5f, set[1]->getPositionX());
}

TEST_F(UnitMarkerTest, CaptureSwitchesTheFlagToTheCaptorsSide)
{
    Unit* base = place(1, test::kBase, -1, 1, 1);
    Unit* captor = place(2, test::kInfantry, 0, 2, 1);
    FractionFlag* flag = flagOf(base);
    ASSERT_NE(nullptr, flag);
    EXPECT_EQ(animation("Flag-Neutral"), flag->getAnimation());
    ASSERT_NE(nullptr, flag->getDrawable());
    // The flag sprite hangs from the base's own drawable, so it moves and draws with the base.
    EXPECT_EQ(base->getPrimaryDrawable()->getDrawable(), flag->getDrawable()->getParent());
    // The task names the captor first and the captured unit second.
    base->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, captor, base));
    EXPECT_EQ(animation("Flag-German"), flag->getAnimation());
    // The new side's flag must hang from the base as the old one did, whether the sprite was kept
    // or replaced.
    EXPECT_EQ(base->getPrimaryDrawable()->getDrawable(), flag->getDrawable()->getParent());
    // Another unit's capture leaves this flag alone.
    Unit* other = place(3, test::kBase, 1, 3, 1);
    // The base receives this task, yet the captured unit it names is the infantry. The flag has to
    // check that second unit and not just act on arrival.
    base->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, other, captor));
    EXPECT_EQ(animation("Flag-German"), flag->getAnimation());

    // A type with a flag of its own keeps it until captured.
    sUnitData[test::kBase].hasOwnFlag = true;
    // Set before the next base is placed, which is expected to show this flag from the start
    // although it belongs to side 1.
    sUnitData[test::kBase].flagName = "Flag-Special";
    Unit* special = place(4, test::kBase, 1, 4, 1);
    EXPECT_EQ(animation("Flag-Special"), flagOf(special)->getAnimation());
    special->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, captor, special));
    EXPECT_EQ(animation("Flag-German"), flagOf(special)->getAnimation());
    // Switched off again in the shared table, or bases placed later would start with this flag
    // too.
    sUnitData[test::kBase].hasOwnFlag = false;
}

TEST_F(UnitMarkerTest, FlagFadesAndAMissingAnimationLeavesNoFlag)
{
    Unit* base = place(1, test::kBase, 0, 1, 1);
    kite::KTNode* sprite = flagOf(base)->getDrawable();
    ASSERT_NE(nullptr, sprite);
    // Opacity belongs to this protocol and not to the plain node, hence the cast.
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(sprite);
    // With both times zero the opacity drops at once, but the sprite is expected to be hidden only
    // after the two frames below. The fade-in has no such wait: opacity and visibility are both
    // back straight away.
    base->scheduleTask(TaskData(kTaskFadeOut, 0.0f, 0.0f));
    EXPECT_EQ(0, rgba->getOpacity());
    frame();
    frame();
    EXPECT_FALSE(sprite->isVisible());
    base->scheduleTask(TaskData(kTaskFadeIn, 0.0f, 0.0f));
    EXPECT_EQ(255, rgba->getOpacity());
    EXPECT_TRUE(sprite->isVisible());

    // Taken away before the Soviet capture, so the switch finds no animation for the new side. The
    // base must then show no flag rather than keep the former owner's.
    kite::KTAnimationCache::sharedAnimationCache()->removeAnimationByName("Flag-Soviet");
    Unit* captor = place(2, test::kInfantry, 1, 2, 1);
    base->scheduleTask(UnitInteractionTaskData(kTaskCaptureCycleEnded, captor, base));
    EXPECT_EQ(nullptr, flagOf(base)->getDrawable());
    EXPECT_EQ(nullptr, flagOf(base)->getAnimation());
    // Nothing is left to fade; the test just needs this call to return without a sprite to work
    // on.
    base->scheduleTask(TaskData(kTaskFadeIn, 0.0f, 0.0f));
}

TEST_F(UnitMarkerTest, TheMarkerDrawsItsHealthBarGreenAndThePreviewRed)
{
    // Moves the map away from the window's origin, so map and window coordinates differ and
    // windowPointOf has to follow the whole chain of transforms.
    map->setPosition(kite::KTPoint(40.0f, 20.0f));
    // Blue units, so that only the marker draws red.
    sUnitData[test::kTank].spriteName = "BlueUnit";
    Unit* attacker = place(1, test::kTank, 1, 3, 2);
    Unit* tank = place(2, test::kTank, 0, 2, 2);
    HUDComponent* hud = marker(tank);
    ASSERT_TRUE(hud->getContainer()->isRunning());
    // Keeps the marker's idle animation from altering what is drawn between the steps below.
    hud->stopIdleAnimation(false);
    tank->setCurrentHealth(5);
    tank->scheduleTask(TaskData(kTaskRefresh));
    // Whole bars, so that the colours cover a good stretch.
    hud->getHealthBar()->setPercentage(100.0f);
    // Filled as well, although the first drawing must show no red: this proves the loss bar is
    // hidden until a preview, and not merely empty.
    hud->getHealthLossBar()->setPercentage(100.0f);
    // Counts of health green and loss red on the vertical line through the bar's centre.
    const kite::KTPoint centre = windowPointOf(tank, hud->getHealthBar());
    auto count = [&centre](int r, int g, int b) {
        int found = 0;
        // Samples 16 points either way in half-point steps, 65 in all. The result counts samples
        // and not pixels, so more than 2 means a stretch of over a point.
        for (float dy = -16.0f; dy <= 16.0f; dy += 0.5f) {
            const Pixel pixel = pointPixel(centre.x, centre.y + dy);
            // Each channel may be off by up to 15, which leaves room for rounding while keeping
            // green, red and the blue units apart.
            if (std::abs(pixel.r - r) < 16 && std::abs(pixel.g - g) < 16 && std::abs(pixel.b - b) < 16) {
                ++found;
            }
        }
        return found;
    };
    // Draws the map directly instead of running a frame, so no time passes for actions and the
    // pulse further down is caught at its first colour.
    map->visit();
    EXPECT_GT(count(125, 197, 1), 2);
    EXPECT_EQ(0, count(255, 0, 0));

    // A lethal preview: an empty green bar over the red one, which starts its pulse at red.
    tank->scheduleTask(CombatTaskData(kTaskAttackPreview, attacker, tank, false, false, 0, 0));
    EXPECT_FLOAT_EQ(0.0f, hud->getHealthBar()->getPercentage());
    // Wipes the earlier drawing, whose green would otherwise remain on the line and be counted
    // again.
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    EXPECT_EQ(0, count(125, 197, 1));
    EXPECT_GT(count(255, 0, 0), 2);

    // Faded out, the marker draws nothing.
    tank->scheduleTask(TaskData(kTaskHudFadeOut, 0.0f, 0.0f));
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    // The preview was not cleared before the fade, so its red bar would still be counted here if
    // fading out had missed it.
    EXPECT_EQ(0, count(255, 0, 0));
}

} // namespace
} // namespace ashvale
