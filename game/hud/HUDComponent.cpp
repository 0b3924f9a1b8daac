/*
 * Draws the marker that floats over a unit, the icons that offer the unit as a target, and the
 * numbers for expected and suffered damage. The marker has a full and a compact form, and the
 * fades act on whichever is current. Initialisation creates the nodes, joins them into a tree and
 * then enables the component, which registers it for the unit's tasks and the game's events and
 * hangs two containers on the map. From then on those tasks and events drive the display; replays
 * and the computer's turn mute many of the tasks. Removal clears the unit pointer, which both
 * handlers check first.
 */
#include "game/hud/HUDComponent.h"

#include <algorithm>
#include <string>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTArray.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSprite.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/BaseVisualComponent.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/map/IAirplaneComponent.h"
#include "game/model/IAttackStats.h"
#include "game/core/NodeContainer.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/hud/KTColoredProgressTimer.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/core/LanguageConfig.h"
#include "game/units/SupplyComponent.h"
#include "game/ui/NumberLabel.h"
#include "game/units/Unit.h"

namespace ashvale {

const kite::ktColor3B HUDComponent::COLOR_NORMAL = {255, 255, 213};
const kite::ktColor3B HUDComponent::COLOR_WARNING = {200, 85, 43};
// Also the colour of a gauge's background and of a transport slot with nothing in it.
const kite::ktColor3B HUDComponent::COLOR_EMPTY = {0, 0, 0};
const kite::ktColor3B HUDComponent::COLOR_HEALTH = {125, 197, 1};
const kite::ktColor3B HUDComponent::COLOR_HEALTH_LOSS = {255, 0, 0};

namespace {

// Seconds for a fade or a change between the two forms.
constexpr float kSwitchTime = 0.12f;
// The base time of extend and retract, which stretch it: at 0.08 extending takes 0.26 seconds in
// all and retracting 0.24.
constexpr float kSelectionTime = 0.08f;
// Heights of the flag above the marker's centre: it rises by 12.5 when the marker extends.
constexpr float kFlagRetractedY = 7.0f;
constexpr float kFlagExtendedY = 19.5f;
// Given for the right wing; extend and retract mirror x and the angle for the left one.
constexpr float kWingRestX = 8.6f;
constexpr float kWingRestY = -14.75f;
constexpr float kWingRestAngle = 78.0f;
// With these tags a fade or a settling move can be stopped alone, while the idle animation goes on
// running on the same node.
constexpr int kTagFadeOut = 0;
constexpr int kTagFadeIn = 1;
constexpr int kTagIdleStop = 2;
constexpr const char* kBarFile = "gfx/greenBar.PNG";
constexpr const char* kGaugeFile = "gfx/neutralBar.PNG";
constexpr const char* kNumbersFile = "gfx/numbers.PNG";
// The character map starts at '0'; ';' is the second cell after 9, drawn as the minus sign.
constexpr const char* kLossNumbersFile = "gfx/numbersOutlined.PNG";
constexpr const char* kMinusSign = ";";
const kite::ktColor3B kLossTextColor = {255, 72, 48};
// The word under a forecast's number, to be read at a glance on any ground: in the language's
// bold font, outlined in black on a dark plate, red when the unit would be destroyed and pale blue
// when it would take no damage.
const kite::ktColor3B kDestroyedNoteColor = {255, 84, 60};
const kite::ktColor3B kNoDamageNoteColor = {176, 224, 255};
constexpr int kNoteFontSize = 21;
constexpr float kNoteStroke = 2.0f;
constexpr float kNotePadding = 2.0f;
const kite::ktColor4B kNotePlateColor = {0, 0, 0, 150};
// The room between a forecast and the marker or unit it stands beside.
constexpr float kForecastGap = 1.5f;
// How far the number of a health loss rises above its unit, and how long it stays.
constexpr float kLossRise = 36.0f;
constexpr float kLossShownTime = 1.6f;

// In the order of HUDInteractionIcon, whose values index the icons array filled from this table.
const char* const kIconFrames[HUD_ICON_COUNT] = {
    "iconAttackActive", "iconSupplyActive",      "iconCaptureActive", "iconRestockActive",
    "iconBoardActive",  "iconBoardBunkerActive", "iconAlertActive",
};

kite::KTActionInterval* eased(kite::KTActionInterval* action)
{
    return kite::KTEaseSineInOut::create(action);
}

void setShown(kite::KTNode* node, bool shown)
{
    if (node != nullptr) {
        node->setVisible(shown);
    }
}

// A bar stays null when its picture yields no timer, so this helper and setShown accept null.
void setPercentage(KTColoredProgressTimer* bar, int percentage)
{
    if (bar != nullptr) {
        bar->setPercentage(static_cast<float>(percentage));
    }
}

// True when the extension has to hold two displays: fuel beside ammunition, or fuel beside
// transport slots. It picks the wider frame and the matching positions in iconX. An occupiable
// unit does not count as a transporter, whatever load it takes.
bool wideExtension(Unit* unit)
{
    const bool transporter = unit->getUnitData().maxTransportLoad != 0 && !unit->getIsOccupiable();
    return unit->consumesFuel() && (unit->getCombatComp() != nullptr || transporter);
}

} // namespace

// A healthBeforeCombat of -1 means that no combat is being measured. The two heights are worked
// out in buildElements.
HUDComponent::HUDComponent()
    : unit(nullptr), map(nullptr), container(nullptr), iconContainer(nullptr), fullMarker(nullptr), compactMarker(nullptr),
      triangle(nullptr), shotTriangle(nullptr), flag(nullptr), smallWings(nullptr), wings{nullptr, nullptr},
      healthBar(nullptr), healthLossBar(nullptr), actionPoints(nullptr), attackLeft(nullptr), extension(nullptr),
      slotIcons{nullptr, nullptr, nullptr}, countdownIcon(nullptr), flightTurns(nullptr), enemyTriangle(nullptr),
      compactHealthBar(nullptr), compactHealthLossBar(nullptr), icons{}, idleAnimation(nullptr), forecast(nullptr),
      previewLoss(nullptr), forecastNote(nullptr),
      restHeight(0.0f), triangleHeight(0.0f), healthBeforeCombat(-1), compact(false), extended(false),
      idleRunning(false), replayRunning(false), attackTargetShown(false), acted(false), suppressed(false)
{
}

// removeComponent does not give up the map, so its reference is released here.
HUDComponent::~HUDComponent()
{
    removeComponent();
    ktSetRetained(map, static_cast<HexMap*>(nullptr));
}

// Returns an autoreleased component, so a caller that wants to keep it has to retain it. The
// result is null if initialisation fails.
HUDComponent* HUDComponent::createHUDComponentForUnit(Unit* unit, int priority, const char* identifier)
{
    auto* component = new HUDComponent();
    if (!component->initHUDComponentForUnit(unit, priority, identifier)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool HUDComponent::initHUDComponentForUnit(Unit* owner, int priority, const char* identifier)
{
    if (owner == nullptr || !Component::initForObject(owner, priority, identifier)) {
        return false;
    }
    unit = owner;
    // The order matters: assemble joins the nodes made here, and enableComponent puts the joined
    // tree on the map and sets its starting state.
    buildElements();
    assemble();
    enableComponent();
    return true;
}

// Frames missing from the sheets leave an empty sprite, so the marker keeps its shape.
kite::KTSprite* HUDComponent::makeSprite(const char* frameName)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    return keep(frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : kite::KTSprite::create());
}

// Midpoint and change rate fix the bar's left end, so it shortens from the right. Returns null if
// the picture gives no timer, and callers have to allow for that.
KTColoredProgressTimer* HUDComponent::makeHealthBar(const kite::ktColor3B& color, float y)
{
    KTColoredProgressTimer* bar = KTColoredProgressTimer::progressWithFile(kBarFile);
    if (bar == nullptr) {
        return nullptr;
    }
    keep(bar);
    bar->setColor(color);
    bar->setPositionY(y);
    bar->setType(kite::kKTProgressTimerTypeBar);
    bar->setMidpoint(kite::KTPoint(0.0f, 0.5f));
    bar->setBarChangeRate(kite::KTPoint(1.0f, 0.0f));
    return bar;
}

// A gauge is an icon with two bars of equal shape: a full black one at the back and a coloured one
// over it, so the used-up part shows black. The icon is made in any case, but either bar may be
// null.
HUDComponent::Gauge HUDComponent::makeGauge(const char* iconName)
{
    Gauge gauge;
    gauge.icon = makeSprite(iconName);
    gauge.icon->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    gauge.icon->setPositionY(6.25f);
    gauge.icon->setColor(kite::ktWHITE);
    // Both bars get the same geometry, or the background would stick out from behind the coloured
    // bar.
    KTColoredProgressTimer** parts[2] = {&gauge.background, &gauge.bar};
    for (KTColoredProgressTimer** part : parts) {
        *part = KTColoredProgressTimer::progressWithFile(kGaugeFile);
        if (*part == nullptr) {
            continue;
        }
        keep(*part);
        (*part)->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        (*part)->setPositionY(6.0f);
        (*part)->setScale(0.4f);
        (*part)->setType(kite::kKTProgressTimerTypeBar);
        (*part)->setMidpoint(kite::KTPoint(0.0f, 0.5f));
        (*part)->setBarChangeRate(kite::KTPoint(1.0f, 0.0f));
    }
    if (gauge.background != nullptr) {
        gauge.background->setColor(COLOR_EMPTY);
        gauge.background->setPercentage(100.0f);
    }
    return gauge;
}

// The digits in the picture are FONT_SIZE_FACTOR_NUMBER times their nominal 6 by 9 size, and the
// scale divides that out again. With a factor of 2, cells of 12 by 18 at a scale of 0.5 appear as
// 6 by 9.
kite::KTLabelAtlas* HUDComponent::makeNumberLabel(float scale, const kite::KTPoint& anchor)
{
    const auto factor = static_cast<unsigned>(FONT_SIZE_FACTOR_NUMBER);
    kite::KTLabelAtlas* label = kite::KTLabelAtlas::create("00", kNumbersFile, 6 * factor, 9 * factor, '0');
    if (label == nullptr) {
        return nullptr;
    }
    keep(label);
    label->setScale(scale / FONT_SIZE_FACTOR_NUMBER);
    label->setAnchorPoint(anchor);
    return label;
}

// Makes only the displays the unit's data call for. The others stay null, which assemble and
// refresh test before they use them.
void HUDComponent::buildElements()
{
    const UnitData& data = unit->getUnitData();
    // Either a combat component or ammunition in the unit's data is enough to get the combat
    // displays.
    const bool hasCombat = unit->getCombatComp() != nullptr || data.combat.maxAmmunition != 0;
    const bool transporter = data.maxTransportLoad != 0 && !unit->getIsOccupiable();
    const bool aircraft = unit->getCategory() == UNIT_CATEGORY_AIRPLANES;

    fullMarker = keep(kite::KTNode::create());
    compactMarker = keep(kite::KTNode::create());

    triangle = makeSprite("triangleNeutral");
    shotTriangle = makeSprite("triangleShot");
    // Hidden until refresh finds that the unit has no attacks left.
    shotTriangle->setVisible(false);
    flag = makeSprite("triangleFlagNeutral");
    flag->setPositionY(kFlagRetractedY);
    smallWings = makeSprite("smallWings");
    smallWings->setPositionY(0.3f);
    for (int i = 0; i < 2; ++i) {
        wings[i] = makeSprite("wing");
        // The anchors lie outside the picture, so each wing swings around a point beside it. The
        // second wing is the same picture flipped, with the anchor mirrored to match.
        wings[i]->setAnchorPoint(i == 0 ? kite::KTPoint(1.2f, -0.2f) : kite::KTPoint(-0.2f, -0.2f));
    }
    wings[1]->setFlipX(true);
    healthBar = makeHealthBar(COLOR_HEALTH, 7.2f);
    healthLossBar = makeHealthBar(COLOR_HEALTH_LOSS, 7.2f);
    setShown(healthLossBar, false);
    actionPoints = makeNumberLabel(1.0f, kite::KTPoint(0.5f, 0.5f));
    // A unit that never has action points shows no number instead of a constant 0.
    if (actionPoints != nullptr && unit->getMaxActionPoints() == 0) {
        actionPoints->setVisible(false);
    }
    if (hasCombat) {
        attackLeft = makeSprite("attackLeft");
        attackLeft->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        attackLeft->setPositionY(-8.0f);
    }
    extension = makeSprite(wideExtension(unit) ? "triangleExtention2" : "triangleExtention1");
    extension->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    extension->setPositionY(9.8f);

    if (data.maxSupplyLoad != 0) {
        supplies = makeGauge("supplies icon");
    }
    if (transporter) {
        for (int i = 0; i < 3; ++i) {
            slotIcons[i] = makeSprite("slot icon");
            slotIcons[i]->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            slotIcons[i]->setPositionY(6.25f);
            slotIcons[i]->setColor(COLOR_NORMAL);
            // Only as many slots as the unit can load are visible: a limit of 2 hides the third.
            slotIcons[i]->setVisible(i < data.maxTransportLoad);
        }
    }
    if (hasCombat) {
        ammunition = makeGauge("ammo icon");
    }
    if (unit->consumesFuel()) {
        fuel = makeGauge("fuel icon");
    }
    if (aircraft) {
        countdownIcon = makeSprite("countdown icon");
        countdownIcon->setColor(COLOR_NORMAL);
        countdownIcon->setPositionY(6.25f);
        flightTurns = makeNumberLabel(0.8f, kite::KTPoint(0.0f, 0.5f));
        if (flightTurns != nullptr) {
            flightTurns->setColor(COLOR_NORMAL);
            flightTurns->setPositionY(6.25f);
        }
    }

    enemyTriangle = makeSprite("enemyNeutral");
    compactHealthBar = makeHealthBar(COLOR_HEALTH, -2.6f);
    compactHealthLossBar = makeHealthBar(COLOR_HEALTH_LOSS, -2.6f);
    setShown(compactHealthLossBar, false);

    for (int i = 0; i < HUD_ICON_COUNT; ++i) {
        icons[i] = makeSprite(kIconFrames[i]);
        icons[i]->setVisible(false);
        // Hidden and also transparent, so the first showActionTargetIcon fades the icon in from
        // nothing.
        icons[i]->setOpacity(0);
    }
    forecast = keep(kite::KTNode::create());
    forecast->setVisible(false);
    if (NumberLabel* label = NumberLabel::create(kLossNumbersFile, kMinusSign)) {
        previewLoss = keep(label);
        previewLoss->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        previewLoss->setColor(kLossTextColor);
        previewLoss->setVisible(false);
        forecast->addChild(previewLoss);
    }
    // Has to come before the measuring below, because it gives the triangle the frame of the
    // unit's side.
    updateFraction();
    triangleHeight = triangle->getContentSize().height;
    // The triangle's lower edge rests at three quarters of the unit's height. With a triangle 20
    // high and a unit 40 high, the centre is at 10 + 30 = 40.
    restHeight = triangleHeight * 0.5f + unit->getContentSize().height * 0.75f;
}

// Builds the two forms from the nodes made before. Children of equal order draw in the order they
// are added, so this order is also the layering.
void HUDComponent::assemble()
{
    // Wings and flag lie behind the triangle. The red loss bar lies behind the health bar, so it
    // shows only where the health bar is shorter.
    for (kite::KTNode* node : {static_cast<kite::KTNode*>(smallWings), static_cast<kite::KTNode*>(flag),
                               static_cast<kite::KTNode*>(wings[0]), static_cast<kite::KTNode*>(wings[1]),
                               static_cast<kite::KTNode*>(triangle), static_cast<kite::KTNode*>(shotTriangle),
                               static_cast<kite::KTNode*>(healthLossBar), static_cast<kite::KTNode*>(healthBar),
                               static_cast<kite::KTNode*>(actionPoints), static_cast<kite::KTNode*>(attackLeft),
                               static_cast<kite::KTNode*>(extension)}) {
        if (node != nullptr) {
            fullMarker->addChild(node);
        }
    }
    // The bar is added after its background and so covers it. Parts the unit does not have are
    // null and skipped.
    auto addGauge = [this](const Gauge& gauge) {
        for (kite::KTNode* node : {static_cast<kite::KTNode*>(gauge.icon), static_cast<kite::KTNode*>(gauge.background),
                                   static_cast<kite::KTNode*>(gauge.bar)}) {
            if (node != nullptr) {
                extension->addChild(node);
            }
        }
    };
    addGauge(supplies);
    for (kite::KTSprite* slot : slotIcons) {
        if (slot != nullptr) {
            extension->addChild(slot);
        }
    }
    addGauge(ammunition);
    addGauge(fuel);
    if (countdownIcon != nullptr) {
        extension->addChild(countdownIcon);
    }
    if (flightTurns != nullptr) {
        extension->addChild(flightTurns);
    }
    for (kite::KTNode* node : {static_cast<kite::KTNode*>(enemyTriangle),
                               static_cast<kite::KTNode*>(compactHealthLossBar),
                               static_cast<kite::KTNode*>(compactHealthBar)}) {
        if (node != nullptr) {
            compactMarker->addChild(node);
        }
    }
    fullMarker->setPosition(restPosition());
    compactMarker->setPosition(restPosition());
}

// The marker's place in the unit's own coordinates, centred over it. The idle animation starts and
// ends here.
kite::KTPoint HUDComponent::restPosition() const
{
    return kite::KTPoint(unit->getContentSize().width * 0.5f, restHeight);
}

// Puts the marker on the map in its starting state. The containers are made at the first call
// only; after a disableComponent the same ones are hung up again. Does nothing while already
// enabled, so no handler is registered twice.
void HUDComponent::enableComponent()
{
    if (isEnabled()) {
        return;
    }
    // A task that handleTask is to react to has to be in this list as well, or it does not arrive.
    for (TaskIdentifier task :
         {kTaskUnitCreated, kTaskFadeIn, kTaskFadeOut, kTaskRefresh, kTaskSelected, kTaskUnselected,
          kTaskMovementStarted, kTaskMovementFinished, kTaskShowAttackMarkers, kTaskClearAttackMarkers,
          kTaskEndOfCombat, kTaskAttackPreview, kTaskClearAttackPreview, kTaskDying, kTaskShowSupplyMarkers,
          kTaskClearSupplyMarkers, kTaskSupplyCycleEnded, kTaskShowCaptureMarkers, kTaskClearCaptureMarkers,
          kTaskCaptureCycleEnded, kTaskShowTransportMarkers, kTaskClearTransportMarkers,
          kTaskTransporterLoadingStarted, kTaskCargoLoadingFinished, kTaskCargoUnloadingFinished,
          kTaskShowFuelWarning, kTaskClearFuelWarning, kTaskHudFadeIn, kTaskHudFadeOut, kTaskAirplaneLands,
          kTaskAirplaneTakesOff, kTaskHudStartIdle, kTaskHudStopIdle, kTaskFortificationStarted, kTaskCamouflage,
          kTaskInteractionButton, kTaskAttackStarted}) {
        unit->addTaskHandler(task, this);
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventTurnStarted, 100);
    dispatcher->registerEventReceiver(this, kGameEventReplayStarted, 10);
    dispatcher->registerEventReceiver(this, kGameEventReplayEnded, 10);
    dispatcher->registerEventReceiver(this, kGameEventAutoSequenceStarted, 10);
    dispatcher->registerEventReceiver(this, kGameEventAutoSequenceEnded, 0);
    dispatcher->registerEventReceiver(this, kGameEventSelectionChanged, 0);
    dispatcher->registerEventReceiver(this, kGameEventAttackStarted, 0);
    dispatcher->registerEventReceiver(this, kGameEventSupplyStarted, 0);

    const kite::KTSize size = unit->getContentSize();
    if (iconContainer == nullptr) {
        // The icons mark the unit as a target: they draw above every marker, since the wide
        // marker of a selected neighbour reaches over this unit.
        ktSetRetained(iconContainer, NodeContainer::createWithParentObject(unit, HexMap::kTapIconLayer));
        // The condition captures this component, so removeComponent clears it before letting the
        // container go.
        iconContainer->setDrawCondition([this] { return unit->isVisible() && unit->getParent() != nullptr; });
        for (kite::KTSprite* icon : icons) {
            iconContainer->addChild(icon);
        }
        // Above the icons: it is placed clear of them where it can be, and stays whole where not.
        iconContainer->addChild(forecast, 1);
    }
    for (kite::KTSprite* icon : icons) {
        icon->setPosition(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
    }
    if (container == nullptr) {
        ktSetRetained(container, NodeContainer::createWithParentObject(unit, HexMap::kMarkerLayer));
        // Checked apart from the fades: a marker faded in stays undrawn while isShown says no.
        container->setDrawCondition([this] { return isShown(); });
        container->addChild(fullMarker);
        container->addChild(compactMarker);
    }
    ktSetRetained(map, HexMap::currentMap);
    if (map != nullptr) {
        // The tile is only somewhere to hang the containers, since they draw with the unit's
        // transform.
        map->addOnTile(0, 0, container, HexMap::kMarkerLayer);
        map->addOnTile(0, 0, iconContainer, HexMap::kTapIconLayer);
    }
    // The idle movement goes up by a fifth of the triangle's height and back in two seconds: 4
    // points for a height of 20.
    kite::KTPoint rest = restPosition();
    kite::KTPoint up(rest.x, rest.y + triangleHeight * 0.2f);
    // Kept as one retained action, so that startIdleAnimation can run it and stopIdleAnimation can
    // find it again.
    ktSetRetained(idleAnimation,
                  static_cast<kite::KTAction*>(kite::KTRepeatForever::create(kite::KTSequence::create(
                      eased(kite::KTMoveTo::create(1.0f, up)), eased(kite::KTMoveTo::create(1.0f, rest)), nullptr))));
    // Whatever form the marker had when it was disabled, it starts again full, retracted and with
    // full scale. The values are set directly, so nothing plays.
    compact = false;
    fullMarker->setVisible(true);
    fullMarker->setScale(1.0f);
    compactMarker->setVisible(false);
    compactMarker->setScale(1.0f);
    retract(0.0f);
    setHealthBars(healthPercentage(unit->getCurrentHealth(), unit->getMaxHealth()), true);
    Component::enableComponent();
}

// Takes the marker off the map but keeps the nodes, which enableComponent uses again.
void HUDComponent::disableComponent()
{
    if (!isEnabled()) {
        return;
    }
    unit->removeTaskHandler(this);
    if (container != nullptr) {
        container->stopAllActions();
        // Without cleanup, because the containers are meant to return to the map.
        container->removeFromParentAndCleanup(false);
    }
    for (kite::KTSprite* icon : icons) {
        icon->stopAllActions();
    }
    if (iconContainer != nullptr) {
        iconContainer->removeFromParentAndCleanup(false);
    }
    if (idleAnimation != nullptr) {
        fullMarker->stopAction(idleAnimation);
        // enableComponent makes a new idle animation, so this one can go.
        ktSetRetained(idleAnimation, static_cast<kite::KTAction*>(nullptr));
    }
    idleRunning = false;
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    Component::disableComponent();
}

// Takes the component apart for good. A null unit means this has been done, so the destructor's
// call after an explicit one does nothing.
void HUDComponent::removeComponent()
{
    if (unit == nullptr) {
        return;
    }
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    // The icons leave their parent and their pointers are cleared before the elements are released
    // below.
    for (kite::KTSprite*& icon : icons) {
        if (icon != nullptr) {
            icon->stopAllActions();
            icon->removeFromParentAndCleanup(true);
            icon = nullptr;
        }
    }
    if (iconContainer != nullptr) {
        // Cleared first, as the condition refers to this component and something else may still
        // hold the container.
        iconContainer->setDrawCondition(nullptr);
        iconContainer->removeFromParentAndCleanup(true);
    }
    ktSetRetained(iconContainer, static_cast<NodeContainer*>(nullptr));
    if (container != nullptr) {
        container->setDrawCondition(nullptr);
        container->removeFromParentAndCleanup(true);
        // A disabled marker left the stage without a cleanup: its elements' actions still run and
        // the action manager would hold them for good.
        container->cleanup();
    }
    ktSetRetained(container, static_cast<NodeContainer*>(nullptr));
    ktSetRetained(idleAnimation, static_cast<kite::KTAction*>(nullptr));
    // The nodes are released only after both containers have left the stage. With the unit null
    // from here on, handleTask and handleEvent return before they touch any of them.
    for (kite::KTObject* element : elements) {
        element->release();
    }
    elements.clear();
    unit = nullptr;
}

// Whole percent, rounded down. A result of 1 is raised to 2 so that a sliver of the bar can be
// seen: 3 of 200 gives 1 and is drawn as 2. A maximum of 0 gives 0 instead of a division by zero.
int HUDComponent::healthPercentage(int health, int maxHealth)
{
    if (maxHealth <= 0) {
        return 0;
    }
    const int percentage = health * 100 / maxHealth;
    return percentage > 0 && percentage < 2 ? 2 : percentage;
}

// Colour for a count of rounds or supplies: black at 0, the warning colour at 1, normal from 2 on.
kite::ktColor3B HUDComponent::countColor(int count)
{
    if (count == 0) {
        return COLOR_EMPTY;
    }
    return count < 2 ? COLOR_WARNING : COLOR_NORMAL;
}

// With a maximum of 50, a level of 10 warns (50 <= 50) and 11 does not (55 > 50).
kite::ktColor3B HUDComponent::fuelColor(int fuelLevel, int maxFuel)
{
    if (fuelLevel == 0) {
        return COLOR_EMPTY;
    }
    // Exact in integers: a fifth or less warns.
    return fuelLevel * 5 <= maxFuel ? COLOR_WARNING : COLOR_NORMAL;
}

// Horizontal place of an icon on the extension: side -1 is left, 0 the middle and 1 right. A
// one-digit label moves the icon further right than a longer one or none, as on the wide right
// side with 42 against 33.
float HUDComponent::iconX(int side, int labelLength, bool wide)
{
    switch (side) {
    case 1:
        return labelLength == 1 ? (wide ? 42.0f : 31.0f) : (wide ? 33.0f : 25.0f);
    case 0:
        return labelLength == 1 ? (wide ? 27.0f : 23.0f) : 17.0f;
    case -1:
        return wide ? 9.0f : 11.0f;
    default:
        return 0.0f;
    }
}

// Without a label the length counts as 0, which takes the same places as a two-digit label. The
// label starts 1.15 icon widths from the icon's x: an icon 10 wide at 17 puts its label at 28.5.
void HUDComponent::repositionIcon(kite::KTLabelAtlas* label, kite::KTSprite* icon, int side, bool wide)
{
    if (icon == nullptr) {
        return;
    }
    const int length = label != nullptr ? static_cast<int>(std::string(label->getString()).size()) : 0;
    const float x = iconX(side, length, wide);
    icon->setPositionX(x);
    if (label != nullptr) {
        label->setPositionX(x + icon->getContentSize().width * 1.15f);
    }
}

// Lays out a row of equal icons from the place iconX gives for the side. The row runs to the left
// on the right side, to the right on the left side, and is centred in the middle. An empty set is
// left alone.
void HUDComponent::repositionIconSet(kite::KTSprite** set, int count, int side, bool wide)
{
    if (count < 1 || set[0] == nullptr) {
        return;
    }
    kite::KTSprite* first = set[0];
    repositionIcon(nullptr, first, side, wide);
    const float width = first->getContentSize().width;
    float x = first->getPositionX();
    if (side == 1) {
        x += 12.0f;
    }
    x += static_cast<float>(side + 1) * 0.5f * width;
    const float step = side == 0 ? width + 0.5f : static_cast<float>(-side) * (width + 0.5f);
    // For three icons 10 wide in the middle, x starts at 17 + 5 = 22 and the step is 10.5, so the
    // row begins at 11.5 and continues at 22 and 32.5.
    if (side == 0) {
        x -= static_cast<float>(count - 1) * (width + 0.5f) * 0.5f;
    }
    for (int i = 0; i < count; ++i) {
        if (set[i] != nullptr) {
            set[i]->setPositionX(x + static_cast<float>(i) * step);
        }
    }
}

// Background and bar have to share one x, 1.3 icon widths from the icon's, or the two would not
// cover each other.
void HUDComponent::placeGauge(const Gauge& gauge, int side, bool wide)
{
    repositionIcon(nullptr, gauge.icon, side, wide);
    const float x = gauge.icon->getPositionX() + gauge.icon->getContentSize().width * 1.3f;
    for (KTColoredProgressTimer* part : {gauge.background, gauge.bar}) {
        if (part != nullptr) {
            part->setPositionX(x);
        }
    }
}

void HUDComponent::setGauge(const Gauge& gauge, int percentage, const kite::ktColor3B& color)
{
    if (gauge.background != nullptr) {
        gauge.background->setColor(COLOR_EMPTY);
        gauge.background->setPercentage(100.0f);
    }
    if (gauge.bar != nullptr) {
        gauge.bar->setPercentage(static_cast<float>(percentage));
        gauge.bar->setColor(color);
    }
}

// Without the loss bars the red bars keep their old length, and the shorter health bar uncovers
// the difference. At 80 percent health and a forecast of 50, the stretch from 50 to 80 shows red.
void HUDComponent::setHealthBars(int percentage, bool withLossBars)
{
    setPercentage(healthBar, percentage);
    setPercentage(compactHealthBar, percentage);
    if (withLossBars) {
        setPercentage(healthLossBar, percentage);
        setPercentage(compactHealthLossBar, percentage);
    }
}

// Sets the displays from the unit's present values, so it can be called at any time. The extension
// has up to two places: fuel or flight turns in one, and ammunition, supplies or transport slots
// in the other.
void HUDComponent::refresh()
{
    const UnitData& data = unit->getUnitData();
    setHealthBars(healthPercentage(unit->getCurrentHealth(), unit->getMaxHealth()), true);
    if (actionPoints != nullptr) {
        actionPoints->setString(std::to_string(unit->getCurrentActionPoints()).c_str());
    }
    IAttackStats* combat = unit->getCombatComp();
    const bool transporter = data.maxTransportLoad != 0 && !unit->getIsOccupiable();
    const bool wide = wideExtension(unit);
    const bool aircraft = unit->getCategory() == UNIT_CATEGORY_AIRPLANES;
    if (unit->consumesFuel() && fuel.icon != nullptr) {
        const int maxFuel = unit->getMaxFuel();
        const int level = unit->getCurrentFuel();
        setGauge(fuel, maxFuel > 0 ? 100 * level / maxFuel : 0, fuelColor(level, maxFuel));
        // Fuel moves to the left only if ammunition or transport slots need the other place; alone
        // it sits in the middle.
        placeGauge(fuel, combat != nullptr || transporter ? -1 : 0, wide);
    } else if (aircraft && flightTurns != nullptr) {
        IAirplaneComponent* airplane = unit->getAirplaneComp();
        // An aircraft without its component counts as having no turns left.
        const int turns = airplane != nullptr ? airplane->getTurnsLeft() : 0;
        flightTurns->setString(std::to_string(turns).c_str());
        flightTurns->setColor(turns == 0 ? COLOR_WARNING : COLOR_NORMAL);
        repositionIcon(flightTurns, countdownIcon, -1, wide);
    }
    // The left place is taken by fuel or by the flight countdown, so the second display goes
    // right. Otherwise it has the middle to itself.
    const int side = unit->consumesFuel() || aircraft ? 1 : 0;
    auto* supplyLoad = dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
    // One of the three displays is updated here, and ammunition comes before supplies and supplies
    // before transport slots.
    if (combat != nullptr && ammunition.icon != nullptr) {
        const int rounds = combat->getCurrentAmmunition();
        const int maxRounds = data.combat.maxAmmunition;
        setGauge(ammunition, maxRounds > 0 ? 100 * rounds / maxRounds : 0, countColor(rounds));
        placeGauge(ammunition, side, wide);
    } else if (supplyLoad != nullptr && supplies.icon != nullptr) {
        const int load = supplyLoad->getCurrentSupplyLoad();
        const int maxLoad = supplyLoad->getMaxSupplyLoad();
        setGauge(supplies, maxLoad > 0 ? 100 * load / maxLoad : 0, countColor(load));
        placeGauge(supplies, side, wide);
    } else if (slotIcons[0] != nullptr) {
        const int loaded = static_cast<int>(unit->getLoadedUnits().size());
        for (int i = 0; i < 3; ++i) {
            slotIcons[i]->setColor(i < loaded ? COLOR_NORMAL : COLOR_EMPTY);
        }
        // There are three slot icons, so a larger load limit is cut to 3 for the layout.
        repositionIconSet(slotIcons, data.maxTransportLoad < 3 ? data.maxTransportLoad : 3, side, wide);
    }
    if (combat != nullptr && attackLeft != nullptr) {
        if (combat->getCurrentNumAttacks() == 0) {
            // Fades in only when it was hidden, or each further refresh would start the fade from
            // the beginning.
            if (!shotTriangle->isVisible()) {
                shotTriangle->setOpacity(0);
                shotTriangle->setVisible(true);
                shotTriangle->runAction(kite::KTFadeTo::create(0.5f, 255));
            }
            attackLeft->setVisible(false);
        } else {
            attackLeft->setVisible(true);
            shotTriangle->setVisible(false);
        }
    }
    if (unit->checkForAlert()) {
        // Sent as a task instead of showing the icon here, so that handleTask can hold it back
        // during a cutscene or when the unit is not on turn.
        unit->scheduleTask(TaskData(kTaskShowFuelWarning));
    } else if (icons[HUD_ICON_ALERT]->isVisible()) {
        unit->scheduleTask(TaskData(kTaskClearFuelWarning));
    }
    // Here the marker only shrinks. Growing back is left to the start of a turn and to the marker
    // tasks.
    if (!isActivePlayers()) {
        changeToSmall(0.0f);
    }
    // A unit being carried has no marker of its own, so whatever was set above is hidden at once.
    if (unit->getTransportingUnit() != nullptr) {
        fadeOut(0.0f);
    }
}

kite::KTNode* HUDComponent::shownForm() const
{
    return compact ? compactMarker : fullMarker;
}

// Squeezes the current form to no width and half height, then hides it. A time of 0 sets that end
// state directly.
void HUDComponent::fadeOut(float t)
{
    if (container == nullptr) {
        return;
    }
    kite::KTNode* node = shownForm();
    // Both fades change the scale, so one still running, in either direction, has to stop before
    // the new one starts.
    node->stopActionByTag(kTagFadeOut);
    node->stopActionByTag(kTagFadeIn);
    // Off stage (a match built behind its loading screen) the end state is taken at once: a fade
    // that never ran would leave the marker as it was made.
    if (t == 0.0f || !container->isRunning()) {
        node->setScaleX(0.0f);
        node->setScaleY(0.5f);
        node->setVisible(false);
        return;
    }
    kite::KTAction* action =
        kite::KTSequence::create(eased(kite::KTScaleTo::create(t, 0.0f, 0.5f)), kite::KTHide::create(), nullptr);
    action->setTag(kTagFadeOut);
    node->runAction(action);
}

// Counterpart of fadeOut. While the marker is suppressed it does nothing, so a caller cannot bring
// it up in the middle of an automatic sequence.
void HUDComponent::fadeIn(float t)
{
    if (container == nullptr || suppressed) {
        return;
    }
    kite::KTNode* node = shownForm();
    node->stopActionByTag(kTagFadeOut);
    node->stopActionByTag(kTagFadeIn);
    // fadeOut ends with the node hidden, so it has to be visible before the scale can be seen to
    // grow.
    node->setVisible(true);
    if (t == 0.0f || !container->isRunning()) {
        node->setScale(1.0f);
        return;
    }
    kite::KTAction* action = eased(kite::KTScaleTo::create(t, 1.0f));
    action->setTag(kTagFadeIn);
    node->runAction(action);
}

// The flag has to change between the two calls, as both fades pick their node by it: the first
// shrinks the full form, the second opens the compact one. While the marker is suppressed the form
// still changes, but the new one stays out of sight.
void HUDComponent::changeToSmall(float t)
{
    if (compact) {
        return;
    }
    fadeOut(t);
    compact = true;
    fadeIn(t);
}

// Mirror of changeToSmall, with the same order of steps.
void HUDComponent::changeToBig(float t)
{
    if (!compact) {
        return;
    }
    fadeOut(t);
    compact = false;
    fadeIn(t);
}

// Opens the extension, raises the flag and unfolds the wings. All times are multiples of t: the
// extension takes t, the flag 1.5 t, and the wings start at 0.75 t and finish at 3.25 t.
void HUDComponent::extend(float t)
{
    extended = true;
    // An opposite movement may still be under way and would pull against the new one.
    extension->stopAllActions();
    flag->stopAllActions();
    extension->setVisible(true);
    if (t == 0.0f) {
        extension->setScale(1.0f);
        flag->setPosition(kite::KTPoint(0.0f, kFlagExtendedY));
    } else {
        extension->runAction(kite::KTScaleTo::create(t, 1.0f));
        flag->runAction(kite::KTMoveTo::create(1.5f * t, kite::KTPoint(0.0f, kFlagExtendedY)));
    }
    for (int i = 0; i < 2; ++i) {
        const float sign = i == 0 ? -1.0f : 1.0f;
        kite::KTSprite* wing = wings[i];
        wing->stopAllActions();
        // The open position lies across the centre: the left wing goes from x -8.6 to 8.6. Its
        // anchor is 1.2 widths in from the left, so the picture itself still lies to the left of
        // that point.
        const kite::KTPoint end(-sign * kWingRestX, 8.55f);
        if (t == 0.0f) {
            wing->setVisible(true);
            wing->setPosition(end);
            wing->setRotation(0.0f);
            wing->setOpacity(255);
            continue;
        }
        kite::KTFiniteTimeAction* unfold = kite::KTSpawn::create(
            kite::KTRotateTo::create(1.25f * t, 0.0f), kite::KTMoveTo::create(1.25f * t, end), nullptr);
        // The wing first sweeps out to 12.9, then swings in to its open position while it turns
        // upright.
        wing->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(0.75f * t), kite::KTShow::create(),
            kite::KTEaseIn::create(kite::KTMoveTo::create(1.25f * t, kite::KTPoint(sign * 12.9f, 5.9f)), 2.0f), unfold,
            nullptr));
        // Ends together with the movement: 0.75 t + 2.5 t equals 0.75 t plus twice 1.25 t.
        wing->runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.75f * t),
                                                 kite::KTFadeTo::create(2.5f * t, 255), nullptr));
    }
}

