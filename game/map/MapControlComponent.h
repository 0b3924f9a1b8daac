#ifndef ASHVALE_MAP_MAPCONTROLCOMPONENT_H
#define ASHVALE_MAP_MAPCONTROLCOMPONENT_H

#include <vector>

#include "engine/base/KTGeometry.h"
#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class HexTile;
class IMapUnit;
class Unit;

// Acts on the map's tasks: taps and long presses go to the unit on the touched tile or to the
// selected unit; pinches zoom, pans move and a glide follows a drag. Mission scripts restrict the
// usable tiles through an allowed and a blocked list (tasks 102 to 106).
class MapControlComponent : public Component {
public:
    MapControlComponent();
    ~MapControlComponent() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

    // True when the tile may be acted on.
    bool findBlockingTile(HexTile* tile) const;
    int getAnzBlockingTiles() const { return static_cast<int>(allowedTiles.size()); }

    static constexpr int kGlideActionTag = 2;
    static constexpr float kMaxZoomScale = 1.5f;

    // What is drawn topmost at a window point: a unit the side on turn sees, by its sprite or its
    // marker, or a tile's unload or landing icon; neither over empty ground.
    struct DrawnAt {
        Unit* unit = nullptr;
        // The unit was hit on its marker, not its sprite.
        bool byMarker = false;
        // The tile whose icon was hit.
        HexTile* iconTile = nullptr;
    };
    DrawnAt drawnAt(const kite::KTPoint& point) const;
    Unit* unitDrawnAt(const kite::KTPoint& point) const { return drawnAt(point).unit; }

private:
    // A tap on the tile, or on the given unit of it.
    void tapOnTile(HexTile* tile, IMapUnit* tapped = nullptr);
    void zoom(float factor, float x, float y);
    void pan(float dx, float dy);
    void glide();

    HexMap* map;
    std::vector<HexTile*> allowedTiles;
    std::vector<HexTile*> blockedTiles;
    float lastPanX;
    float lastPanY;
};

} // namespace ashvale

#endif
