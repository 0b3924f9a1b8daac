#ifndef ASHVALE_MAP_PATH_H
#define ASHVALE_MAP_PATH_H

#include <cstdint>
#include <vector>

#include "engine/base/KTObject.h"

namespace ashvale {

class HexMap;
class HexTile;
class IAiKnownUnits;
class IMapUnit;

// A unit's way across the map: the tiles it will enter (start excluded, target last), what they
// cost and the markers shown on them. The unit's movement walks it from the front.
class Path : public kite::KTObject {
public:
    Path();
    ~Path() override;

    static Path* createPathToTargetTile(IMapUnit* unit, int x, int y, bool singleTarget, bool useOwnerView,
                                        bool ignoreUnits, int range);
    static Path* createPathToTargetUnit(IMapUnit* unit, IMapUnit* target);
    static Path* createPathWithStartTileToTargetTile(IMapUnit* unit, int startX, int startY, int x, int y,
                                                     bool singleTarget, IAiKnownUnits* aiData, bool useOwnerView);
    static Path* createEmptyPath(IMapUnit* unit);
    bool initEmptyPath(IMapUnit* unit);
    // A single target is reached itself; otherwise the path ends at the cheapest tile within
    // range of it.
    bool initPathToTargetTile(IMapUnit* unit, int startX, int startY, int x, int y, bool singleTarget,
                              bool useOwnerView, bool ignoreUnits, IAiKnownUnits* aiData, int range);

    int getPathCost() const { return cost; }
    bool getHasPath() const { return hasPath; }
    bool getEndsNextToTarget() const { return endsNextToTarget; }
    // Tiles not yet walked.
    int getPathSize() const;
    HexTile* const* getPathData() const;
    HexTile* front() const;
    HexTile* getTileAt(int index) const;
    // The path must not be empty.
    HexTile* getTargetTile() const;
    bool getHasUnitAtTarget() const;

    void addTile(int x, int y);
    void popFront();
    void popBack();
    void markPath();
    void unmarkPath();
    void unmarkTile(HexTile* tile, bool isLast);

private:
    void attachToCurrentMap();
    // Marks the first tile from which the nearest friendly airfield is out of the aircraft's reach.
    void warnWhereAirfieldGetsOutOfReach();
    int markerKindFor(bool isLast) const;
    bool takeTiles(const int* pairs, int count);

    IMapUnit* unit;
    int32_t cost;
    bool hasPath;
    std::vector<HexTile*> tiles;
    bool marked;
    bool endsNextToTarget;
    int32_t frontIndex;
    HexMap* map;
};

} // namespace ashvale

#endif