// Reverse of extend. The wings fold first and need 2 t, and then extension and flag go down
// between 2 t and 3 t. A time of 0 sets the end state without any action, as enableComponent does.
void HUDComponent::retract(float t)
{
    extended = false;
    extension->stopAllActions();
    flag->stopAllActions();
    if (t == 0.0f) {
        extension->setScaleX(1.0f);
        extension->setScaleY(0.0f);
        extension->setVisible(false);
        flag->setPosition(kite::KTPoint(0.0f, kFlagRetractedY));
    } else {
        extension->runAction(kite::KTSequence::create(kite::KTDelayTime::create(2.0f * t),
                                                      kite::KTScaleTo::create(t, 1.0f, 0.0f), kite::KTHide::create(),
                                                      nullptr));
        flag->runAction(kite::KTSequence::create(kite::KTDelayTime::create(2.0f * t),
                                                 kite::KTMoveTo::create(t, kite::KTPoint(0.0f, kFlagRetractedY)),
                                                 nullptr));
    }
    for (int i = 0; i < 2; ++i) {
        const float sign = i == 0 ? -1.0f : 1.0f;
        kite::KTSprite* wing = wings[i];
        wing->stopAllActions();
        // The wings rest mirrored below the centre, turned by 78 degrees in opposite directions.
        const kite::KTPoint rest(sign * kWingRestX, kWingRestY);
        const float angle = -sign * kWingRestAngle;
        if (t == 0.0f) {
            wing->setPosition(rest);
            wing->setRotation(angle);
            wing->setOpacity(0);
            wing->setVisible(false);
            continue;
        }
        kite::KTFiniteTimeAction* fold = kite::KTSpawn::create(
            kite::KTMoveTo::create(t, kite::KTPoint(sign * 12.9f, 4.425f)), kite::KTRotateTo::create(t, angle), nullptr);
        wing->runAction(kite::KTSequence::create(fold, kite::KTMoveTo::create(t, rest), kite::KTHide::create(), nullptr));
        // The fade takes as long as both steps of the folding, so the wing is transparent just as
        // it is hidden.
        wing->runAction(kite::KTFadeTo::create(2.0f * t, 0));
    }
}

