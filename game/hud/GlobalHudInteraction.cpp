/*
 * Builds and runs the row of order buttons shown for the selected unit: which orders it offers,
 * how the row is laid out and animated, and what a tap does. A button's index in
 * interactionButtons is its command number, its tag and the index used by the blocked and
 * highlighted lists, so these must stay in step. updateInteractionButtons hides the row, shows
 * what the selected unit may do and then greys the coins it cannot pay for. A tap arrives in
 * onInteractionButtonClicked, which swaps the tooltip, checks price and rules, and then enters or
 * leaves an interaction mode through a task, a context value and a message. Paid supply takes two
 * taps, remembered in armedSupplyCommand and armedSupplyUnit.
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
#include "framework/core/StrUtil.h"
#include "framework/services/interstitial/InterstitialManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "game/model/OrderPrices.h"
#include "game/model/OrderRules.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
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
#include "game/units/BuyComponent.h"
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

// Interaction buttons --------------------------------------------------------------------------

namespace ashvale {

using namespace globalhud;

namespace {

// A button offers an order the rules allow, and a paid one its side cannot afford yet (a tap on it
// says so and leads to the shop).
bool offered(OrderRules::Verdict verdict)
{
    return verdict == OrderRules::Verdict::kAllowed || verdict == OrderRules::Verdict::kTooDear;
}

// The command means two things: in kInteractionIcons it is the button index, in kUnboardIcons it
// is the sub-kind that interactionSubKind returns. The key names the icon in the interactionIcons
// map and must be unique there, or a later icon replaces an earlier one.
struct InteractionIcon {
    int command;
    const char* inactive;
    const char* active;
    const char* key;
};

// Commands 5 and 6 share their art but need separate keys, because each button gets its own icon
// component.
const InteractionIcon kInteractionIcons[] = {
    {0, "iconFortifyInactive", "iconFortifyActive", "fortify"},
    {1, "iconCamouflageInactive", "iconCamouflageActive", "camouflage"},
    {2, "iconBoardInactive", "iconBoardActive", "board"},
    {3, "iconAttackInactive", "iconAttackActive", "attack"},
    {4, "iconSupplyInactive", "iconSupplyActive", "supply"},
    {5, "iconStockInactive", "iconStockActive", "instant_supply_single"},
    {6, "iconStockInactive", "iconStockActive", "instant_supply_full"},
};

// The unboard icons of one slot, in the order of the sub-kinds 16 to 19.
const InteractionIcon kUnboardIcons[] = {
    {16, "iconUnboardInfantryInactive", "iconUnboardInfantryActive", "unboard infantry"},
    {17, "iconUnboardATInfantryInactive", "iconUnboardATInfantryActive", "unboard at infantry"},
    {18, "iconUnboardArtileryInactive", "iconUnboardArtileryActive", "unboard artillery"},
    {19, "iconUnboardAntiAirInactive", "iconUnboardAntiAirActive", "unboard antiair"},
};

// Passenger slots count from 1, so a slot's button is this plus slot minus 1: slot 2 is button 8.
// Buttons 7 to 9 serve the three slots, and passengers beyond the third get no button.
const int kFirstUnboardButton = 7;
const int kUnboardSlots = 3;

// Adds the slot number so that the same passenger kind has a separate map entry per slot, for
// example "unboard infantry2" for slot 2.
std::string unboardKey(const char* base, int slot)
{
    return std::string(base) + std::to_string(slot);
}

bool contains(const std::vector<int32_t>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Gives null for a type outside the unit table, negative ones included, so callers must test the
// result before using it.
const UnitData* unitType(int type)
{
    return type >= 0 && type < sUnitDataSize ? &sUnitData[type] : nullptr;
}

const char* const kCostNumbersFile = "gfx/numbers.PNG";

// The price a cost label shows, read past its group separators.
int shownPrice(const char* text)
{
    // Builds the number digit by digit and skips everything else: "1,250" runs through 1, 12, 125
    // and 1250. Text without a digit gives 0.
    int price = 0;
    for (; *text != '\0'; ++text) {
        if (*text >= '0' && *text <= '9') {
            price = price * 10 + (*text - '0');
        }
    }
    return price;
}

} // namespace

// Looks the key up with find rather than operator[], so an unknown key gives null and adds no
// empty entry to the map.
SpriteFrameToggleComponent* GlobalHud::getInteractionIcon(const std::string& key) const
{
    auto found = interactionIcons.find(key);
    return found != interactionIcons.end() ? found->second : nullptr;
}

// Puts a coin and a price at the button's top right corner. The grey coin lies over the gold one
// and must stay the coin's first child, because adjustInteractionPrices finds it by that index and
// changes its opacity. The coin and the label are found again by their tags.
void GlobalHud::addCostDisplay(MenuButton* button, int price)
{
    const kite::KTSize size = button->getContentSize();
    kite::KTSprite* coin = spriteNamed("costGold");
    coin->setScale(0.9f);
    coin->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    coin->setPosition(kite::KTPoint(size.width - 7.0f, size.height - 12.0f));
    kite::KTSprite* grey = spriteNamed("costGoldGray");
    grey->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    grey->setPosition(kite::KTPoint(0.0f, 0.0f));
    coin->addChild(grey);
    button->addChild(coin, 1, kCostCoinTag);
    kite::KTLabelAtlas* label = kite::KTLabelAtlas::create(
        NumberLabel::atlasText(price, kCostNumbersFile).c_str(), kCostNumbersFile,
        unsigned(6.0f * FONT_SIZE_FACTOR_NUMBER), unsigned(9.0f * FONT_SIZE_FACTOR_NUMBER), '0');
    if (label != nullptr) {
        label->setScale(0.8f);
        label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        label->setPosition(kite::KTPoint(size.width - 6.0f, size.height - 6.0f));
        button->addChild(label, 2, kCostLabelTag);
    }
}

// Changes the figure only; the coin keeps its colour until adjustInteractionPrices reads the label
// again. A button without a cost label is passed over silently.
void GlobalHud::setCostText(int command, int price)
{
    MenuButton* button = getInteractionButtons(command);
    if (auto* label = button != nullptr ? dynamic_cast<kite::KTLabelAtlas*>(button->getChildByTag(kCostLabelTag))
                                        : nullptr) {
        label->setString(NumberLabel::atlasText(price, kCostNumbersFile).c_str());
    }
}

// Creates the wings, the icon bar and the buttons once their common height is known. The order
// matters: the bar takes its height from the middle wing, icons and costs need existing buttons,
// and the reinforcement buttons are filled in after the bar holds them.
void GlobalHud::setupInteractionButtons()
{
    const kite::KTSize hud = getContentSize();
    const float infoHeight = infoMiddle != nullptr ? infoMiddle->getContentSize().height : 0.0f;
    // The resting height of the whole row, above the info panel, the border and the safe area. The
    // show and hide animations move the wings back to this same value.
    interactionY = infoHeight + borderUD() + qvutil::Framework::getSafeAreaInsetBottom();

    wingLeft = spriteNamed("BigWing");
    // The side wings are anchored at their inner edges, so at the centre they meet and
    // showInteractionButtons can place them by the ends of the row. The negative vertical anchor
    // lifts a wing by 15 percent of its height above interactionY.
    wingLeft->setAnchorPoint(kite::KTPoint(1.0f, -0.15f));
    wingRight = spriteNamed("BigWing");
    wingRight->setFlipX(true);
    wingRight->setAnchorPoint(kite::KTPoint(0.0f, -0.15f));
    wingMiddle = spriteNamed("BigWingMiddle");
    wingMiddle->setAnchorPoint(kite::KTPoint(0.5f, -0.15f));
    for (kite::KTSprite* wing : {wingLeft, wingRight, wingMiddle}) {
        wing->setPosition(kite::KTPoint(hud.width * 0.5f, interactionY));
        wing->setVisible(false);
        addChild(wing);
    }

    iconBar = IconSelectionBar::create(kite::KTSize(hud.width, wingMiddle->getContentSize().height * 1.6f),
                                       KTScrollDirectionHorizontal, false, 6, kite::KTPoint(6.0f, -5.0f),
                                       kite::KTSize(0.0f, 0.0f));
    iconBar->setPosition(kite::KTPoint(0.0f, interactionY));
    // The higher z order draws the buttons over the wings, which were added with the default
    // order.
    addChild(iconBar, 1);

    for (int i = 0; i < kInteractionButtonCount; ++i) {
        auto* button = MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>(
            "ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", this,
            static_cast<SEL_MenuButton>(&GlobalHud::onInteractionButtonClicked));
        button->setVisible(false);
        // The click handler learns the command from this tag, so it has to equal the index.
        button->setTag(i);
        iconBar->addNode(i, button);
        interactionButtons[static_cast<size_t>(i)] = button;
    }
    auto addIcon = [this](const InteractionIcon& icon, int command, const std::string& key) {
        MenuButton* button = interactionButtons[static_cast<size_t>(command)];
        SpriteFrameToggleComponent* component =
            SpriteFrameToggleComponent::createFromSpriteFrameName(button, 0, icon.inactive, icon.active, icon.active);
        // This extra reference belongs to the interactionIcons map, so the component outlives its
        // removal from the button.
        component->retain();
        button->addButtonComponent(component);
        interactionIcons[key] = component;
    };
    for (const InteractionIcon& icon : kInteractionIcons) {
        addIcon(icon, icon.command, icon.key);
    }
    // Each of the three unboard buttons carries all four passenger icons on top of one another.
    // showInteractionButtons later leaves visible the one that fits the passenger.
    for (int slot = 1; slot <= kUnboardSlots; ++slot) {
        for (const InteractionIcon& icon : kUnboardIcons) {
            addIcon(icon, kFirstUnboardButton + slot - 1, unboardKey(icon.key, slot));
        }
    }
    // The icons (and the bare prices of fortify and camouflage) say what they do on hover and
    // on focus; a reinforcement names its unit on the button itself.
    const char* const hints[kFirstReinforcementButton] = {
        "T_INTERACTIVE_BUTTON_FORTIFY", "T_INTERACTIVE_BUTTON_CAMOUFLAGE", "T_HINT_BOARD",
        "T_HINT_ATTACK",                "T_HINT_SUPPLY",                   "T_HINT_SUPPLY_SINGLE",
        "T_HINT_SUPPLY_FULL",           "T_HINT_UNBOARD",                  "T_HINT_UNBOARD",
        "T_HINT_UNBOARD"};
    for (int command = 0; command < kFirstReinforcementButton; ++command) {
        if (MenuButton* button = interactionButtons[static_cast<size_t>(command)]) {
            button->setHintKey(hints[command]);
        }
    }
    // Fortify and camouflage are priced here without a unit. The two supply buttons start at 0
    // because their cost depends on the unit, and setCostText fills it in when they are offered.
    addCostDisplay(interactionButtons[0], OrderPrices::price(Order::kFortify, nullptr, -1));
    addCostDisplay(interactionButtons[1], OrderPrices::price(Order::kCamouflage, nullptr, -1));
    addCostDisplay(interactionButtons[5], 0);
    addCostDisplay(interactionButtons[6], 0);

    setupReinforcementInteractionButtons();

    auto* groupOne = new MenuButtonToggleSpriteGroup();
    auto* groupTwo = new MenuButtonToggleSpriteGroup();
    // The order is relied on: isSupplyConfirmation takes the front group as the one that holds the
    // supply buttons 5 and 6.
    toggleGroups = {groupOne, groupTwo};
    // Lighting one button of a group switches off the others in it. Fortify and camouflage form a
    // group of their own, and the reinforcement buttons are put in neither, which is why
    // clickReinforcementButton switches its neighbours off itself.
    for (int command : {2, 3, 4, 7, 8, 9, 6, 5}) {
        interactionButtons[static_cast<size_t>(command)]->addToGroup(groupOne);
    }
    for (int command : {1, 0}) {
        interactionButtons[static_cast<size_t>(command)]->addToGroup(groupTwo);
    }
    // Stops before the reinforcement buttons, since setupReinforcementInteractionButtons has
    // already given those their controller component.
    for (int i = 0; i < kFirstReinforcementButton; ++i) {
        MenuButton* button = interactionButtons[static_cast<size_t>(i)];
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
}

// Counts the whole list as it is now. The member reinforcementCount is a different figure: it was
// taken at the last setup and is capped at kMaxReinforcementButtons, so use that one to index
// buttons.
int GlobalHud::getReinforcementCount()
{
    return static_cast<int>(getReinforcementData().size());
}

std::vector<int> GlobalHud::getReinforcementData()
{
    return ReinforcementChoice::getReinforcementData(activePlayer(), levelId);
}

// Rebuilds the reinforcement buttons from the active player's current list and can be run again
// when that list changes. Entry i of reinforcementTypes belongs to button
// kFirstReinforcementButton + i, a pairing that the show, click and sub-kind code depend on.
void GlobalHud::setupReinforcementInteractionButtons()
{
    reinforcementTypes = getReinforcementData();
    reinforcementCount = std::min(static_cast<int>(reinforcementTypes.size()), kMaxReinforcementButtons);
    for (int i = 0; i < kMaxReinforcementButtons; ++i) {
        MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(kFirstReinforcementButton + i)];
        // Old badge, name, coin and price go first, along with the old components. Otherwise a
        // second run would stack new ones on top and the tag lookups could find a stale price.
        button->removeAllChildrenWithCleanup(true);
        button->removeAllButtonComponents();
        button->initWithFrame("ButtonMiddle", "ButtonMiddlePressed", "ButtonMiddleSelect", this,
                              static_cast<SEL_MenuButton>(&GlobalHud::onInteractionButtonClicked));
        button->addButtonComponent(new SoundComponent(0));
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
        // Buttons past the end of the list stay blank but keep their sound and controller
        // components, ready for a longer list.
        if (i >= reinforcementCount) {
            continue;
        }
        const int type = reinforcementTypes[static_cast<size_t>(i)];
        const UnitData* data = unitType(type);
        // An unknown type leaves its button without badge, name or price, yet the slot still
        // counts, so later entries keep their positions.
        if (data == nullptr) {
            continue;
        }
        const char* frame = data->unboardIcon.c_str();
        SpriteFrameToggleComponent* icon =
            SpriteFrameToggleComponent::createFromSpriteFrameName(button, 0, frame, frame, frame);
        button->addButtonComponent(icon);
        const kite::KTSize size = button->getContentSize();
        // The type's badge stands inside the button at its left, the type's name beside it: the
        // badge's two letters alone tell a player little.
        float nameLeft = kReinforcementInset;
        if (kite::KTSprite* sprite = icon->getSprite()) {
            const kite::KTSize iconSize = sprite->getContentSize();
            if (iconSize.width > 0.0f && iconSize.height > 0.0f) {
                // Fits the badge's height between the two insets. With an inset of 4, a button 48
                // high and a badge of 80 by 80, the scale is 40 / 80 = 0.5, the badge's centre
                // lies at x = 4 + 20 = 24 and the name starts at 4 + 40 + 4 = 48.
                const float scale = (size.height - 2.0f * kReinforcementInset) / iconSize.height;
                sprite->setScale(scale);
                sprite->setPosition(
                    kite::KTPoint(kReinforcementInset + iconSize.width * scale / 2.0f, size.height / 2.0f));
                nameLeft += iconSize.width * scale + kReinforcementInset;
            }
        }
        kite::KTLabelTTF* name = kite::KTLabelTTF::create(
            qvutil::Language::getString(data->name).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
            static_cast<float>(LanguageConfig::getFontSize(0)));
        if (name != nullptr) {
            name->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
            name->setPosition(kite::KTPoint(nameLeft, size.height * 0.38f));
            const float room = size.width - nameLeft - kReinforcementInset;
            // A name that is too long is squeezed in width alone: 120 wide in a room of 90 gives a
            // scale of 0.75. Without the test for positive room, a very wide badge would give a
            // zero or mirrored name.
            if (name->getContentSize().width > room && room > 0.0f) {
                name->setScaleX(room / name->getContentSize().width);
            }
            button->addChild(name, 1, kReinforcementNameTag);
        }
        addCostDisplay(button, UnitUtils::getPrice(type));
    }
    iconBar->updateScrollLayer(0.0f, false);
}

// Takes key and pad control away from the button row and gives it back to the scene, unless the
// scene already has it. Does nothing when the row was not in control.
void GlobalHud::stopInteractionControl()
{
    if (controlHandler->getIsActive()) {
        controlHandler->setActive(false);
        controlHandler->onStop();
        if (scene != nullptr && !scene->getControlerActive()) {
            scene->startControler();
        }
    }
}

// Collects the commands the unit can use, drops the blocked ones, picks the focus and animates the
// row into place. It does not hide buttons that have dropped out since the last call, so
// hideInteractionButtons has to run first, as updateInteractionButtons does. The unit must not be
// null.
void GlobalHud::showInteractionButtons(Unit* unit)
{
    Player* active = activePlayer();
    // Only a human player whose turn it is gets buttons, and only for their own unit.
    if (unit->getPlayer() != active || active == nullptr || active->getIsAI()) {
        stopInteractionControl();
        return;
    }
    Context* context = unit->getContext();
    std::vector<int> candidates;
    // The buttons offer what the rules allow; a paid order the side cannot afford is offered, and
    // its button says so.
    IOrderMatch& match = *unit->getOrderMatch();
    const int side = unit->getSideIndex();
    if (offered(OrderRules::fortify(match, side, unit->getID()))) {
        // Fortify and camouflage are unlit at every refresh, even when the caller asked to keep
        // the toggles.
        interactionButtons[0]->toggle(false);
        candidates.push_back(0);
    }
    if (offered(OrderRules::camouflage(match, side, unit->getID()))) {
        interactionButtons[1]->toggle(false);
        candidates.push_back(1);
    }
    auto* transport = dynamic_cast<TransportComponent*>(unit->getTransportComp());
    // Boarding is offered from both sides: to a transporter with space and a passenger within
    // reach, and to a passenger with a transporter within reach. The reach itself is read from
    // context flags that are 1 when there is a target.
    if ((transport != nullptr && !unit->getIsOccupiable() && transport->hasSpace() &&
         context->getInt("unit.transportable.targets") == 1) ||
        (unit->getIsTransportable() && unit->canTransport() && context->getInt("unit.mobile.transporter.targets") == 1)) {
        const bool loading = context->getInt("unit.transport.inloadingmode") == 1;
        // The lit state follows the unit's loading mode and not the last tap, so a refresh in the
        // middle of loading keeps the button on.
        interactionButtons[2]->toggle(loading);
        candidates.push_back(2);
        auto* tooltip = dynamic_cast<InteractionButtonTooltip*>(currentSubtitle);
        if (!loading && getTooltipCommand() == 2) {
            dismissTooltip();
        } else if (loading && tooltip != nullptr && tooltip->getInteractionCommand() == 2 &&
                   tooltip->getUnitId() == unit->getID()) {
            // The loading tooltip of this unit stays up while the unit waits for its passenger.
            tooltip->stopAllActions();
            tooltip->setTag(0);
            tooltip->setOpacity(255);
        }
    }
    auto* transportable = dynamic_cast<UnitTransportable*>(unit->getComponent("transportable"));
    auto* captor = dynamic_cast<UnitCaptor*>(unit->getComponent("capture_captor"));
    // Occupying and capturing share the attack button; either one with a target in reach is
    // enough. When neither applies, a tooltip still asking for a target is taken down.
    if ((unit->getCanOccupy() && transportable != nullptr && transportable->checkForAttackableUnits()) ||
        (unit->getCanCapture() && captor != nullptr && captor->checkForAttackableUnits())) {
        candidates.push_back(3);
    } else if (getTooltipCommand() == 3) {
        dismissTooltip();
    }
    auto* supply = dynamic_cast<SupplyComponent*>(unit->getSupplyComp());
    if (supply != nullptr && supply->getCurrentSupplyLoad() >= 1 && context->getInt("unit.supplyable.targets") == 1) {
        candidates.push_back(4);
    } else if (getTooltipCommand() == 4) {
        dismissTooltip();
    }
    if (transport != nullptr && !unit->isDead()) {
        const std::vector<Unit*>& loaded = transport->getLoadedUnits();
        for (int slot = 1; slot <= std::min(static_cast<int>(loaded.size()), kUnboardSlots); ++slot) {
            Unit* passenger = loaded[static_cast<size_t>(slot - 1)];
            // Stays null for a passenger category without an icon. All four icons are then hidden
            // and interactionSubKind answers 0 for the slot.
            const char* shown = nullptr;
            switch (passenger->getCategory()) {
            case UNIT_CATEGORY_INFANTRY:
                shown = passenger->isATInfantry() ? kUnboardIcons[1].key : kUnboardIcons[0].key;
                break;
            case UNIT_CATEGORY_ARTILLERY:
                shown = kUnboardIcons[2].key;
                break;
            case UNIT_CATEGORY_ANTI_AIRPLANES:
                shown = kUnboardIcons[3].key;
                break;
            default:
                break;
            }
            for (const InteractionIcon& icon : kUnboardIcons) {
                SpriteFrameToggleComponent* component = getInteractionIcon(unboardKey(icon.key, slot));
                if (component != nullptr && component->getSprite() != nullptr) {
                    // This visibility is more than looks: interactionSubKind reads it back to find
                    // out which kind of passenger the tapped button stands for.
                    component->getSprite()->setVisible(shown != nullptr && std::string(icon.key) == shown);
                }
            }
            candidates.push_back(kFirstUnboardButton + slot - 1);
        }
    }
    // The rules are asked about the single package. The full one is added only if it costs more:
    // with 20 and 50 both buttons appear, with 20 and 20 just the single one, since the other
    // would offer nothing extra for its price.
    if (offered(OrderRules::buySupply(match, side, unit->getID(), false))) {
        const int single = unit->getInstantSupplySinglePackageCosts();
        const int fill = unit->getInstantSupplyFillPackageCosts();
        setCostText(5, single);
        candidates.push_back(5);
        if (single < fill) {
            setCostText(6, fill);
            candidates.push_back(6);
        }
    }
    if (unit->isBase()) {
        // A base shows the types that are both sold there and present in reinforcementTypes. The
        // loop goes by position in that list because the position decides the button.
        const std::vector<int> sold = OrderRules::purchasesAt(match, unit);
        for (int i = 0; i < reinforcementCount; ++i) {
            const int type = reinforcementTypes[static_cast<size_t>(i)];
            if (std::find(sold.begin(), sold.end(), type) != sold.end()) {
                candidates.push_back(kFirstReinforcementButton + i);
            }
        }
    }

    std::vector<MenuButtonToggleSprite*> shown;
    for (int command : candidates) {
        MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(command)];
        // A blocked command is hidden here whatever the rules say, and loses focus and pulse so
        // that neither lingers on an invisible button.
        if (contains(blockedCommands, command)) {
            button->setVisible(false);
            button->setHasFocus(false);
            button->stopActionByTag(kInteractionPulseTag);
            continue;
        }
        shown.push_back(button);
    }
    // With nothing to offer, focus and selection are cleared before control goes back to the
    // scene, so the handler keeps no hidden button selected.
    if (shown.empty()) {
        focusedInteractionButton = nullptr;
        controlHandler->setSelection(nullptr);
        stopInteractionControl();
        exitAbilityModeWithBack();
        return;
    }
    const size_t n = shown.size();
    MenuButton* current = controlHandler->getSelection();
    for (size_t i = 0; i < n; ++i) {
        MenuButtonToggleSprite* button = shown[i];
        button->setVisible(true);
        if (n > 1) {
            // The focus wraps round at both ends. With three buttons, the first has the third on
            // its left and the second on its right. Adding n before the subtraction keeps the
            // unsigned index from going below zero.
            button->setNextFocusLeft(shown[(i + n - 1) % n]);
            button->setNextFocusRight(shown[(i + 1) % n]);
        }
        if (button != current) {
            button->setHasFocus(false);
            button->stopActionByTag(kInteractionPulseTag);
        }
    }
    // The focus stays where it was if that button is still on show; otherwise it goes to the first
    // one. This works because hiding the row clears visibility at once.
    MenuButton* focus = current != nullptr && current->isVisible() ? current : shown.front();
    focusedInteractionButton = focus;
    controlHandler->setSelection(focus);

    const kite::KTSize win = winSize();
    const kite::KTSize hud = getContentSize();
    const float w = shown.front()->getContentSize().width;
    const float wingWidth = wingLeft->getContentSize().width;
    // Width of the middle wing: the buttons, a gap of a fifth of a button between them, less half
    // a button. Three buttons of 100 give 300 + 40 - 50 = 290. The limit leaves room for both side
    // wings and the screen border.
    const float row = std::min(w * float(n) + 0.2f * w * float(n - 1) - 0.5f * w,
                               win.width - 2.0f * buttonBorder().width - 2.0f * wingWidth);
    const float middleWidth = wingMiddle->getContentSize().width;
    wingMiddle->setVisible(true);
    wingMiddle->stopAllActions();
    // Guards the division below against a frame with no width.
    if (middleWidth > 0.0f) {
        wingMiddle->runAction(kite::KTEaseSineInOut::create(kite::KTSpawn::createWithTwoActions(
            kite::KTScaleTo::create(0.25f, row / middleWidth, wingMiddle->getScaleY()),
            kite::KTMoveTo::create(0.25f, kite::KTPoint(wingMiddle->getPositionX(), interactionY)))));
    }
    // The two ends of the centred row. For a HUD 1000 wide and a row of 290 they are 355 and 645.
    const float sideX[2] = {(hud.width - row) * 0.5f, (row + hud.width) * 0.5f};
    kite::KTSprite* sides[2] = {wingLeft, wingRight};
    for (int s = 0; s < 2; ++s) {
        sides[s]->setVisible(true);
        sides[s]->stopAllActions();
        sides[s]->runAction(kite::KTEaseSineInOut::create(
            kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(0.25f, 1.0f),
                                                kite::KTMoveTo::create(0.25f, kite::KTPoint(sideX[s], interactionY)))));
    }

    const float cap = win.width - 2.0f * wingWidth;
    // Three buttons of 100 need 106 * 3 + 6 = 324. The bar is cut at the cap when they need more.
    const float barWidth = std::min((w + 6.0f) * float(n) + 6.0f, cap);
    // Comparing floats for equality is sound here because std::min returns one of its two
    // arguments unchanged. The flag is true when the buttons fill or exceed the available width.
    iconBar->updateScrollLayer(barWidth, barWidth == cap);

    for (MenuButtonToggleSprite* button : shown) {
        button->setIsEnabled(true);
        // Ends the shrinking sequence that hideInteractionButtons started. Left running, its final
        // KTHide would make the button vanish again a quarter of a second after it was shown.
        button->stopAllActions();
        if (button->getScale() <= 0.0f) {
            button->setPositionY(0.0f);
        }
        button->runAction(kite::KTEaseSineInOut::create(kite::KTSpawn::createWithTwoActions(
            kite::KTMoveTo::create(0.25f, button->getPosition()), kite::KTScaleTo::create(0.25f, 1.0f))));
        // The pulse must start after stopAllActions, which would otherwise remove it. Its tag lets
        // later code stop the pulse and leave other actions alone.
        if (contains(highlightedCommands, button->getTag())) {
            kite::KTAction* pulse = createPulse();
            pulse->setTag(kInteractionPulseTag);
            button->runAction(pulse);
        }
    }
}

// Shrinks the row towards its middle. With resetToggles the lit buttons go out and an armed supply
// purchase is forgotten; without it both survive, so a refresh does not undo what the player has
// begun.
void GlobalHud::hideInteractionButtons(bool resetToggles)
{
    if (resetToggles) {
        armedSupplyCommand = -1;
    }
    for (MenuButtonToggleSprite* button : interactionButtons) {
        if (resetToggles) {
            button->toggle(false);
        }
        button->setIsEnabled(false);
        // Set at once and not left to the KTHide at the end, because showInteractionButtons tests
        // visibility right afterwards to decide whether the old focus still holds.
        button->setVisible(false);
        button->stopAllActions();
        button->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTEaseSineInOut::create(kite::KTScaleTo::create(0.25f, 0.0f)), kite::KTHide::create()));
    }
    const float middleX = wingMiddle->getPositionX();
    for (kite::KTSprite* wing : {wingLeft, wingRight, wingMiddle}) {
        wing->stopAllActions();
        kite::KTScaleTo* scale = kite::KTScaleTo::create(0.25f, 0.0f, 1.0f);
        // The middle wing narrows on the spot, while the side wings also slide to its centre so
        // that the three close together.
        kite::KTActionInterval* motion =
            wing == wingMiddle ? static_cast<kite::KTActionInterval*>(scale)
                               : kite::KTSpawn::createWithTwoActions(
                                     scale, kite::KTMoveTo::create(0.25f, kite::KTPoint(middleX, interactionY)));
        wing->runAction(kite::KTSequence::createWithTwoActions(kite::KTEaseSineInOut::create(motion),
                                                               kite::KTHide::create()));
    }
    iconBar->updateScrollLayer(0.0f, false);
}

// The usual way to refresh the row. Without a selected unit the row just stays hidden, even if a
// unit is passed in. Prices are adjusted last because showing the buttons may write new costs into
// the labels.
void GlobalHud::updateInteractionButtons(Unit* unit, bool resetToggles)
{
    hideInteractionButtons(resetToggles);
    if (Unit* selected = selectedUnit()) {
        showInteractionButtons(unit != nullptr ? unit : selected);
        adjustInteractionPrices();
    }
}

// Switches the buttons off without hiding the row and disarms supply, so the next tap on a supply
// button counts as a first one. Any tooltip tied to a button goes too, with that button's pulse.
void GlobalHud::resetInteractionButtonStates(bool clearFocus)
{
    armedSupplyCommand = -1;
    for (MenuButtonToggleSprite* button : interactionButtons) {
        button->toggle(false);
    }
    if (clearFocus) {
        focusedInteractionButton = nullptr;
        controlHandler->setSelection(nullptr);
    } else {
        controlHandler->setSelection(controlHandler->getSelection());
    }
    const InteractionCommand shown = getTooltipCommand();
    if (shown >= 0) {
        if (MenuButton* button = getInteractionButtons(shown)) {
            button->stopActionByTag(kInteractionPulseTag);
        }
        dismissTooltip();
    }
}

// Gives the detail a command needs beyond its number: the passenger kind for an unboard button,
// the unit type for a reinforcement, and 0 for the rest. Command 8 is slot 2, so if the icon
// "unboard artillery2" is visible the answer is 18.
int GlobalHud::interactionSubKind(InteractionCommand command)
{
    if (command >= kFirstUnboardButton && command < kFirstUnboardButton + kUnboardSlots) {
        const int slot = command - kFirstUnboardButton + 1;
        for (const InteractionIcon& icon : kUnboardIcons) {
            SpriteFrameToggleComponent* component = getInteractionIcon(unboardKey(icon.key, slot));
            if (component != nullptr && component->getSprite() != nullptr && component->getSprite()->isVisible()) {
                return icon.command;
            }
        }
        return 0;
    }
    if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
        return reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)];
    }
    return 0;
}

// Turns a lit button off through a click, so the click handling runs as it does for a tap. The
// test is needed because a click on an unlit button would switch it on.
void GlobalHud::clickOff(MenuButtonToggleSprite* button)
{
    if (button->isActive()) {
        button->onClicked();
    }
}

// The context value is set before the message goes out, so a listener that reads
// unit.interactionmode already finds the new command there.
void GlobalHud::enterInteractionMode(Unit* unit, InteractionCommand command, int subKind)
{
    unit->scheduleTask(TaskData(kTaskInteractionButton, command, subKind));
    unit->getContext()->setInt("unit.interactionmode", command);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventInteractionModeEntered, command, 0, unit));
}

// The counterpart of enterInteractionMode, with the same order of steps. A value of -1 in the
// context means that no mode is active.
void GlobalHud::leaveInteractionMode(Unit* unit, InteractionCommand command, int subKind)
{
    unit->scheduleTask(TaskData(kTaskInteractionModeLeft, command, subKind));
    unit->getContext()->setInt("unit.interactionmode", -1);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventInteractionModeLeft, command, 0, unit));
}

// Handles the first tap on a supply button: it shows the current cost and asks for confirmation,
// or leads to the shop when the rules do not allow the purchase.
void GlobalHud::armInstantSupply(Unit* unit, MenuButtonToggleSprite* button, bool full)
{
    const int command = full ? 6 : 5;
    const int cost = full ? unit->getInstantSupplyFillPackageCosts() : unit->getInstantSupplySinglePackageCosts();
    setCostText(command, cost);
    if (OrderRules::buySupply(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID(), full) !=
        OrderRules::Verdict::kAllowed) {
        // Must be cleared before clickOff. The switch-off comes back through the click handler,
        // where a command still armed would pass for the confirming tap.
        armedSupplyCommand = -1;
        showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD_RESUPPLY"));
        clickOff(button);
        return;
    }
    // Gold is spent only by a second tap on the lit button, so a stray tap costs nothing.
    armedSupplyCommand = command;
    // The unit is remembered as well, so a purchase armed for one unit cannot be confirmed on
    // another.
    armedSupplyUnit = unit->getID();
    std::string text = qvutil::Language::getString(full ? "T_INTERACTIVE_BUTTON_SUPPLY_FULL_CONFIRM"
                                                        : "T_INTERACTIVE_BUTTON_SUPPLY_SINGLE_CONFIRM");
    qvutil::StrUtil::replace(text, "{GOLD}", NumberLabel::groupedText(cost));
    showTooltip(text, command, unit->getID());
}

// Tells whether a supply button that has just gone off was tapped a second time by the player. If
// 5 is armed and the player taps 6, the group switches 5 off while 6 is lit; the loop finds 6
// active and the answer is false, so nothing is bought.
bool GlobalHud::isSupplyConfirmation(Unit* unit, InteractionCommand command) const
{
    if (armedSupplyCommand != command || armedSupplyUnit != unit->getID()) {
        return false;
    }
    // A button switched off because another of its group came on was not tapped by the player.
    for (MenuButtonToggleSprite* member : toggleGroups.front()->members) {
        if (member->getTag() != command && member->isActive()) {
            return false;
        }
    }
    return true;
}

void GlobalHud::payInstantSupply(Unit* unit, MenuButtonToggleSprite* button, bool full)
{
    const int command = full ? 6 : 5;
    // The rules are asked again because gold or supply may have changed between the two taps.
    if (OrderRules::buySupply(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID(), full) !=
        OrderRules::Verdict::kAllowed) {
        showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD_RESUPPLY"));
    } else {
        // The unit's supply takes the order: it pays and refills (UnitSupplyable).
        unit->scheduleTask(TaskData(kTaskInteractionButton, command, 0));
    }
    setCostText(command, full ? unit->getInstantSupplyFillPackageCosts() : unit->getInstantSupplySinglePackageCosts());
    ControllerManager* controllers = ControllerManager::sharedInstance();
    // The button gets the focus back for a player with a connected controller, who would otherwise
    // have to find it again.
    if (controllers != nullptr && controllers->connected) {
        button->setHasFocus(true);
    }
}

// Runs a tap on a reinforcement from start to finish. The command must lie within the first
// reinforcementCount reinforcement buttons, which the caller checks, because it indexes
// reinforcementTypes directly.
void GlobalHud::clickReinforcementButton(Unit* unit, MenuButtonToggleSprite* button, InteractionCommand command)
{
    const int type = reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)];
    if (!button->isActive()) {
        leaveInteractionMode(unit, command, type);
        return;
    }
    // The other choices are switched off before the new mode is entered. In the opposite order,
    // leaving the old mode would set unit.interactionmode back to -1 and wipe out the new one.
    for (int i = 0; i < reinforcementCount; ++i) {
        MenuButtonToggleSprite* other = interactionButtons[static_cast<size_t>(kFirstReinforcementButton + i)];
        if (other != button) {
            clickOff(other);
        }
    }
    // Room is checked before gold, so a player is not sent to the shop for a unit that could not
    // be placed anyway.
    if (!ReinforcementChoice::hasRoomFor(unit, type)) {
        showRefusal("T_SUBTITLE_REINFORCMENT");
        clickOff(button);
        return;
    }
    if (ReinforcementChoice::canAfford(unit, type)) {
        // Chosen by keys or pad: they go back to the map's cursor, which stands on the first tile
        // the unit may arrive on, so that Enter places it there and the arrows choose another.
        const bool byKeys = controlHandler->getIsActive();
        stopControlHandler();
        if (scene != nullptr) {
            scene->startControler();
            scene->setControlerActive(true);
        }
        enterInteractionMode(unit, command, type);
        const std::vector<HexTile*> places = BuyComponent::findPlacementTiles(unit, type);
        if (byKeys && scene != nullptr && !places.empty()) {
            scene->setControllerCursorPosition(places.front());
            scene->showKeyboardFocus();
        }
    } else {
        showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD_PURCHASEZERO"));
        clickOff(button);
    }
}

// Runs after the button has changed state, so an active button was just switched on and an
// inactive one just switched off. Tooltips come first, then the checks for paid commands, and at
// the end the mode is entered or left. Supply and reinforcements branch off, as they follow rules
// of their own.
void GlobalHud::onInteractionButtonClicked(MenuButton* clicked)
{
    Unit* unit = selectedUnit();
    auto* button = dynamic_cast<MenuButtonToggleSprite*>(clicked);
    if (unit == nullptr || button == nullptr) {
        return;
    }
    const InteractionCommand command = button->getTag();
    const InteractionCommand tooltipCommand = getTooltipCommand();
    // A tap on the button that the tooltip belongs to just closes the tooltip; no new hint is put
    // up for it here.
    if (tooltipCommand == command) {
        button->stopActionByTag(kInteractionPulseTag);
        dismissTooltip();
    } else {
        // The lookup may give null, for instance when no tooltip is showing, hence the test.
        if (MenuButton* previous = getInteractionButtons(tooltipCommand)) {
            previous->stopActionByTag(kInteractionPulseTag);
        }
        dismissTooltip();
        if (button->isActive()) {
            // The key stays empty for the supply commands, whose confirmation text comes from
            // armInstantSupply, and for a reinforcement of unknown type.
            std::string key;
            if (command == 2 || command == 4) {
                key = "T_INTERACTIVE_BUTTON_SELECT";
            } else if (command == 3) {
                key = "T_INTERACTIVE_BUTTON_ATTACK_SELECT";
            } else if (command == 0) {
                key = "T_INTERACTIVE_BUTTON_FORTIFY";
            } else if (command == 1) {
                key = "T_INTERACTIVE_BUTTON_CAMOUFLAGE";
            } else if (command >= kFirstUnboardButton && command < kFirstUnboardButton + kUnboardSlots) {
                key = "T_INTERACTIVE_BUTTON_PLACE_UNIT";
            } else if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
                if (const UnitData* data =
                        unitType(reinforcementTypes[static_cast<size_t>(command - kFirstReinforcementButton)])) {
                    key = data->name;
                }
            }
            if (!key.empty()) {
                showTooltip(qvutil::Language::getString(key), command, unit->getID());
            }
        }
    }
    const int subKind = interactionSubKind(command);
    if (command == 5 || command == 6) {
        if (button->isActive()) {
            armInstantSupply(unit, button, command == 6);
            // The first tap enters no interaction mode. The second finds the button off, pays if
            // it is a true confirmation, and then goes on to leaveInteractionMode below.
            return;
        }
        if (isSupplyConfirmation(unit, command)) {
            payInstantSupply(unit, button, command == 6);
        }
        // Disarmed whether or not anything was bought, so each purchase needs its own pair of
        // taps.
        armedSupplyCommand = -1;
    } else if (command == 0 || command == 1) {
        // The button may be on offer although the side cannot pay, so the verdict is asked again
        // when it lights up. Switching it off needs no check.
        if (button->isActive()) {
            IOrderMatch& match = *unit->getOrderMatch();
            const OrderRules::Verdict verdict = command == 0
                                                    ? OrderRules::fortify(match, unit->getSideIndex(), unit->getID())
                                                    : OrderRules::camouflage(match, unit->getSideIndex(), unit->getID());
            if (verdict != OrderRules::Verdict::kAllowed) {
                showShopPopup(qvutil::Language::getString("T_POPUP_OUT_OF_GOLD"));
                clickOff(button);
                return;
            }
        }
    } else if (command >= kFirstReinforcementButton && command < kFirstReinforcementButton + reinforcementCount) {
        clickReinforcementButton(unit, button, command);
        return;
    }
    if (button->isActive()) {
        enterInteractionMode(unit, command, subKind);
    } else {
        leaveInteractionMode(unit, command, subKind);
    }
}

// Covers the gold coin with the grey one where the price is beyond the player's gold. The price is
// read back from the label, so call this after setCostText. With 300 gold, a price of 250 hides
// the grey coin and one of 350 shows it.
void GlobalHud::adjustInteractionPrices()
{
    const int gold = targetGold + targetLocalGold;
    for (MenuButtonToggleSprite* button : interactionButtons) {
        kite::KTNode* coin = button->getChildByTag(kCostCoinTag);
        auto* label = dynamic_cast<kite::KTLabelAtlas*>(button->getChildByTag(kCostLabelTag));
        if (coin == nullptr || label == nullptr) {
            continue;
        }
        const int price = shownPrice(label->getString());
        kite::KTArray* children = coin->getChildren();
        auto* grey = children != nullptr && children->count() > 0 ? dynamic_cast<kite::KTSprite*>(children->objectAtIndex(0))
                                                                  : nullptr;
        if (grey != nullptr) {
            grey->setOpacity(price <= gold ? 0 : 255);
        }
    }
}

// Remembers the command, once, and rebuilds the row, which starts the pulse if the button is on
// show. A command not offered now pulses when it next appears. The rebuild also switches lit
// buttons off and disarms supply.
void GlobalHud::startHighlightingInteractionButton(InteractionCommand command)
{
    if (command < 0 || command >= kInteractionButtonCount) {
        return;
    }
    if (!contains(highlightedCommands, command)) {
        highlightedCommands.push_back(command);
    }
    updateInteractionButtons(selectedUnit(), true);
}

void GlobalHud::stopHighlightingInteractionButton(InteractionCommand command)
{
    if (command < 0 || command >= kInteractionButtonCount) {
        return;
    }
    MenuButtonToggleSprite* button = interactionButtons[static_cast<size_t>(command)];
    if (button->getActionByTag(kInteractionPulseTag) != nullptr) {
        button->stopActionByTag(kInteractionPulseTag);
        // The pulse may be cut off at any size, so the button is brought back to its normal scale.
        button->runAction(kite::KTScaleTo::create(0.1f, 1.0f));
    }
    highlightedCommands.erase(std::remove(highlightedCommands.begin(), highlightedCommands.end(), command),
                              highlightedCommands.end());
}

// Blocks or frees a command whatever the rules allow. The early return keeps the list free of
// duplicates and avoids a needless rebuild. With no unit selected, the change takes effect the
// next time the row is shown.
void GlobalHud::setInteractionBlocked(int command, bool blocked)
{
    const bool present = contains(blockedCommands, command);
    if (blocked == present) {
        return;
    }
    if (blocked) {
        blockedCommands.push_back(command);
    } else {
        blockedCommands.erase(std::remove(blockedCommands.begin(), blockedCommands.end(), command),
                              blockedCommands.end());
    }
    if (Unit* unit = selectedUnit()) {
        updateInteractionButtons(unit, true);
    }
}

} // namespace ashvale
