#ifndef ASHVALE_MAP_FIRETILEMEMO_H
#define ASHVALE_MAP_FIRETILEMEMO_H

#include <cstdint>
#include <vector>

namespace ashvale {

class HexMap;
class HexTile;

// Where a weapon reaches from a tile depends on the terrain alone, which a map keeps for its
// life, while casting the rays is dear and the computer asks for the same origins again and
// again. The answers for one map are kept here under a key the caller makes of the origin and
// the weapon; the map forgets them when it goes.
class FireTileMemo {
public:
    // Null when the key is not kept for this map.
    static const std::vector<HexTile*>* find(const HexMap* map, uint64_t key);
    // Keeps the tiles for the map (answers kept for another map are dropped) and returns them.
    static const std::vector<HexTile*>& keep(const HexMap* map, uint64_t key, std::vector<HexTile*> tiles);
    static void forget(const HexMap* map);
};

} // namespace ashvale

#endif