// The same action object is used each time, and idleRunning keeps it from being started while it
// runs.
void HUDComponent::startIdleAnimation()
{
    if (idleRunning || idleAnimation == nullptr) {
        return;
    }
    // The settling move also changes the marker's position and would work against the idle
    // movement.
    fullMarker->stopActionByTag(kTagIdleStop);
    fullMarker->runAction(idleAnimation);
    idleRunning = true;
}

// Stops the idle movement and brings the marker back to rest, either eased over half a second or
// at once.
void HUDComponent::stopIdleAnimation(bool animated)
{
    if (idleAnimation != nullptr) {
        fullMarker->stopAction(idleAnimation);
    }
    idleRunning = false;
    fullMarker->stopActionByTag(kTagIdleStop);
    if (animated) {
        // The target is an absolute position, so the marker settles correctly from wherever the
        // movement was cut off.
        kite::KTAction* settle = kite::KTEaseOut::create(kite::KTMoveTo::create(0.5f, restPosition()), 2.0f);
        settle->setTag(kTagIdleStop);
        fullMarker->runAction(settle);
    } else {
        fullMarker->setPosition(restPosition());
    }
}

// How far the idle movement has lifted the full marker at this moment; 0 at rest.
float HUDComponent::getUpDownAnimCurrentDeltaY() const
{
    return fullMarker != nullptr ? fullMarker->getPositionY() - restHeight : 0.0f;
}

