#ifndef KITE_ACTIONS_KTACTIONTILEDGRID_H
#define KITE_ACTIONS_KTACTIONTILEDGRID_H

#include <vector>

#include "engine/actions/KTActionGrid.h"

namespace kite {

// One tile of a shuffle: where it is and how far (in whole cells) it travels.
struct Tile {
    KTPoint position;
    KTPoint startPosition;
    KTSize delta;
};

// Shakes every tile's corners by random whole offsets each step.
class KTShakyTiles3D : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTShakyTiles3D* create(float duration, const KTSize& gridSize, int range, bool shakeZ);
    // A range below 1 is refused.
    virtual bool initWithDuration(float duration, const KTSize& gridSize, int range, bool shakeZ);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

private:
    int range = 0;
    bool shakeZ = false;
};

// Shatters the tiles once, on the first step after init; later steps leave them.
class KTShatteredTiles3D : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTShatteredTiles3D* create(float duration, const KTSize& gridSize, int range, bool shatterZ);
    // A range below 1 is refused.
    virtual bool initWithDuration(float duration, const KTSize& gridSize, int range, bool shatterZ);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

private:
    int range = 0;
    bool once = false;
    bool shatterZ = false;
};

// Moves every tile by whole cells onto the cell of a shuffled order.
class KTShuffleTiles : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTShuffleTiles* create(float duration, const KTSize& gridSize, unsigned int seed);
    virtual bool initWithDuration(float duration, const KTSize& gridSize, unsigned int seed);
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

    void shuffle(unsigned int* array, unsigned int length);
    KTSize getDelta(const KTSize& pos);
    void placeTile(const KTPoint& pos, Tile* tile);

    const std::vector<unsigned int>& getTilesOrder() const { return tilesOrder; }

private:
    unsigned int seed = 0;
    unsigned int tilesCount = 0;
    std::vector<unsigned int> tilesOrder;
    std::vector<Tile> tiles;
};

// Hides the tiles from the top right toward the bottom left, shrinking each before it goes.
class KTFadeOutTRTiles : public KTTiledGrid3DAction {
public:
    static KTFadeOutTRTiles* create(float duration, const KTSize& gridSize);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    // 0 hides the tile, 1 and above shows it whole, between shrinks it.
    virtual float testFunc(const KTSize& pos, float time);
    virtual void transformTile(const KTPoint& pos, float distance);
    void turnOnTile(const KTPoint& pos);
    void turnOffTile(const KTPoint& pos);
};

// Hides the tiles from the bottom left toward the top right.
class KTFadeOutBLTiles : public KTFadeOutTRTiles {
public:
    static KTFadeOutBLTiles* create(float duration, const KTSize& gridSize);
    KTObject* copyWithZone(KTZone* zone) override;
    float testFunc(const KTSize& pos, float time) override;
};

// Hides the tile rows from the top down, shrinking them vertically.
class KTFadeOutUpTiles : public KTFadeOutTRTiles {
public:
    static KTFadeOutUpTiles* create(float duration, const KTSize& gridSize);
    KTObject* copyWithZone(KTZone* zone) override;
    float testFunc(const KTSize& pos, float time) override;
    void transformTile(const KTPoint& pos, float distance) override;
};

// Hides the tile rows from the bottom up.
class KTFadeOutDownTiles : public KTFadeOutUpTiles {
public:
    static KTFadeOutDownTiles* create(float duration, const KTSize& gridSize);
    KTObject* copyWithZone(KTZone* zone) override;
    float testFunc(const KTSize& pos, float time) override;
};

// Hides the tiles one by one in a shuffled order.
class KTTurnOffTiles : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    // Seed 0: the same order every time.
    static KTTurnOffTiles* create(float duration, const KTSize& gridSize);
    static KTTurnOffTiles* create(float duration, const KTSize& gridSize, unsigned int seed);
    virtual bool initWithDuration(float duration, const KTSize& gridSize, unsigned int seed);
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

    void shuffle(unsigned int* array, unsigned int length);
    void turnOnTile(const KTPoint& pos);
    void turnOffTile(const KTPoint& pos);

    const std::vector<unsigned int>& getTilesOrder() const { return tilesOrder; }

private:
    unsigned int seed = 0;
    unsigned int tilesCount = 0;
    std::vector<unsigned int> tilesOrder;
};

// Waves through the tiles, lifting each whole tile in depth.
class KTWavesTiles3D : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTWavesTiles3D* create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    virtual bool initWithDuration(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Makes the tiles jump in depth, neighbours in opposite phase.
class KTJumpTiles3D : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTJumpTiles3D* create(float duration, const KTSize& gridSize, unsigned int numberOfJumps, float amplitude);
    bool initWithDuration(float duration, const KTSize& gridSize, unsigned int numberOfJumps, float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    unsigned int jumps = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Slides the rows out sideways, neighbours in opposite directions, by the window width.
class KTSplitRows : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTSplitRows* create(float duration, unsigned int rows);
    virtual bool initWithDuration(float duration, unsigned int rows);
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    unsigned int rows = 0;
    KTSize winSize;
};

// Slides the columns out up and down, neighbours in opposite directions, by the window height.
class KTSplitCols : public KTTiledGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTSplitCols* create(float duration, unsigned int cols);
    virtual bool initWithDuration(float duration, unsigned int cols);
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    unsigned int cols = 0;
    KTSize winSize;
};

} // namespace kite

#endif
