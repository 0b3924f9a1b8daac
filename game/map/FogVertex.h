#ifndef ASHVALE_MAP_FOGVERTEX_H
#define ASHVALE_MAP_FOGVERTEX_H

#include <vector>

#include "engine/base/KTObject.h"
#include "engine/base/KTTypes.h"

namespace ashvale {

class FogOfWarLayer;
class HexTile;

// One point of the fog mesh, shared by every tile that touches it. It writes its colour into
// the layer's vertex record; a fade runs from the layer's single update, never the scheduler.
class FogVertex : public kite::KTObject {
public:
    static constexpr float FADE_TIME = 0.5f;

    // Appends a record at the point to the layer's vertex array.
    static FogVertex* create(FogOfWarLayer* layer, float x, float y);
    FogVertex(FogOfWarLayer* layer, int entry);

    // Advances a running fade by dt seconds.
    void update(float dt) override;
    virtual unsigned char getOpacity();
    virtual void setOpacity(unsigned char alpha);
    virtual void setTargetOpacity(unsigned char alpha);
    virtual void setTargetColor(signed char r, signed char g, signed char b);

    void setColor(unsigned char r, unsigned char g, unsigned char b);
    void scheduleTransition();
    bool isTransitionRunning() const { return transitionRunning; }
    void addHexTile(HexTile* tile) { tiles.push_back(tile); }
    const std::vector<HexTile*>& getHexTiles() const { return tiles; }
    int getEntry() const { return entry; }
    kite::ktColor4B getColor() const;
    kite::ktColor4B getTargetColor() const { return target; }

private:
    kite::ktColor4B& record() const;
    void startTransition();

    int entry;
    kite::ktColor4B target;
    kite::ktColor4B start;
    float elapsed;
    bool transitionRunning;
    std::vector<HexTile*> tiles;
    FogOfWarLayer* layer;
};

} // namespace ashvale

#endif
