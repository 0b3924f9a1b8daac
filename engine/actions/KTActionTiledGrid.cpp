/*
 * Animates a node's grid of separate tiles: shaking, shattering, shuffling, fading out, turning
 * off, waves, jumps and splitting into strips. On an update an effect takes the original corners
 * of a tile, changes them for the normalised time and writes them back with setTile, so changes do
 * not add up over frames. Without a grid the updates do nothing. Shuffle and turn-off fix a random
 * tile order in startWithTarget, which has to run before their update; the split effects read the
 * window size there. Tiles are numbered column by column: column times rows, plus row.
 */
#include "engine/actions/KTActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

constexpr float kPi = static_cast<float>(M_PI);
constexpr unsigned int kContinueRandomSequence = 0xFFFFFFFFu;

// Runs `change` over every tile, columns outer, from the original tile, writing back what it
// leaves in the quad.
template <typename Change>
void forEachTile(KTTiledGrid3DAction* action, const KTSize& gridSize, Change change)
{
    // Fractions of the grid size are cut off, so 4.7 columns are walked as 4.
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const KTPoint pos(static_cast<float>(i), static_cast<float>(j));
            ktQuad3 q = action->originalTile(pos);
            change(i, j, q);
            action->setTile(pos, q);
        }
    }
}

void shakeCorners(ktQuad3& q, int range, bool shakeZ)
{
    // Every coordinate gets its own offset, so the tile is bent out of shape and corners that
    // touched those of its neighbours come apart.
    for (float* x : {&q.bl.x, &q.br.x, &q.tl.x, &q.tr.x}) {
        *x += ktRandomGridOffset(range);
    }
    for (float* y : {&q.bl.y, &q.br.y, &q.tl.y, &q.tr.y}) {
        *y += ktRandomGridOffset(range);
    }
    if (shakeZ) {
        for (float* z : {&q.bl.z, &q.br.z, &q.tl.z, &q.tr.z}) {
            *z += ktRandomGridOffset(range);
        }
    }
}

void moveCorners(ktQuad3& q, float dx, float dy)
{
    for (ktVertex3F* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
        corner->x += dx;
        corner->y += dy;
    }
}

void shuffleArray(unsigned int* array, unsigned int length)
{
    // Each element from the last down swaps with one at or before its place: with i 3 and a draw
    // of 6, 6 % 4 picks element 2. The step at i 0 changes nothing but still draws a number, and a
    // length of 0 skips the loop.
    for (int i = static_cast<int>(length) - 1; i >= 0; --i) {
        const unsigned int j = static_cast<unsigned int>(rand()) % static_cast<unsigned int>(i + 1);
        std::swap(array[i], array[j]);
    }
}

// The tile order of a shuffle or a turn-off: seeded unless the seed asks to continue the
// generator's sequence, then shuffled from the last element down.
std::vector<unsigned int> shuffledOrder(unsigned int seed, unsigned int count)
{
    if (seed != kContinueRandomSequence) {
        // This reseeds the generator of the whole program: the same seed repeats the same order,
        // and other users of rand() are affected too.
        srand(seed);
    }
    std::vector<unsigned int> order(count);
    std::iota(order.begin(), order.end(), 0u);
    shuffleArray(order.data(), count);
    return order;
}

} // namespace

KTShakyTiles3D* KTShakyTiles3D::create(float duration, const KTSize& gridSize, int range, bool shakeZ)
{
    return ktCreateGridAction<KTShakyTiles3D>(duration, gridSize, range, shakeZ);
}

bool KTShakyTiles3D::initWithDuration(float d, const KTSize& size, int value, bool z)
{
    // A range below 1 fails before the base is set up.
    if (value < 1 || !KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    range = value;
    shakeZ = z;
    return true;
}

KTObject* KTShakyTiles3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTShakyTiles3D>(this, zone, duration, gridSize, range, shakeZ);
}

void KTShakyTiles3D::update(float)
{
    if (!hasGrid) {
        return;
    }
    // The time is ignored: new offsets are drawn at every update, which makes the tiles tremble.
    forEachTile(this, gridSize, [&](int, int, ktQuad3& q) { shakeCorners(q, range, shakeZ); });
}