bool HUDComponent::isShown() const
{
    // Whatever the fades left the marker in, a unit the side on turn cannot see shows nothing.
    return unit != nullptr && unit->isSeenBySideOnTurn();
}

// Whether a point in window coordinates hits a visible element of the form shown. The boxes of the
// elements count, not the gaps between them.
bool HUDComponent::containsWindowPoint(const kite::KTPoint& point) const
{
    if (container == nullptr || !container->isVisible() || !isShown()) {
        return false;
    }
    kite::KTNode* form = shownForm();
    // A fade may have left a scale of 0, and a transform with a scale of 0 has no inverse to take
    // the point through.
    if (!form->isVisible() || form->getScaleX() <= 0.0f || form->getScaleY() <= 0.0f) {
        return false;
    }
    // The container draws with its unit's transform: from the window through the unit into the
    // container, then into the shown form, where the elements' boxes are.
    kite::KTPoint local = unit->convertToNodeSpace(point);
    local = __KTPointApplyAffineTransform(local, container->parentToNodeTransform());
    local = __KTPointApplyAffineTransform(local, form->parentToNodeTransform());
    kite::KTArray* elements = form->getChildren();
    // The child array can be null, hence the check inside the loop condition.
    for (unsigned int i = 0; elements != nullptr && i < elements->count(); ++i) {
        auto* element = static_cast<kite::KTNode*>(elements->objectAtIndex(i));
        if (element->isVisible() && element->boundingBox().containsPoint(local)) {
            return true;
        }
    }
    return false;
}

