// The teardown of a match whose save held many copies of one turn-start trigger: the records come
// in through the save's trigger section, as a continued match reads them, and go when the match is
// left. Each iteration times the going alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/DataInputStream.h"
#include "game/script/TriggerManager.h"

namespace ashvale {
namespace {

void putInt32(std::vector<unsigned char>& bytes, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

void putString(std::vector<unsigned char>& bytes, const std::string& text)
{
    putInt32(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A save's trigger section (version 2 on): `count` records of the turn start of side 0.
std::vector<unsigned char> triggerSection(int count)
{
    std::vector<unsigned char> bytes;
    putInt32(bytes, count);
    for (int i = 0; i < count; ++i) {
        putInt32(bytes, TriggerManager::kTurnStart);
        for (int parameter : {0, -1, -1, -1, -1, -1}) {
            putInt32(bytes, parameter);
        }
        putString(bytes, "onTurnStart");
        putString(bytes, "");
        putInt32(bytes, 0);
        putInt32(bytes, 0);
    }
    return bytes;
}

void BM_TriggerTeardown(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = triggerSection(static_cast<int>(state.range(0)));
    TriggerManager* triggers = TriggerManager::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        DataInputStream* stream = DataInputStream::createWithData(bytes.data(), bytes.size(), "triggers.sav");
        if (stream == nullptr || !triggers->loadTriggers(stream, 8)) {
            state.SkipWithError("the trigger section did not load");
            break;
        }
        state.ResumeTiming();
        triggers->clearAllTriggers();
    }
    state.counters["records"] = static_cast<double>(state.range(0));
    TriggerManager::purgeInstance();
}
// One teardown per size: a slow one takes seconds.
BENCHMARK(BM_TriggerTeardown)->Arg(20000)->Arg(100000)->Arg(500000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ashvale