KTShatteredTiles3D* KTShatteredTiles3D::create(float duration, const KTSize& gridSize, int range, bool shatterZ)
{
    return ktCreateGridAction<KTShatteredTiles3D>(duration, gridSize, range, shatterZ);
}

bool KTShatteredTiles3D::initWithDuration(float d, const KTSize& size, int value, bool z)
{
    if (value < 1 || !KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    once = false;
    range = value;
    shatterZ = z;
    return true;
}

KTObject* KTShatteredTiles3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTShatteredTiles3D>(this, zone, duration, gridSize, range, shatterZ);
}

void KTShatteredTiles3D::update(float)
{
    // After the first update the tiles keep the offsets drawn then; drawing again would make them
    // shake instead.
    if (!hasGrid || once) {
        return;
    }
    forEachTile(this, gridSize, [&](int, int, ktQuad3& q) { shakeCorners(q, range, shatterZ); });
    once = true;
}

KTShuffleTiles* KTShuffleTiles::create(float duration, const KTSize& gridSize, unsigned int seed)
{
    return ktCreateGridAction<KTShuffleTiles>(duration, gridSize, seed);
}

bool KTShuffleTiles::initWithDuration(float d, const KTSize& size, unsigned int value)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    seed = value;
    return true;
}

KTObject* KTShuffleTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTShuffleTiles>(this, zone, duration, gridSize, seed);
}

void KTShuffleTiles::shuffle(unsigned int* array, unsigned int length)
{
    shuffleArray(array, length);
}

void KTShuffleTiles::startWithTarget(KTNode* node)
{
    KTTiledGrid3DAction::startWithTarget(node);
    tilesCount = static_cast<unsigned int>(gridSize.width * gridSize.height);
    // Must come before the tiles are filled, because getDelta looks up each tile's destination in
    // this order.
    tilesOrder = shuffledOrder(seed, tilesCount);
    // A second start would otherwise append behind the tiles of the first run, which update reads
    // from the front.
    tiles.clear();
    tiles.reserve(tilesCount);
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const KTPoint pos(static_cast<float>(i), static_cast<float>(j));
            tiles.push_back(Tile{pos, pos, getDelta(KTSize(pos.x, pos.y))});
        }
    }
}

// Returns how many columns and rows a tile has to travel. On 4 columns by 3 rows, tile (2, 1) has
// index 2 * 3 + 1 = 7; if the order holds 5 there, the destination is column 5 / 3 = 1, row 5 % 3
// = 2, and the delta is (-1, 1).
KTSize KTShuffleTiles::getDelta(const KTSize& pos)
{
    const auto rows = static_cast<unsigned int>(gridSize.height);
    const unsigned int idx = tilesOrder[static_cast<unsigned int>(pos.width * gridSize.height + pos.height)];
    const float targetX = static_cast<float>(idx / rows);
    const float targetY = static_cast<float>(idx % rows);
    return KTSize(static_cast<float>(static_cast<int>(targetX - pos.width)),
                  static_cast<float>(static_cast<int>(targetY - pos.height)));
}

void KTShuffleTiles::placeTile(const KTPoint& pos, Tile* tile)
{
    ktQuad3 q = originalTile(pos);
    const KTPoint& step = target->getGrid()->getStep();
    // The way in tiles times the tile size gives the shift, cut to whole units towards 0: half way
    // through a delta of -1 with a step of 25, -12.5 becomes -12.
    moveCorners(q, static_cast<float>(static_cast<int>(tile->position.x * step.x)),
                static_cast<float>(static_cast<int>(tile->position.y * step.y)));
    setTile(pos, q);
}

void KTShuffleTiles::update(float t)
{
    if (!hasGrid) {
        return;
    }
    // The pointer runs along with the two loops, so they must visit the tiles in the order
    // startWithTarget stored them, columns outer.
    Tile* tile = tiles.data();
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j, ++tile) {
            // From the first update on, position holds the way covered so far, in tiles, instead
            // of the starting cell.
            tile->position = KTPoint(tile->delta.width * t, tile->delta.height * t);
            placeTile(KTPoint(static_cast<float>(i), static_cast<float>(j)), tile);
        }
    }
}

KTFadeOutTRTiles* KTFadeOutTRTiles::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTFadeOutTRTiles>(duration, gridSize);
}