// Like containsWindowPoint, but for the target icons. An icon that is fading out still counts
// until it is fully transparent.
bool HUDComponent::targetIconContainsWindowPoint(const kite::KTPoint& point) const
{
    // removeComponent clears the container together with the unit, so the unit is read only while
    // it is set.
    if (iconContainer == nullptr || iconContainer->getParent() == nullptr || !unit->isVisible()) {
        return false;
    }
    kite::KTPoint local = unit->convertToNodeSpace(point);
    local = __KTPointApplyAffineTransform(local, iconContainer->parentToNodeTransform());
    for (kite::KTSprite* icon : icons) {
        if (icon->isVisible() && icon->getOpacity() > 0 && icon->boundingBox().containsPoint(local)) {
            return true;
        }
    }
    return false;
}

// Fades the icon in and lets it pulse between 85 and 100 percent of its size, two seconds to a
// cycle. Calling it for an icon already shown just starts the pulse again.
void HUDComponent::showActionTargetIcon(HUDInteractionIcon index)
{
    kite::KTSprite* icon = icons[index];
    // Also stops a running hideActionTargetIcon, whose last step would otherwise hide the icon
    // again.
    icon->stopAllActions();
    icon->setVisible(true);
    icon->runAction(kite::KTFadeTo::create(0.3f, 255));
    icon->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        eased(kite::KTScaleTo::create(1.0f, 0.85f)), eased(kite::KTScaleTo::create(1.0f, 1.0f)), nullptr)));
}

void HUDComponent::hideActionTargetIcon(HUDInteractionIcon index)
{
    kite::KTSprite* icon = icons[index];
    // The pulse stops at its present size, and the next showActionTargetIcon goes on from there.
    icon->stopAllActions();
    icon->runAction(kite::KTSequence::create(kite::KTFadeTo::create(0.3f, 0), kite::KTHide::create(), nullptr));
}

void HUDComponent::hideAllActionTargetIcons()
{
    for (int i = 0; i < HUD_ICON_COUNT; ++i) {
        hideActionTargetIcon(static_cast<HUDInteractionIcon>(i));
    }
}

// Lets the loss bar of the form shown blink between black and red. It needs setHealthBars to have
// shortened the health bar first, as only the uncovered part can be seen.
void HUDComponent::startCombatPreviewAnimation()
{
    KTColoredProgressTimer* loss = compact ? compactHealthLossBar : healthLossBar;
    if (loss == nullptr) {
        return;
    }
    loss->stopAllActions();
    loss->setVisible(true);
    loss->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTTintTo::create(1.0f, 0, 0, 0), eased(kite::KTTintTo::create(1.0f, 255, 0, 0)),
        kite::KTDelayTime::create(0.1f), nullptr)));
}

void HUDComponent::stopCombatPreviewAnimation()
{
    KTColoredProgressTimer* loss = compact ? compactHealthLossBar : healthLossBar;
    if (loss == nullptr) {
        return;
    }
    loss->stopAllActions();
    loss->setVisible(false);
    // The blinking may stop at a half-dark tint, so the colour is put back for the next preview.
    loss->setColor(COLOR_HEALTH_LOSS);
}

// Shows the expected loss beside the marker. A unit with 40 health gets a number alone for a loss
// of 15, the number with the word for destruction at 40, and only words for a loss of 0. The other
// unit of the exchange is needed to choose the side and may be null.
void HUDComponent::showForecast(int loss, Unit* other)
{
    if (forecast == nullptr) {
        return;
    }
    // A health below 0 counts as 0, so the comparison with the loss still holds.
    const int health = std::max(unit->getCurrentHealth(), 0);
    const char* note = loss >= health ? "T_FORECAST_DESTROYED" : loss <= 0 ? "T_FORECAST_NO_DAMAGE" : nullptr;
    float width = 0.0f;
    float noteHeight = 0.0f;
    // Made at its first use: most units never see one.
    if (note != nullptr && forecastNote == nullptr) {
        forecastNote = keep(kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_BLACK),
                                                     static_cast<float>(LanguageConfig::getFontSize(kNoteFontSize))));
        forecastNote->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        forecastNote->enableStroke(kite::ktBLACK, kNoteStroke);
        forecastPlate = keep(kite::KTLayerColor::create(kNotePlateColor));
        forecast->addChild(forecastPlate, -1);
        forecast->addChild(forecastNote);
    }
    // The note may be left over from an earlier preview, so it is switched off when this loss
    // needs no word.
    if (forecastNote != nullptr) {
        forecastNote->setVisible(note != nullptr);
        forecastPlate->setVisible(note != nullptr);
    }
    if (note != nullptr) {
        forecastNote->setString(qvutil::Language::getString(note).c_str());
        forecastNote->setColor(loss > 0 ? kDestroyedNoteColor : kNoDamageNoteColor);
        // The plate is wider than the text by the padding on both sides, 4 points in all.
        width = forecastNote->getContentSize().width * forecastNote->getScaleX() + 2.0f * kNotePadding;
        noteHeight = forecastNote->getContentSize().height * forecastNote->getScaleY();
        forecastPlate->setContentSize(kite::KTSize(width, noteHeight));
    }
    float numberHeight = 0.0f;
    if (previewLoss != nullptr) {
        previewLoss->setValue(loss);
        // A loss of nothing says so in words alone.
        previewLoss->setVisible(loss > 0);
        if (loss > 0) {
            // The forecast is as wide as the wider of number and note, so that neither reaches
            // beyond the box tested for free room.
            width = std::max(width, previewLoss->getContentSize().width * previewLoss->getScaleX());
            numberHeight = previewLoss->getContentSize().height * previewLoss->getScaleY();
        }
    }
    // The number over its word, both centred.
    forecast->setContentSize(kite::KTSize(width, numberHeight + noteHeight));
    if (forecastNote != nullptr) {
        forecastNote->setPosition(kite::KTPoint(width * 0.5f, 0.0f));
        // The plate is narrower than the forecast when the number is wider than the note, and is
        // then centred under it.
        forecastPlate->setPosition(kite::KTPoint((width - forecastPlate->getContentSize().width) * 0.5f, 0.0f));
    }
    if (previewLoss != nullptr) {
        previewLoss->setPosition(kite::KTPoint(width * 0.5f, noteHeight));
    }
    forecast->setVisible(true);
    // Comes last because the places are tried out with the size set above.
    placeForecast(other);
}

