/*
 * Times path searches, movement ranges and planning costs on seeded test maps, so that runs with
 * the same size meet the same terrain and targets. BenchMap serves the square maps of a chosen
 * size and PlanningBench the fixed one; both install the shared tile table when built and remove
 * it when destroyed, around the timed loop. Two pairs give the same workload to different methods:
 * PathFinder against the scan versions from the test support, and separate searches against one
 * PlanningCosts. The BySize benchmarks also report the tile count, from which the library fits the
 * growth.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/model/PathFinder.h"
#include "game/model/PlanningCosts.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/ScanPathFinder.h"

namespace ashvale {
namespace {

// A square map with a quarter of its tiles slow or impassable and a tenth occupied, and a
// tank that crosses it from corner to corner.
struct BenchMap {
    // The map is built by the initializer list, before the tile table is installed in the body.
    // The unit's player points into this struct's own map, so an instance must stay where it was
    // built while the unit is in use.
    explicit BenchMap(int size) : map(size, size, 20261213u, 0.1, 0.0)
    {
        test::installTileTable();
        unit = map.addUnit(0, 0);
        unit->player = &map.own;
        unit->actionPoints = 8;
        std::mt19937 random(7);
        // Targets are drawn without looking at terrain or units, so a search may be sent to a
        // blocked tile and a target may repeat. With the far corner added below there are 17 for
        // each size.
        for (int i = 0; i < 16; ++i) {
            targets.push_back({static_cast<int>(random() % size), static_cast<int>(random() % size)});
        }
        targets.push_back({size - 1, size - 1});
    }
    ~BenchMap() { test::removeTileTable(); }

    test::TestMap map;
    test::TestUnit* unit;
    std::vector<Coordinate> targets;
};

void BM_PathFinderFindPath(benchmark::State& state)
{
    BenchMap bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const Coordinate& target : bench.targets) {
            // findPath hands its array back through this pointer and the caller frees it. Starting
            // from null keeps the delete[] valid even when no array is assigned.
            int* path = nullptr;
            int count = 0, result = 0, cost = 0;
            PathFinder::findPath(bench.unit, 0, 0, target.x, target.y, true, 0, true, false, path, count, result,
                                 cost, nullptr);
            benchmark::DoNotOptimize(path);
            delete[] path;
        }
    }
    // One iteration sweeps all the targets, so the item rate counts single searches: 10 iterations
    // make 170 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.targets.size()));
}

// Takes the same targets and search arguments as BM_PathFinderFindPath, so the two item rates can
// be compared directly.
void BM_PathFinderFindPathLinearScan(benchmark::State& state)
{
    BenchMap bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const Coordinate& target : bench.targets) {
            benchmark::DoNotOptimize(
                test::scanFindPath(bench.map.grid, bench.unit, 0, 0, target.x, target.y, true, 0, true, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.targets.size()));
}

void BM_PathFinderMovementRange(benchmark::State& state)
{
    BenchMap bench(static_cast<int>(state.range(0)));
    const int middle = static_cast<int>(state.range(0)) / 2;
    // The unit was added at the corner, so it is taken off that cell before its position changes;
    // otherwise the corner would still list it. From the middle the range can spread in every
    // direction: on a 50 x 50 map it starts at 25, 25.
    bench.map.cell(0, 0).removeUnit(bench.unit);
    bench.unit->setMapPosition(middle, middle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PathFinder::findTilesForMovementRange(bench.unit));
    }
}

void BM_PathFinderMovementRangeFullFlood(benchmark::State& state)
{
    BenchMap bench(static_cast<int>(state.range(0)));
    const int middle = static_cast<int>(state.range(0)) / 2;
    bench.map.cell(0, 0).removeUnit(bench.unit);
    bench.unit->setMapPosition(middle, middle);
    for (auto _ : state) {
        benchmark::DoNotOptimize(test::scanMovementRange(bench.map.grid, bench.unit));
    }
}

// Growth with the map: a path from corner to corner and a movement range over the whole map
// (action points enough to cross it), n being the map's tiles.
void BM_PathFinderFindPathBySize(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    BenchMap bench(size);
    // The enterable free tile nearest the far corner along the last row.
    int targetX = size - 1;
    // Steps left past tiles of index 3 and occupied ones. The first condition stops the walk at
    // column 0, so the cell lookup never gets a negative column.
    while (targetX > 0 &&
           (bench.map.cell(targetX, size - 1).getTileIndex() == 3 || bench.map.cell(targetX, size - 1).hasUnits())) {
        --targetX;
    }
    for (auto _ : state) {
        int* path = nullptr;
        int count = 0, result = 0, cost = 0;
        PathFinder::findPath(bench.unit, 0, 0, targetX, size - 1, true, 0, true, false, path, count, result, cost,
                             nullptr);
        benchmark::DoNotOptimize(path);
        delete[] path;
    }
    // N is the number of tiles, not the side: side 10 reports 100 and side 100 reports 10000.
    state.SetComplexityN(static_cast<int64_t>(size) * size);
}

void BM_PathFinderMovementRangeBySize(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    BenchMap bench(size);
    bench.map.cell(0, 0).removeUnit(bench.unit);
    bench.unit->setMapPosition(size / 2, size / 2);
    // The points grow with the side, 40 on side 10 and 400 on side 100, so the flood keeps growing
    // with the map instead of stopping at a fixed radius.
    bench.unit->actionPoints = 4 * size;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PathFinder::findTilesForMovementRange(bench.unit));
    }
    state.SetComplexityN(static_cast<int64_t>(size) * size);
}

// The planning costs of one decision: every tile of a unit's movement range to one target on a
// 40 x 30 map, each by its own searches (seven, one per tile around the target) or all from one.
struct PlanningBench {
    PlanningBench() : map(40, 30, 20261213u, 0.1, 0.0)
    {
        test::installTileTable();
        unit = map.addUnit(0, 0);
        map.cell(0, 0).removeUnit(unit);
        unit->player = &map.own;
        unit->costs = {1, 2, 3, -1, 2};
        unit->actionPoints = 8;
        unit->setMapPosition(10, 15);
        // Costs, action points and position are set before this search because the range depends
        // on them. It runs once here, outside the timed loops, and both planning benchmarks then
        // walk the same start tiles.
        for (HexCell* cell : PathFinder::findTilesForMovementRange(unit)) {
            starts.push_back({cell->getMapPositionX(), cell->getMapPositionY()});
        }
    }
    ~PlanningBench() { test::removeTileTable(); }

    test::TestMap map;
    test::TestUnit* unit;
    std::vector<Coordinate> starts;
    const Coordinate target{32, 12};
};

void BM_PathFinderPlanningCostsDirect(benchmark::State& state)
{
    PlanningBench bench;
    for (auto _ : state) {
        for (const Coordinate& start : bench.starts) {
            // Radius 1 covers the target and its six neighbours, so 20 start tiles would take 140
            // searches in each iteration.
            PathFinder::forEachTileInRange(bench.target.x, bench.target.y, 1, [&](int x, int y) {
                int* path = nullptr;
                int count = 0, result = 0, cost = 0;
                PathFinder::findPath(bench.unit, start.x, start.y, x, y, true, 0, false, false, path, count, result,
                                     cost, nullptr);
                benchmark::DoNotOptimize(cost);
                delete[] path;
            });
        }
    }
    state.counters["tiles"] = static_cast<double>(bench.starts.size());
}

void BM_PathFinderPlanningCostsShared(benchmark::State& state)
{
    PlanningBench bench;
    PlanningCosts costs;
    for (auto _ : state) {
        // Begin and end stand inside the timed loop, so each iteration pays for its own
        // preparation as well as for the lookups from every start.
        costs.beginToTarget(bench.unit, bench.target.x, bench.target.y, nullptr);
        for (const Coordinate& start : bench.starts) {
            int cost = 0;
            benchmark::DoNotOptimize(costs.costFrom(start.x, start.y, cost));
        }
        costs.end();
    }
    state.counters["tiles"] = static_cast<double>(bench.starts.size());
}

// Sides 10, 20 and so on up to 100 give ten points for the N log N fit.
BENCHMARK(BM_PathFinderFindPathBySize)
    ->DenseRange(10, 100, 10)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderMovementRangeBySize)
    ->DenseRange(10, 100, 10)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderPlanningCostsDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderPlanningCostsShared)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderFindPath)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderFindPathLinearScan)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderMovementRange)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderMovementRangeFullFlood)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ashvale
