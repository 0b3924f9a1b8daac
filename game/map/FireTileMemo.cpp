/*
 * Keeps tile lists by key for one map at a time in a single shared memo, so turning from one map
 * to another and back starts empty each time.
 */
#include "game/map/FireTileMemo.h"

#include <unordered_map>
#include <utility>

namespace ashvale {

namespace {

struct Memo {
    const HexMap* map = nullptr;
    std::unordered_map<uint64_t, std::vector<HexTile*>> tiles;
};

Memo& memo()
{
    static Memo kept;
    return kept;
}

} // namespace

const std::vector<HexTile*>* FireTileMemo::find(const HexMap* map, uint64_t key)
{
    Memo& kept = memo();
    if (map == nullptr || kept.map != map) {
        return nullptr;
    }
    auto found = kept.tiles.find(key);
    return found != kept.tiles.end() ? &found->second : nullptr;
}

const std::vector<HexTile*>& FireTileMemo::keep(const HexMap* map, uint64_t key, std::vector<HexTile*> tiles)
{
    Memo& kept = memo();
    if (kept.map != map) {
        kept.tiles.clear();
        kept.map = map;
    }
    // Map elements stay put on a rehash, so a returned list holds until its key is kept again or
    // the memo is cleared.
    return kept.tiles[key] = std::move(tiles);
}

void FireTileMemo::forget(const HexMap* map)
{
    Memo& kept = memo();
    if (kept.map == map) {
        kept.tiles.clear();
        kept.map = nullptr;
    }
}

} // namespace ashvale