KTObject* KTFadeOutTRTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFadeOutTRTiles>(this, zone, duration, gridSize);
}

// Gives the size factor of a tile: 0 is off, 1 or more is whole. The fade spreads from tile (0,
// 0): on a 4 by 4 grid at time 0.5 the sides of n add up to 4, so tile (1, 1) gets (2 / 4)^6,
// about 0.016, and tile (2, 2) gets 1. The sixth power keeps the band of visibly shrinking tiles
// narrow.
float KTFadeOutTRTiles::testFunc(const KTSize& pos, float time)
{
    const KTSize n = gridSize * time;
    // At time 0 nothing has faded yet, and the division would be by 0.
    if (n.width + n.height == 0.0f) {
        return 1.0f;
    }
    return powf((pos.width + pos.height) / (n.width + n.height), 6);
}

void KTFadeOutTRTiles::turnOnTile(const KTPoint& pos)
{
    setTile(pos, originalTile(pos));
}

void KTFadeOutTRTiles::turnOffTile(const KTPoint& pos)
{
    // A zeroed quad has all its corners in one point, so the tile covers no area.
    setTile(pos, ktQuad3{});
}

// Pulls each corner towards the tile's centre by up to half a step. With a step of 20 and a
// distance of 0.5 each moves by 10 * 0.5 = 5, leaving a tile 10 wide.
void KTFadeOutTRTiles::transformTile(const KTPoint& pos, float distance)
{
    ktQuad3 q = originalTile(pos);
    const KTPoint step = target->getGrid()->getStep() * 0.5f;
    const float k = 1.0f - distance;
    q.bl.x += step.x * k;
    q.bl.y += step.y * k;
    q.br.x -= step.x * k;
    q.br.y += step.y * k;
    q.tl.x += step.x * k;
    q.tl.y -= step.y * k;
    q.tr.x -= step.x * k;
    q.tr.y -= step.y * k;
    setTile(pos, q);
}

void KTFadeOutTRTiles::update(float t)
{
    if (!hasGrid) {
        return;
    }
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const KTPoint pos(static_cast<float>(i), static_cast<float>(j));
            const float distance = testFunc(KTSize(pos.x, pos.y), t);
            if (distance == 0.0f) {
                turnOffTile(pos);
            } else if (distance < 1.0f) {
                transformTile(pos, distance);
            } else {
                // Factors above 1, for tiles the fade has not reached, end here too; transformTile
                // would enlarge them.
                turnOnTile(pos);
            }
        }
    }
}

KTFadeOutBLTiles* KTFadeOutBLTiles::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTFadeOutBLTiles>(duration, gridSize);
}

KTObject* KTFadeOutBLTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFadeOutBLTiles>(this, zone, duration, gridSize);
}

// Runs the other way from KTFadeOutTRTiles: n shrinks from the whole grid to 0, so the tiles
// farthest from (0, 0) go first. On a 4 by 4 grid at time 0.5, tile (3, 3) gets (4 / 6)^6, about
// 0.09.
float KTFadeOutBLTiles::testFunc(const KTSize& pos, float time)
{
    const KTSize n = gridSize * (1.0f - time);
    // Avoids dividing by 0 and keeps tile (0, 0) whole throughout.
    if (pos.width + pos.height == 0.0f) {
        return 1.0f;
    }
    return powf((n.width + n.height) / (pos.width + pos.height), 6);
}

KTFadeOutUpTiles* KTFadeOutUpTiles::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTFadeOutUpTiles>(duration, gridSize);
}

KTObject* KTFadeOutUpTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFadeOutUpTiles>(this, zone, duration, gridSize);
}

float KTFadeOutUpTiles::testFunc(const KTSize& pos, float time)
{
    const KTSize n = gridSize * time;
    if (n.height == 0.0f) {
        return 1.0f;
    }
    return powf(pos.height / n.height, 6);
}

// Moves the corners vertically only, so a tile flattens towards a line of full width, like a
// closing blind.
void KTFadeOutUpTiles::transformTile(const KTPoint& pos, float distance)
{
    ktQuad3 q = originalTile(pos);
    const float stepY = target->getGrid()->getStep().y * 0.5f;
    const float k = 1.0f - distance;
    q.bl.y += stepY * k;
    q.br.y += stepY * k;
    q.tl.y -= stepY * k;
    q.tr.y -= stepY * k;
    setTile(pos, q);
}

