#ifndef ASHVALE_UNITS_UNITTRANSPORTABLE_H
#define ASHVALE_UNITS_UNITTRANSPORTABLE_H

#include <vector>

#include "engine/base/KTGeometry.h"
#include "game/units/UnitTransport.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class HeldSound;

// The passenger's side of transport: the transporters and neutral bunkers it can board, and
// taking itself off the map into its carrier and back onto a tile.
class UnitTransportable : public UnitTransport {
public:
    UnitTransportable();
    ~UnitTransportable() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;
    void clearTargets() override;
    float loadUnit(bool visible, Unit* carrier) override;
    void loadingFinished() override;
    float unloadUnit(bool visible, Unit* carrier, HexTile* tile) override;
    void unloadingFinished() override;

    bool calculateTransporterTargets(bool occupyMode, bool checkOnly);
    void scheduleCalculateTransporterTargets(float dt);
    // Whether a neutral bunker the unit could occupy stands in its fire range on its turn.
    bool checkForAttackableUnits();
    void playSound(const char* name);
    void stopSound(qvutil::AudioPlayer* player);

    const std::vector<Unit*>& getBoardCandidates() const { return boardCandidates; }
    kite::KTPoint getEndPosition() const { return endPosition; }

private:
    void updateTargetsKey();
    // Whether this unit may enter the neutral building as its occupant: the offer makes the test
    // the load makes.
    bool canOccupy(Unit* target) const;
    void slideTo(kite::KTPoint position, float duration);

    std::vector<Unit*> boardCandidates;
    kite::KTPoint endPosition;
    HeldSound* soundPlayer;
};

} // namespace ashvale

#endif
