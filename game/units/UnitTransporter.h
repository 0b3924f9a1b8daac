#ifndef ASHVALE_UNITS_UNITTRANSPORTER_H
#define ASHVALE_UNITS_UNITTRANSPORTER_H

#include <cstdint>
#include <vector>

#include "game/units/UnitTransport.h"

namespace ashvale {

class TransportComponent;

// The carrier's side of transport: the units it can pick up, the tiles it can unload onto, and
// a bunker's owner, which is its occupant's player while occupied.
class UnitTransporter : public UnitTransport {
public:
    UnitTransporter();
    ~UnitTransporter() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;
    void clearTargets() override;
    float loadUnit(bool visible, Unit* cargo) override;
    void loadingFinished() override;
    float unloadUnit(bool visible, Unit* cargo, HexTile* tile) override;
    void unloadingFinished() override;

    bool calculateTransportableTargets(bool restrictToOccupiable, bool checkOnly);
    bool calculateTargetsForUnloading(bool checkOnly);
    bool getInUnloadingMode() const { return inUnloadingMode; }
    void scheduleCalculateTransportableTargets(float dt);
    void scheduleCalculateTargetsForUnloading(float dt);

    const std::vector<Unit*>& getLoadCandidates() const { return loadCandidates; }
    const std::vector<HexTile*>& getUnloadTileCandidates() const { return unloadTileCandidates; }

private:
    TransportComponent* hold() const;
    Unit* unitToUnload() const;
    void updateTargetsKey();

    std::vector<HexTile*> unloadTileCandidates;
    std::vector<Unit*> loadCandidates;
    int32_t unloadHighlightKind;
    int32_t unloadIndex;
    bool inUnloadingMode;
};

} // namespace ashvale

#endif