KTFadeOutDownTiles* KTFadeOutDownTiles::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTFadeOutDownTiles>(duration, gridSize);
}

KTObject* KTFadeOutDownTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTFadeOutDownTiles>(this, zone, duration, gridSize);
}

// The counterpart of KTFadeOutUpTiles: the highest row fades first and row 0 stays whole. With 4
// rows at time 0.5, row 3 gets (2 / 3)^6, about 0.09.
float KTFadeOutDownTiles::testFunc(const KTSize& pos, float time)
{
    const KTSize n = gridSize * (1.0f - time);
    if (pos.height == 0.0f) {
        return 1.0f;
    }
    return powf(n.height / pos.height, 6);
}

KTTurnOffTiles* KTTurnOffTiles::create(float duration, const KTSize& gridSize)
{
    // The fixed seed 0 repeats the same order on every run; the other overload takes a seed to
    // vary it.
    return create(duration, gridSize, 0);
}

KTTurnOffTiles* KTTurnOffTiles::create(float duration, const KTSize& gridSize, unsigned int seed)
{
    return ktCreateGridAction<KTTurnOffTiles>(duration, gridSize, seed);
}

bool KTTurnOffTiles::initWithDuration(float d, const KTSize& size, unsigned int value)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    seed = value;
    return true;
}

KTObject* KTTurnOffTiles::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTTurnOffTiles>(this, zone, duration, gridSize, seed);
}

void KTTurnOffTiles::shuffle(unsigned int* array, unsigned int length)
{
    shuffleArray(array, length);
}

void KTTurnOffTiles::turnOnTile(const KTPoint& pos)
{
    setTile(pos, originalTile(pos));
}

void KTTurnOffTiles::turnOffTile(const KTPoint& pos)
{
    setTile(pos, ktQuad3{});
}

void KTTurnOffTiles::startWithTarget(KTNode* node)
{
    KTTiledGrid3DAction::startWithTarget(node);
    tilesCount = static_cast<unsigned int>(gridSize.width * gridSize.height);
    tilesOrder = shuffledOrder(seed, tilesCount);
}

void KTTurnOffTiles::update(float t)
{
    if (!hasGrid) {
        return;
    }
    // The number of tiles that are off, rounded down: 12 tiles at time 0.4 give 4. On and off
    // tiles are both rewritten below, so tiles come back if the time runs backwards.
    const auto l = static_cast<unsigned int>(static_cast<float>(tilesCount) * t);
    const auto rows = static_cast<unsigned int>(gridSize.height);
    for (unsigned int i = 0; i < tilesCount; ++i) {
        const unsigned int k = tilesOrder[i];
        // Turns an index back into a cell: with 3 rows, 7 is column 2, row 1.
        const KTPoint cell(static_cast<float>(static_cast<unsigned int>(static_cast<float>(k) / gridSize.height)),
                           static_cast<float>(k % rows));
        if (i < l) {
            turnOffTile(cell);
        } else {
            turnOnTile(cell);
        }
    }
}

KTWavesTiles3D* KTWavesTiles3D::create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude)
{
    return ktCreateGridAction<KTWavesTiles3D>(duration, gridSize, waves, amplitude);
}

bool KTWavesTiles3D::initWithDuration(float d, const KTSize& size, unsigned int wavesCount, float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    waves = wavesCount;
    amplitude = amp;
    // Full strength until another rate is set; copyWithZone hands on the amplitude but not this
    // rate.
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTWavesTiles3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTWavesTiles3D>(this, zone, duration, gridSize, waves, amplitude);
}

void KTWavesTiles3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    forEachTile(this, gridSize, [&](int, int, ktQuad3& q) {
        // One height for all four corners keeps the tile flat. The sine runs through as many full
        // periods as there are waves, and the place of the bottom left corner shifts its phase, so
        // the wave travels across the grid and tiles can differ in height already at time 0.
        const float z = sinf(kPi * t * waves * 2 + (q.bl.y + q.bl.x) * 0.01f) * amplitude * amplitudeRate;
        q.bl.z = z;
        q.br.z = z;
        q.tl.z = z;
        q.tr.z = z;
    });
}

