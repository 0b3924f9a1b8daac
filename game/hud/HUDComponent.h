#ifndef ASHVALE_HUD_HUDCOMPONENT_H
#define ASHVALE_HUD_HUDCOMPONENT_H

#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTTypes.h"
#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/IUnitMarker.h"

namespace kite {
class KTLayerColor;
class KTAction;
class KTObject;
class KTLabelAtlas;
class KTLabelTTF;
class KTNode;
class KTSprite;
} // namespace kite

namespace ashvale {

class HexMap;
class KTColoredProgressTimer;
class NodeContainer;
class NumberLabel;
class Unit;

// The action-target icons shown on a unit.
enum HUDInteractionIcon : int {
    HUD_ICON_ATTACK = 0,
    HUD_ICON_SUPPLY = 1,
    HUD_ICON_CAPTURE = 2,
    HUD_ICON_RESTOCK = 3,
    HUD_ICON_BOARD = 4,
    HUD_ICON_BOARD_BUNKER = 5,
    HUD_ICON_ALERT = 6,
    HUD_ICON_COUNT = 7,
};

// The marker floating over a unit: the full form (faction triangle, flag, wings, health bar,
// action points and an extension of gauges) for the side on turn, the compact enemy form for
// the others, plus the action-target icons, the combat preview and the idle bobbing. It draws in
// the map's marker layer through a container that follows the unit; the icons have a container
// of their own in the layer above.
class HUDComponent : public Component, public IGameEventReceiver, public IUnitMarker {
public:
    // A gauge on the extension: its icon, black background and coloured bar.
    struct Gauge {
        kite::KTSprite* icon = nullptr;
        KTColoredProgressTimer* background = nullptr;
        KTColoredProgressTimer* bar = nullptr;
    };

    static const kite::ktColor3B COLOR_NORMAL;
    static const kite::ktColor3B COLOR_WARNING;
    static const kite::ktColor3B COLOR_EMPTY;
    static const kite::ktColor3B COLOR_HEALTH;
    static const kite::ktColor3B COLOR_HEALTH_LOSS;

    HUDComponent();
    ~HUDComponent() override;

    static HUDComponent* createHUDComponentForUnit(Unit* unit, int priority, const char* identifier);
    bool initHUDComponentForUnit(Unit* unit, int priority, const char* identifier);

    void enableComponent() override;
    void disableComponent() override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;
    void handleEvent(const Message& message) override;

    void changeToSmall(float t);
    void changeToBig(float t);
    void fadeIn(float t);
    void fadeOut(float t);
    void extend(float t);
    void retract(float t);
    void startIdleAnimation();
    void stopIdleAnimation(bool animated);
    void showActionTargetIcon(HUDInteractionIcon icon);
    void hideActionTargetIcon(HUDInteractionIcon icon);
    void hideAllActionTargetIcons();
    void startCombatPreviewAnimation();
    void stopCombatPreviewAnimation();
    void updateFraction();
    void repositionIcon(kite::KTLabelAtlas* label, kite::KTSprite* icon, int side, bool wide);
    void repositionIconSet(kite::KTSprite** icons, int count, int side, bool wide);
    NodeContainer* getContainer() const override { return container; }
    // Where the action-target icons draw, in a map layer above every marker.
    NodeContainer* getIconContainer() const override { return iconContainer; }
    // The current bobbing offset of the full marker.
    float getUpDownAnimCurrentDeltaY() const override;
    // The side on turn sees the unit: only then is its marker drawn.
    bool isShown() const;
    // The window point falls on an element of the marker as drawn.
    bool containsWindowPoint(const kite::KTPoint& point) const override;
    // The window point falls on an action-target icon as drawn.
    bool targetIconContainsWindowPoint(const kite::KTPoint& point) const override;

    // p = health x 100 / maximum; a living unit below 2 shows 2.
    static int healthPercentage(int health, int maxHealth);
    // The gauge colour of a count: black at 0, the warning colour below 2.
    static kite::ktColor3B countColor(int count);
    // The gauge colour of a fuel level: black at 0, the warning colour at a fifth or less.
    static kite::ktColor3B fuelColor(int fuel, int maxFuel);
    // The icon x of repositionIcon.
    static float iconX(int side, int labelLength, bool wide);

