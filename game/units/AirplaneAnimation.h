#ifndef ASHVALE_UNITS_AIRPLANEANIMATION_H
#define ASHVALE_UNITS_AIRPLANEANIMATION_H

#include <string>
#include <vector>

#include "game/core/Component.h"

namespace kite {
class KTAction;
class KTAnimation;
class KTNode;
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

class AirplaneShadowModifier;
class Unit;

// How an aircraft looks: airborne it hovers 16 points above a breathing shadow with a turning
// propeller, landed it sits still on full shadow; landing and take-off move between the two,
// fades and the death drop take the shadow and propeller along. A type without propeller or
// shadow frames or propeller animation flies without that piece.
class AirplaneAnimation : public Component {
public:
    AirplaneAnimation();
    ~AirplaneAnimation() override;

    // Autoreleased, or null without a unit.
    static AirplaneAnimation* createComponentForAirplane(Unit* unit, const std::string& spriteName, int priority,
                                                         const char* name);
    bool initForAirplane(Unit* unit, const std::string& spriteName, int priority, const char* name);

    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void setLandedInstantly(bool landed);
    void startHovering();
    void startPropellerAnimation();
    void stopPropellerAnimation();

    AirplaneShadowModifier* getVisibilityModifier() const { return visibilityModifier; }
    AirplaneShadowModifier* getAltitudeModifier() const { return altitudeModifier; }
    kite::KTSprite* getShadowSprite() const { return shadowSprite; }
    kite::KTSprite* getPropellerSprite() const { return propellerSprite; }
    float getHoverPeriod() const { return hoverPeriod; }

private:
    bool isInstant() const;
    void stopFlightActions();
    void fadeAltitudeTo(unsigned char opacity);
    void onDeathDropFinished();
    void fadeIn(float duration);
    void fadeOut(float duration, float delay);
    std::vector<kite::KTNode*> fadingNodes() const;
    // Ends running fades; a fade of no time sets the opacity at once.
    static void stopFades(kite::KTNode* node, float duration, unsigned char opacity);

    Unit* owner;
    // The unit's sprite, held so that the removal can stop the flight on it.
    kite::KTNode* unitSprite;
    kite::KTSprite* propellerSprite;
    kite::KTSpriteFrame* propellerStillFrame;
    kite::KTSprite* shadowSprite;
    AirplaneShadowModifier* visibilityModifier;
    AirplaneShadowModifier* altitudeModifier;
    kite::KTAnimation* propellerAnimation;
    bool dying;
    kite::KTAction* hoverAction;
    kite::KTAction* takeOffAction;
    kite::KTAction* landingAction;
    float hoverPeriod;
};

} // namespace ashvale

#endif