KTJumpTiles3D* KTJumpTiles3D::create(float duration, const KTSize& gridSize, unsigned int numberOfJumps,
                                     float amplitude)
{
    return ktCreateGridAction<KTJumpTiles3D>(duration, gridSize, numberOfJumps, amplitude);
}

bool KTJumpTiles3D::initWithDuration(float d, const KTSize& size, unsigned int numberOfJumps, float amp)
{
    if (!KTGridAction::initWithDuration(d, size)) {
        return false;
    }
    jumps = numberOfJumps;
    amplitude = amp;
    amplitudeRate = 1.0f;
    return true;
}

KTObject* KTJumpTiles3D::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTJumpTiles3D>(this, zone, duration, gridSize, jumps, amplitude);
}

void KTJumpTiles3D::update(float t)
{
    if (!hasGrid) {
        return;
    }
    const float sinz = sinf(kPi * t * jumps * 2) * amplitude * amplitudeRate;
    // Half a period ahead and so the opposite of sinz: with 1 jump at time 0.25 and a rate of 1,
    // sinz is the amplitude and sinz2 its negative.
    const float sinz2 = sinf(kPi * (1 + t * jumps * 2)) * amplitude * amplitudeRate;
    forEachTile(this, gridSize, [&](int i, int j, ktQuad3& q) {
        // The two heights alternate like the fields of a chessboard, so adjoining tiles move in
        // opposite directions.
        const float dz = (i + j) % 2 == 0 ? sinz : sinz2;
        q.bl.z += dz;
        q.br.z += dz;
        q.tl.z += dz;
        q.tr.z += dz;
    });
}

KTSplitRows* KTSplitRows::create(float duration, unsigned int rows)
{
    return ktCreateGridAction<KTSplitRows>(duration, rows);
}

bool KTSplitRows::initWithDuration(float d, unsigned int rowCount)
{
    rows = rowCount;
    // A single column makes each tile a strip as wide as the grid.
    return KTGridAction::initWithDuration(d, KTSize(1, static_cast<float>(rowCount)));
}

KTObject* KTSplitRows::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTSplitRows>(this, zone, duration, rows);
}

void KTSplitRows::startWithTarget(KTNode* node)
{
    KTTiledGrid3DAction::startWithTarget(node);
    // In points, like the tiles it moves.
    winSize = KTDirector::sharedDirector()->getWinSize();
}

void KTSplitRows::update(float t)
{
    if (!hasGrid) {
        return;
    }
    for (unsigned int j = 0; j < rows; ++j) {
        const KTPoint pos(0, static_cast<float>(j));
        ktQuad3 q = originalTile(pos);
        // Even rows go left, odd rows right. At time 1 each has moved a whole window width; in a
        // window 480 wide, the shift at time 0.25 is 120.
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        moveCorners(q, direction * winSize.width * t, 0.0f);
        setTile(pos, q);
    }
}

KTSplitCols* KTSplitCols::create(float duration, unsigned int cols)
{
    return ktCreateGridAction<KTSplitCols>(duration, cols);
}

bool KTSplitCols::initWithDuration(float d, unsigned int colCount)
{
    cols = colCount;
    // A single row makes each tile a strip as high as the grid.
    return KTGridAction::initWithDuration(d, KTSize(static_cast<float>(colCount), 1));
}

KTObject* KTSplitCols::copyWithZone(KTZone* zone)
{
    return ktCopyGridAction<KTSplitCols>(this, zone, duration, cols);
}

void KTSplitCols::startWithTarget(KTNode* node)
{
    KTTiledGrid3DAction::startWithTarget(node);
    // Read anew at each start and then kept for the whole run.
    winSize = KTDirector::sharedDirector()->getWinSize();
}

void KTSplitCols::update(float t)
{
    if (!hasGrid) {
        return;
    }
    for (unsigned int i = 0; i < cols; ++i) {
        const KTPoint pos(static_cast<float>(i), 0);
        ktQuad3 q = originalTile(pos);
        // Even columns go down, odd columns up, by a whole window height at time 1.
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        moveCorners(q, 0.0f, direction * winSize.height * t);
        setTile(pos, q);
    }
}

} // namespace kite