void HUDComponent::hideForecast()
{
    if (forecast != nullptr) {
        forecast->setVisible(false);
    }
    if (previewLoss != nullptr) {
        previewLoss->setVisible(false);
    }
}

// Turns a box in the icon container's coordinates into an upright box in window coordinates. All
// four corners are converted and the outermost values kept, so a rotated or scaled map still gives
// a box that encloses it. The icon container has to exist.
kite::KTRect HUDComponent::windowBox(const kite::KTRect& box) const
{
    const kite::KTAffineTransform toUnit = iconContainer->nodeToParentTransform();
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    const kite::KTPoint corners[] = {box.origin, kite::KTPoint(box.getMaxX(), box.getMinY()),
                                     kite::KTPoint(box.getMinX(), box.getMaxY()),
                                     kite::KTPoint(box.getMaxX(), box.getMaxY())};
    for (size_t i = 0; i < 4; ++i) {
        const kite::KTPoint at = unit->convertToWorldSpace(__KTPointApplyAffineTransform(corners[i], toUnit));
        // The first corner sets all four limits, since starting from 0 would pull the window's
        // corner into the box.
        left = i == 0 ? at.x : std::min(left, at.x);
        right = i == 0 ? at.x : std::max(right, at.x);
        bottom = i == 0 ? at.y : std::min(bottom, at.y);
        top = i == 0 ? at.y : std::max(top, at.y);
    }
    return kite::KTRect(left, bottom, right - left, top - bottom);
}

// Collects, in window coordinates, what a forecast of this unit should not cover: target icons,
// including its own, the forecasts of other units, and the pictures of other units. Its own
// forecast and picture are left out.
std::vector<kite::KTRect> HUDComponent::shownIconBoxes() const
{
    std::vector<kite::KTRect> boxes;
    for (const auto& entry : Unit::getUnitList()) {
        auto* other =
            entry.second != nullptr ? dynamic_cast<HUDComponent*>(entry.second->getComponent("hud")) : nullptr;
        // A unit without a marker on the map, or an invisible one, adds nothing, not even its
        // picture.
        if (other == nullptr || other->iconContainer == nullptr || other->iconContainer->getParent() == nullptr ||
            !entry.second->isVisible()) {
            continue;
        }
        for (kite::KTSprite* icon : other->icons) {
            if (icon->isVisible() && icon->getOpacity() > 0) {
                // Whole, as the icon's pulse grows it back.
                const kite::KTSize size = icon->getContentSize();
                const kite::KTPoint centre = icon->getPosition();
                boxes.push_back(other->windowBox(kite::KTRect(centre.x - size.width * 0.5f,
                                                              centre.y - size.height * 0.5f, size.width,
                                                              size.height)));
            }
        }
        if (other != this && other->forecast != nullptr && other->forecast->isVisible()) {
            boxes.push_back(other->windowBox(other->forecast->boundingBox()));
        }
        // Another unit itself: a number over it would read as that unit's.
        if (entry.second != unit && !entry.second->getIsHidden()) {
            if (kite::KTRect drawn; drawnBox(entry.second, drawn)) {
                boxes.push_back(drawn);
            }
        }
    }
    return boxes;
}

// Window box of the unit's main picture. Returns false when there is no visible picture or it has
// no area; the box may be used only when the result is true.
bool HUDComponent::drawnBox(Unit* shown, kite::KTRect& box)
{
    BaseVisualComponent* drawable = shown->getPrimaryDrawable();
    kite::KTNode* sprite = drawable != nullptr ? drawable->getDrawable() : nullptr;
    if (sprite == nullptr || !sprite->isVisible()) {
        return false;
    }
    const kite::KTSize size = sprite->getContentSize();
    const kite::KTPoint corners[] = {kite::KTPoint(0.0f, 0.0f), kite::KTPoint(size.width, 0.0f),
                                     kite::KTPoint(0.0f, size.height), kite::KTPoint(size.width, size.height)};
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        const kite::KTPoint at = sprite->convertToWorldSpace(corners[i]);
        left = i == 0 ? at.x : std::min(left, at.x);
        right = i == 0 ? at.x : std::max(right, at.x);
        bottom = i == 0 ? at.y : std::min(bottom, at.y);
        top = i == 0 ? at.y : std::max(top, at.y);
    }
    box = kite::KTRect(left, bottom, right - left, top - bottom);
    return box.size.width > 0.0f && box.size.height > 0.0f;
}

// Tries four places around the marker and takes the first whose box touches nothing in
// shownIconBoxes. If none is free it uses the first, beside the marker on the side away from the
// other unit.
void HUDComponent::placeForecast(Unit* other)
{
    // The shown form's triangle and its top: an extended marker carries its flag above it.
    const kite::KTNode* form = shownForm();
    const kite::KTSize mark = (compact ? enemyTriangle : triangle)->getContentSize();
    float formTop = mark.height * 0.5f;
    kite::KTArray* parts = form->getChildren();
    for (unsigned int i = 0; parts != nullptr && i < parts->count(); ++i) {
        auto* part = static_cast<kite::KTNode*>(parts->objectAtIndex(i));
        // The wings open sideways, so they do not count towards the height that a forecast above
        // has to clear.
        if (part->isVisible() && part != wings[0] && part != wings[1]) {
            formTop = std::max(formTop, part->boundingBox().getMaxY());
        }
    }
    const kite::KTPoint rest = restPosition();
    const kite::KTSize size = unit->getContentSize();
    // Away from the other unit of the exchange first, where it cannot be read as the other's loss.
    const float own = unit->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, 0.0f)).x;
    // Without another unit the two values are equal, and the forecast goes to the right.
    const float theirs =
        other != nullptr ? other->convertToWorldSpace(kite::KTPoint(other->getContentSize().width * 0.5f, 0.0f)).x
                         : own;
    // -1 places the forecast to the left, 1 to the right. Two units at the same x are told apart
    // by their IDs: the lower one goes left and the higher one right, so the two forecasts of one
    // exchange part.
    const float away = theirs > own || (theirs == own && other != nullptr && other->getID() > unit->getID()) ? -1.0f
                                                                                                            : 1.0f;
    // From the marker's centre to the forecast's near edge: a triangle 20 wide gives 10 + 1.5 =
    // 11.5.
    const float side = mark.width * 0.5f + kForecastGap;
    struct Place {
        kite::KTPoint anchor;
        kite::KTPoint position;
    };
    // In order of preference: away from the other unit, above the marker, towards the other unit,
    // below the unit. Each anchor is on the edge facing the marker, so the forecast grows away
    // from it whatever its size.
    const Place places[] = {
        {kite::KTPoint(away < 0.0f ? 1.0f : 0.0f, 0.5f), kite::KTPoint(rest.x + away * side, rest.y)},
        {kite::KTPoint(0.5f, 0.0f), kite::KTPoint(rest.x, rest.y + formTop + kForecastGap)},
        {kite::KTPoint(away < 0.0f ? 0.0f : 1.0f, 0.5f), kite::KTPoint(rest.x - away * side, rest.y)},
        {kite::KTPoint(0.5f, 1.0f), kite::KTPoint(size.width * 0.5f, -kForecastGap)},
    };
    // Collected once for all four places, as moving this unit's own forecast does not change the
    // list.
    const std::vector<kite::KTRect> taken = shownIconBoxes();
    const Place* chosen = &places[0];
    for (const Place& place : places) {
        // The forecast itself is moved to each place, so that its real box can be measured there.
        forecast->setAnchorPoint(place.anchor);
        forecast->setPosition(place.position);
        const kite::KTRect box = windowBox(forecast->boundingBox());
        if (std::none_of(taken.begin(), taken.end(),
                         [&box](const kite::KTRect& icon) { return icon.intersectsRect(box); })) {
            chosen = &place;
            break;
        }
    }
    // If no place was free, the loop leaves the forecast at the last one tried, so the choice is
    // set again here.
    forecast->setAnchorPoint(chosen->anchor);
    forecast->setPosition(chosen->position);
}

// Lets the health lost in a combat rise from the unit as a number, measured from the value stored
// at kTaskAttackStarted. A health below 0 counts as 0, so a fall from 30 to -5 shows 30.
void HUDComponent::showHealthLost()
{
    const int before = healthBeforeCombat;
    // Reset before any early return, or the next combat would count from this one's starting
    // health.
    healthBeforeCombat = -1;
    const int lost = before - std::max(unit->getCurrentHealth(), 0);
    Context* context = unit->getContext();
    // Combats of the computer's own turn run without animation and show nothing.
    if (lost <= 0 || before < 0 || map == nullptr || context == nullptr ||
        context->getFloat("animation.speed") <= 0.0f) {
        return;
    }
    NumberLabel* label = NumberLabel::create(kLossNumbersFile, kMinusSign);
    if (label == nullptr) {
        return;
    }
    label->setValue(lost);
    label->setColor(kLossTextColor);
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    label->setScale(1.5f);
    label->setOpacity(0);
    const kite::KTPoint tile = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
    // Hung on the map and not in the marker, so the marker's fades and its hiding do not take the
    // number with them.
    map->addOnTile(static_cast<int>(tile.x), static_cast<int>(tile.y), 0.0f, restHeight, label, 10);
    kite::KTActionInterval* rise = kite::KTMoveBy::create(kLossShownTime, kite::KTPoint(0.0f, kLossRise));
    // The number fades in quickly, rises for 1.6 seconds, begins to fade at 1.2 and removes itself
    // at 1.6, just as the rise ends.
    label->runAction(kite::KTSpawn::create(
        kite::KTFadeTo::create(0.15f, 255), kite::KTEaseSineOut::create(rise),
        kite::KTSequence::create(kite::KTDelayTime::create(kLossShownTime - 0.4f), kite::KTFadeTo::create(0.4f, 0),
                                 kite::KTRemoveSelf::create(true), nullptr),
        nullptr));
}

