#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/map/PathFinder.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/ScanPathFinder.h"

namespace ashvale {
namespace {

// A square map with a quarter of its tiles slow or impassable and a tenth occupied, and a
// tank that crosses it from corner to corner.
struct BenchMap {
    explicit BenchMap(int size) : map(size, size, 20261213u, 0.1, 0.0)
    {
        test::installTileTable();
        unit = map.addUnit(0, 0);
        unit->player = &map.own;
        unit->actionPoints = 8;
        std::mt19937 random(7);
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
            int* path = nullptr;
            int count = 0, result = 0, cost = 0;
            PathFinder::findPath(bench.unit, 0, 0, target.x, target.y, true, 0, true, false, path, count, result,
                                 cost, nullptr);
            benchmark::DoNotOptimize(path);
            delete[] path;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.targets.size()));
}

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

BENCHMARK(BM_PathFinderFindPath)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderFindPathLinearScan)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderMovementRange)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathFinderMovementRangeFullFlood)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ashvale
