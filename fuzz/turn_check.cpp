// A received online turn with the state both players agreed on, through the check that decides
// whether the turn is taken: the input's first four bytes (little-endian) give the length of the
// agreed state, which follows; the rest is the turn. An agreed state of no bytes checks the turn as
// a match's first. The bundle's levels and unit tables are loaded once. The seeds are a side-turn
// of an online autoplay match with the state agreed before it, and the first turn of one.
#include "engine/base/KTAutoreleasePool.h"
#include "game/core/OnlineMapConfig.h"
#include "game/match/TurnCheck.h"
#include "game/model/LevelData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        ashvale::OnlineMapConfig::init();
        return ashvale::LevelData::ensureRulesData();
    }();
    if (!ready || size < 4) {
        return 0;
    }
    const size_t told = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 |
                        static_cast<size_t>(data[2]) << 16 | static_cast<size_t>(data[3]) << 24;
    const size_t agreedSize = told < size - 4 ? told : size - 4;
    const std::string agreed(reinterpret_cast<const char*>(data) + 4, agreedSize);
    const std::string claimed(reinterpret_cast<const char*>(data) + 4 + agreedSize, size - 4 - agreedSize);
    const ashvale::TurnCheck::Verdict verdict = ashvale::TurnCheck::check(agreed, claimed);
    // Nothing unreadable follows.
    if (verdict == ashvale::TurnCheck::Verdict::kFollows && claimed.empty()) {
        __builtin_trap();
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