// Gives triangle, compact triangle and flag the frames of the owner's side. It has to be called
// again when the unit changes hands. A unit without a player, or a side outside the table, takes
// the first entry, and a missing frame leaves the old picture.
void HUDComponent::updateFraction()
{
    Player* player = unit->getPlayer();
    const int faction = player != nullptr ? player->getFraction() : PLAYER_FRACTION_NEUTRAL;
    const std::string side = PLAYER_FRACTION_IDENTIFIERS[faction >= 0 && faction <= 2 ? faction : 0];
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    const std::pair<kite::KTSprite*, std::string> frames[] = {
        {triangle, "triangle" + side}, {enemyTriangle, "enemy" + side}, {flag, "triangleFlag" + side}};
    for (const auto& entry : frames) {
        if (kite::KTSpriteFrame* frame = cache->spriteFrameByName(entry.second.c_str())) {
            entry.first->setDisplayFrame(frame);
        }
    }
}

bool HUDComponent::isActivePlayers()
{
    return unit->getIsMyTurn();
}

// True during a replay and while a computer player is on turn. In both cases most tasks and
// interaction events are not to move the marker.
bool HUDComponent::isQuiet()
{
    if (replayRunning) {
        return true;
    }
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    return active != nullptr && active->getIsAI();
}

// Both units of an interaction may receive its tasks, and this picks out the one it is done to.
bool HUDComponent::belongsToTask(const TaskData& task)
{
    const auto* interaction = dynamic_cast<const UnitInteractionTaskData*>(&task);
    return interaction != nullptr && interaction->getPassiveUnit() == unit;
}

// Remembers that the unit did something, so that deselecting it ends its idle movement. Nothing is
// recorded while the marker is suppressed; the start of a turn and kTaskHudStartIdle clear the
// flag.
void HUDComponent::setActed()
{
    if (!suppressed) {
        acted = true;
    }
}

// A unit may have no tile at the moment, and then there is nothing to mark.
void HUDComponent::mark(int kind)
{
    if (HexTile* tile = unit->getTile()) {
        tile->select(kind);
    }
}

void HUDComponent::unmark(int kind)
{
    if (HexTile* tile = unit->getTile()) {
        tile->deselect(kind);
    }
}

// The way back after something that affected all markers. A hidden or carried unit is put away at
// once instead, whatever state its marker was in.
void HUDComponent::fadeInUnlessHidden(float t)
{
    if (unit->getIsHidden() || unit->getTransportingUnit() != nullptr) {
        fadeOut(0.0f);
    } else {
        fadeIn(t);
    }
}

// Sets the height directly to the values the landing and take-off tasks move to: 0 on the ground
// and 16 in the air.
void HUDComponent::placeAircraftContainer()
{
    if (IAirplaneComponent* airplane = unit->getAirplaneComp()) {
        container->setPositionY(airplane->isLanded() ? 0.0f : 16.0f);
    }
}

// Used when supply or transport markers are cleared, as showing them has hidden the alert icon.
// The unit is asked again because its state may have changed in between.
void HUDComponent::showAlertByCheck()
{
    if (unit->checkForAlert()) {
        showActionTargetIcon(HUD_ICON_ALERT);
    } else {
        hideActionTargetIcon(HUD_ICON_ALERT);
    }
}

// Shows what a planned attack would cost this unit. The task can reach both units: the target
// shows the attack's damage, and the attacker the damage of the counter-attack.
void HUDComponent::combatPreview(const TaskData& task)
{
    const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
    if (combat == nullptr || combat->getActiveUnit() == nullptr || combat->getPassiveUnit() == nullptr) {
        return;
    }
    // The target's marker shows the attack, the attacker's marker the target's answer to it, which a
    // target expected to be destroyed does not give.
    const bool answer = combat->getActiveUnit() == unit;
    // The striker is the unit that would do the damage to this one: the target for the attacker's
    // marker, the attacker for the target's.
    Unit* striker = answer ? combat->getPassiveUnit() : combat->getActiveUnit();
    if (!striker->mayAttack(unit)) {
        return;
    }
    // Within this method the name forecast means these figures and hides the member node of the
    // same name.
    const CombatForecast forecast = CombatRules::expectedForecast(combat->getActiveUnit(), combat->getPassiveUnit());
    if (answer && !forecast.counterAttack) {
        return;
    }
    const int damage = answer ? forecast.counterDamage() : forecast.damage;
    const int maxHealth = unit->getMaxHealth();
    // A lethal preview shows an empty bar, never a negative one.
    const int remaining = maxHealth > 0 ? (unit->getCurrentHealth() - damage) * 100 / maxHealth : 0;
    // The loss bars are left at the present health, so the part about to be lost shows red.
    setHealthBars(remaining > 0 ? remaining : 0, false);
    startCombatPreviewAnimation();
    // The number never exceeds the health there is: a damage of 70 against 40 health shows 40,
    // which showForecast then words as destruction.
    showForecast(std::clamp(damage, 0, std::max(unit->getCurrentHealth(), 0)), striker);
}