    bool isCompact() const { return compact; }
    bool isExtended() const { return extended; }
    bool isIdleRunning() const { return idleRunning; }
    bool hasActed() const { return acted; }
    bool isSuppressed() const { return suppressed; }
    bool isReplayRunning() const { return replayRunning; }
    kite::KTNode* getFullMarker() const { return fullMarker; }
    kite::KTNode* getCompactMarker() const { return compactMarker; }
    KTColoredProgressTimer* getHealthBar() const { return healthBar; }
    KTColoredProgressTimer* getHealthLossBar() const { return healthLossBar; }
    KTColoredProgressTimer* getCompactHealthBar() const { return compactHealthBar; }
    KTColoredProgressTimer* getCompactHealthLossBar() const { return compactHealthLossBar; }
    kite::KTSprite* getActionTargetIcon(HUDInteractionIcon icon) const { return icons[icon]; }
    kite::KTSprite* getTriangle() const { return triangle; }
    kite::KTSprite* getEnemyTriangle() const { return enemyTriangle; }
    kite::KTSprite* getFlag() const { return flag; }
    kite::KTSprite* getShotTriangle() const { return shotTriangle; }
    kite::KTSprite* getAttackLeft() const { return attackLeft; }
    kite::KTSprite* getSlotIcon(int index) const { return slotIcons[index]; }
    kite::KTLabelAtlas* getActionPointsLabel() const { return actionPoints; }
    kite::KTLabelAtlas* getFlightTurnsLabel() const { return flightTurns; }
    // The forecast of an attack previewed on this unit: the health it is expected to lose, and a
    // word when that loss destroys it or is none, together beside its marker above every icon.
    kite::KTNode* getForecast() const { return forecast; }
    NumberLabel* getExpectedLossLabel() const { return previewLoss; }
    kite::KTLabelTTF* getForecastNote() const { return forecastNote; }
    // A unit's sprite on the window, where it is drawn; false when it is not drawn.
    static bool drawnBox(Unit* shown, kite::KTRect& box);
    const Gauge& getAmmunitionGauge() const { return ammunition; }
    const Gauge& getFuelGauge() const { return fuel; }
    const Gauge& getSuppliesGauge() const { return supplies; }

private:
    void buildElements();
    void assemble();
    // Retains an element for the component's life.
    template <class T>
    T* keep(T* element)
    {
        element->retain();
        elements.push_back(element);
        return element;
    }
    kite::KTSprite* makeSprite(const char* frameName);
    KTColoredProgressTimer* makeHealthBar(const kite::ktColor3B& color, float y);
    Gauge makeGauge(const char* iconName);
    kite::KTLabelAtlas* makeNumberLabel(float scale, const kite::KTPoint& anchor);
    void placeGauge(const Gauge& gauge, int side, bool wide);
    void setGauge(const Gauge& gauge, int percentage, const kite::ktColor3B& color);
    void refresh();
    void setHealthBars(int percentage, bool withLossBars);
    void combatPreview(const TaskData& task);
    // Shows the forecast of losing `loss` of the unit's health in an exchange with `other`.
    void showForecast(int loss, Unit* other);
    void hideForecast();
    // Sets the forecast beside the marker, clear of every icon on the map where it can be.
    void placeForecast(Unit* other);
    // The window box of a box in the icon container's space.
    kite::KTRect windowBox(const kite::KTRect& box) const;
    // The window boxes of the icons and forecasts shown on the map, this marker's forecast aside.
    std::vector<kite::KTRect> shownIconBoxes() const;
    // The health the last combat took floats up from the unit.
    void showHealthLost();
    bool isQuiet();
    bool isActivePlayers();
    bool belongsToTask(const TaskData& task);
    void setActed();
    void mark(int kind);
    void unmark(int kind);
    void fadeInUnlessHidden(float t);
    void placeAircraftContainer();
    void showAlertByCheck();
    kite::KTNode* shownForm() const;
    kite::KTPoint restPosition() const;

    Unit* unit;
    HexMap* map;
    std::vector<kite::KTObject*> elements;
    NodeContainer* container;
    NodeContainer* iconContainer;
    kite::KTNode* fullMarker;
    kite::KTNode* compactMarker;
    kite::KTSprite* triangle;
    kite::KTSprite* shotTriangle;
    kite::KTSprite* flag;
    kite::KTSprite* smallWings;
    kite::KTSprite* wings[2];
    KTColoredProgressTimer* healthBar;
    KTColoredProgressTimer* healthLossBar;
    kite::KTLabelAtlas* actionPoints;
    kite::KTSprite* attackLeft;
    kite::KTSprite* extension;
    Gauge supplies;
    Gauge ammunition;
    Gauge fuel;
    kite::KTSprite* slotIcons[3];
    kite::KTSprite* countdownIcon;
    kite::KTLabelAtlas* flightTurns;
    kite::KTSprite* enemyTriangle;
    KTColoredProgressTimer* compactHealthBar;
    KTColoredProgressTimer* compactHealthLossBar;
    kite::KTSprite* icons[HUD_ICON_COUNT];
    kite::KTAction* idleAnimation;
    kite::KTNode* forecast;
    NumberLabel* previewLoss;
    kite::KTLabelTTF* forecastNote;
    // The dark plate under the note.
    kite::KTLayerColor* forecastPlate = nullptr;
    float restHeight;
    float triangleHeight;
    // The unit's health when its current combat began; -1 outside a combat.
    int healthBeforeCombat;
    bool compact;
    bool extended;
    bool idleRunning;
    bool replayRunning;
    bool attackTargetShown;
    bool acted;
    bool suppressed;
};

} // namespace ashvale

#endif