// Works in two stages. The first switch handles tasks that count in replays and on the computer's
// turn too, or that check for this themselves. The second handles the player's own interaction and
// is skipped while isQuiet is true. A task that has to work in both situations belongs in the
// first.
void HUDComponent::handleTask(const TaskData& task)
{
    if (unit == nullptr) {
        return;
    }
    const TaskIdentifier id = task.getTaskId();
    switch (id) {
    case kTaskUnitCreated: {
        Context* context = unit->getContext();
        // A unit created during a cutscene stays without a marker until the automatic sequence
        // ends.
        suppressed = context != nullptr && context->getInt("cutscene.mode") == 1;
        startIdleAnimation();
        return;
    }
    case kTaskDying:
        fadeOut(0.08f);
        return;
    case kTaskRefresh:
        refresh();
        if (auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud())) {
            hud->onUnitStateChanged(unit);
        }
        return;
    case kTaskCaptureCycleEnded:
        // Comes before the quiet check, since the unit's colours have to follow its new owner in
        // replays and computer turns too.
        updateFraction();
        if (!isQuiet() && belongsToTask(task)) {
            // The marker changes to its full form and is put away in the same step: fadeOut stops
            // the fade-in that changeToBig has just begun. When it next appears, it appears in
            // full.
            changeToBig(kSwitchTime);
            fadeOut(kSwitchTime);
            unmark(HexTile::kSelectTargetChosen);
            setActed();
        }
        return;
    case kTaskCargoLoadingFinished:
    case kTaskCargoUnloadingFinished:
        // An occupiable unit changes sides with the units inside it, so its frames are updated.
        // Its marker is full once it is occupied and compact once it is left.
        if (unit->getIsOccupiable()) {
            updateFraction();
            if (!isQuiet()) {
                if (id == kTaskCargoLoadingFinished) {
                    changeToBig(kSwitchTime);
                } else {
                    changeToSmall(kSwitchTime);
                }
            }
            setActed();
        }
        return;
    case kTaskShowFuelWarning:
        if (!suppressed && isActivePlayers()) {
            showActionTargetIcon(HUD_ICON_ALERT);
        }
        return;
    case kTaskClearFuelWarning:
        hideActionTargetIcon(HUD_ICON_ALERT);
        return;
    case kTaskAirplaneLands:
    case kTaskAirplaneTakesOff:
        if (unit->getAirplaneComp() != nullptr) {
            const float y = id == kTaskAirplaneLands ? 0.0f : 16.0f;
            // The container moves, not the marker inside it, so the idle movement and the fades go
            // on undisturbed.
            container->runAction(kite::KTMoveTo::create(1.0f, kite::KTPoint(0.0f, y)));
            setActed();
        }
        return;
    case kTaskHudFadeIn:
        fadeIn(task.getFloatArg1());
        return;
    case kTaskHudFadeOut:
        fadeOut(task.getFloatArg1());
        return;
    case kTaskHudStartIdle:
        // Stopping first puts the marker back at rest, so the movement starts again from its
        // beginning.
        stopIdleAnimation(false);
        startIdleAnimation();
        acted = false;
        return;
    case kTaskHudStopIdle:
        stopIdleAnimation(false);
        return;
    case kTaskAttackStarted:
        // A counter-attack starts a second time within one combat; the loss counts from the first.
        if (healthBeforeCombat < 0) {
            healthBeforeCombat = unit->getCurrentHealth();
        }
        return;
    case kTaskInteractionButton:
        return;
    case kTaskFadeIn:
        // Outside replays this task is ignored, and selection and turn events decide when the
        // marker appears.
        if (replayRunning) {
            fadeIn(task.getFloatArg1());
        }
        return;
    case kTaskFadeOut:
        // Outside replays only units that are not on turn obey this task, so the marker of a unit
        // on turn stays.
        if (replayRunning || !isActivePlayers()) {
            fadeOut(task.getFloatArg1());
        }
        return;
    default:
        break;
    }
    // Stands before the quiet check, so losses in a replay are shown as well and the stored health
    // is cleared after each combat.
    if (id == kTaskEndOfCombat) {
        showHealthLost();
    }
    if (isQuiet()) {
        return;
    }
    // For the marker tasks below, 0 offers the unit as a possible target, with icon and tile mark,
    // and 1 marks its tile as the chosen target.
    const int value = task.getArg1();
    switch (id) {
    case kTaskSelected:
        startIdleAnimation();
        extend(kSelectionTime);
        mark(HexTile::kSelectPathStart);
        break;
    case kTaskUnselected:
        // A unit that has done nothing yet keeps moving after it is deselected.
        if (acted) {
            stopIdleAnimation(true);
        }
        retract(kSelectionTime);
        unmark(HexTile::kSelectPathStart);
        break;
    case kTaskShowAttackMarkers:
        // While this is set, selecting another unit does not fade this marker out.
        attackTargetShown = true;
        fadeIn(kSwitchTime);
        if (value == 0) {
            showActionTargetIcon(HUD_ICON_ATTACK);
            mark(HexTile::kSelectAttackable);
        } else if (value == 1) {
            mark(HexTile::kSelectTarget);
        }
        break;
    case kTaskClearAttackMarkers:
        attackTargetShown = false;
        if (value == 0) {
            hideActionTargetIcon(HUD_ICON_ATTACK);
            fadeOut(kSwitchTime);
        }
        // Both tile marks come off whatever the value, so a chosen target loses its mark too.
        unmark(HexTile::kSelectAttackable);
        unmark(HexTile::kSelectTarget);
        break;
    case kTaskAttackPreview:
        combatPreview(task);
        break;
    case kTaskClearAttackPreview:
        // The preview left the loss bars alone, so only the health bars have to go back.
        setHealthBars(healthPercentage(unit->getCurrentHealth(), unit->getMaxHealth()), false);
        stopCombatPreviewAnimation();
        hideForecast();
        break;
    case kTaskShowSupplyMarkers:
        // Both calls are needed: if the marker is already compact, changeToSmall does nothing and
        // this one makes it appear.
        fadeIn(kSwitchTime);
        changeToSmall(kSwitchTime);
        if (value == 0) {
            // All icons sit at the same point over the unit, so the alert makes way until the
            // markers are cleared.
            hideActionTargetIcon(HUD_ICON_ALERT);
            showActionTargetIcon(HUD_ICON_SUPPLY);
            mark(HexTile::kSelectSuppliable);
        } else if (value == 1) {
            mark(HexTile::kSelectSupplyTarget);
        }
        break;
    case kTaskClearSupplyMarkers:
        if (value == 0) {
            // The full form becomes current again before the marker fades out, so it is the one
            // that appears next.
            changeToBig(kSwitchTime);
            hideActionTargetIcon(HUD_ICON_SUPPLY);
            fadeOut(kSwitchTime);
            showAlertByCheck();
        }
        unmark(HexTile::kSelectSuppliable);
        unmark(HexTile::kSelectSupplyTarget);
        break;
    case kTaskShowCaptureMarkers:
        fadeIn(kSwitchTime);
        if (value == 0) {
            showActionTargetIcon(HUD_ICON_CAPTURE);
            mark(HexTile::kSelectCapturable);
        } else if (value == 1) {
            mark(HexTile::kSelectTargetChosen);
        }
        break;
    case kTaskClearCaptureMarkers:
        if (value == 0) {
            hideActionTargetIcon(HUD_ICON_CAPTURE);
            fadeOut(kSwitchTime);
        }
        unmark(HexTile::kSelectCapturable);
        unmark(HexTile::kSelectTargetChosen);
        break;
    case kTaskShowTransportMarkers:
        fadeIn(kSwitchTime);
        // Only vehicles switch to the compact form here; an occupiable unit keeps the one it has.
        if (!unit->getIsOccupiable()) {
            changeToSmall(kSwitchTime);
        }
        if (value == 0) {
            showActionTargetIcon(unit->getIsOccupiable() ? HUD_ICON_BOARD_BUNKER : HUD_ICON_BOARD);
            hideActionTargetIcon(HUD_ICON_ALERT);
            mark(HexTile::kSelectLoadable);
        } else if (value == 1) {
            mark(HexTile::kSelectSupplyTargetChosen);
        }
        break;
    case kTaskClearTransportMarkers:
        if (value == 0) {
            if (!unit->getIsOccupiable()) {
                changeToBig(kSwitchTime);
                hideActionTargetIcon(HUD_ICON_BOARD);
            } else {
                hideActionTargetIcon(HUD_ICON_BOARD_BUNKER);
            }
            showAlertByCheck();
            fadeOut(kSwitchTime);
        }
        unmark(HexTile::kSelectLoadable);
        unmark(HexTile::kSelectSupplyTargetChosen);
        break;
    case kTaskEndOfCombat: {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        if (combat != nullptr && combat->getPassiveUnit() == unit) {
            // The marker of a selected unit stays, and that of a dead one is faded by kTaskDying.
            if (!unit->getIsSelected() && !unit->isDead()) {
                fadeOut(kSwitchTime);
            }
            unmark(HexTile::kSelectTarget);
            setActed();
        }
        break;
    }
    case kTaskMovementStarted:
        // Marks go on the tile the unit has at that moment, so this one comes off when the
        // movement starts and goes on again at its end, if the unit is still selected.
        unmark(HexTile::kSelectPathStart);
        setActed();
        break;
    case kTaskMovementFinished:
        if (unit->getIsSelected()) {
            mark(HexTile::kSelectPathStart);
        }
        break;
    case kTaskSupplyCycleEnded:
        if (belongsToTask(task)) {
            // belongsToTask has already checked the task's type, so the static cast holds.
            Unit* active = static_cast<const UnitInteractionTaskData&>(task).getActiveUnit();
            // While the unit can still be supplied, its markers stay up for another round.
            if (active != nullptr && !unit->checkForSupplyAvailability(active->isBase())) {
                changeToBig(kSwitchTime);
                fadeOut(kSwitchTime);
                unmark(HexTile::kSelectSupplyTarget);
                hideActionTargetIcon(HUD_ICON_ALERT);
            }
            setActed();
        }
        break;
    case kTaskTransporterLoadingStarted:
        fadeOut(kSwitchTime);
        // Eased back to rest, because the marker is still visible while it fades out.
        stopIdleAnimation(true);
        hideActionTargetIcon(unit->getIsOccupiable() ? HUD_ICON_BOARD_BUNKER : HUD_ICON_BOARD);
        unmark(HexTile::kSelectSupplyTargetChosen);
        break;
    case kTaskFortificationStarted:
    case kTaskCamouflage:
        setActed();
        break;
    default:
        break;
    }
}

// Reacts to events for the whole game, which reach every enabled marker, so the cases for a single
// unit first check whether it is meant.
void HUDComponent::handleEvent(const Message& message)
{
    if (unit == nullptr) {
        return;
    }
    switch (message.getEventID()) {
    case kGameEventReplayStarted:
        // Replays show units in the compact form. The zero times set everything at once, with no
        // movement as the replay begins.
        changeToSmall(0.0f);
        unit->scheduleTask(TaskData(kTaskRefresh));
        updateFraction();
        fadeInUnlessHidden(0.0f);
        placeAircraftContainer();
        replayRunning = true;
        break;
    case kGameEventReplayEnded:
        replayRunning = false;
        break;
    case kGameEventAutoSequenceStarted:
        // From here on fadeIn refuses, so the marker stays away until the sequence ends, whatever
        // tasks arrive.
        suppressed = true;
        unit->scheduleTask(TaskData(kTaskClearFuelWarning));
        fadeOut(kSwitchTime);
        break;
    case kGameEventAutoSequenceEnded:
        // Cleared first: fadeIn and the warning task below both do nothing while it is set.
        suppressed = false;
        fadeInUnlessHidden(kSwitchTime);
        if (unit->checkForAlert()) {
            unit->scheduleTask(TaskData(kTaskShowFuelWarning));
        }
        break;
    case kGameEventTurnStarted: {
        const auto* turn = dynamic_cast<const PlayerMessage*>(&message);
        // Units of the player now on turn get the full marker and the idle movement; the others go
        // compact at once.
        if (turn != nullptr && turn->getPlayer() != nullptr && turn->getPlayer() == unit->getPlayer()) {
            stopIdleAnimation(false);
            // A carried unit has no marker to move, so its idle movement is not started.
            if (unit->getTransportingUnit() == nullptr) {
                startIdleAnimation();
            }
            changeToBig(kSwitchTime);
        } else {
            changeToSmall(0.0f);
        }
        acted = false;
        unit->scheduleTask(TaskData(kTaskRefresh));
        updateFraction();
        fadeInUnlessHidden(kSwitchTime);
        placeAircraftContainer();
        break;
    }
    case kGameEventSelectionChanged: {
        const auto* selection = dynamic_cast<const UnitMessage*>(&message);
        Unit* selected = selection != nullptr ? selection->getUnit() : nullptr;
        // Selecting another unit clears this marker away. It comes back when nothing is selected
        // or this unit is, and it stays while the unit is offered as a target.
        if (selected == nullptr || selected == unit || attackTargetShown) {
            fadeInUnlessHidden(kSwitchTime);
        } else {
            fadeOut(kSwitchTime);
        }
        break;
    }
    case kGameEventAttackStarted:
    case kGameEventSupplyStarted: {
        const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
        // Only the unit being attacked or supplied reacts, and only in the player's own turn
        // outside replays.
        if (isQuiet() || interaction == nullptr || interaction->getPassiveUnit() != unit) {
            break;
        }
        if (message.getEventID() == kGameEventAttackStarted) {
            fadeIn(kSwitchTime);
            mark(HexTile::kSelectTarget);
        } else {
            // A supplied unit uses the compact form, as with its supply markers; an attacked one
            // keeps the form it has.
            changeToSmall(kSwitchTime);
            mark(HexTile::kSelectSupplyTarget);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace ashvale
