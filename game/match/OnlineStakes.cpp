#include "game/match/OnlineStakes.h"

#include <sys/stat.h>

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "game/core/LevelData.h"
#include "game/core/Utility.h"

namespace ashvale {

int OnlineStakes::stakeOf(int levelId)
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    return level != nullptr ? std::max(0, level->getMultiplayerMoneyDefault()) : 0;
}

std::string OnlineStakes::markPath(const std::string& matchId, const std::string& participantId)
{
    const std::string match = Utility::getTBMPSavegameFilepath(matchId);
    if (match.empty()) {
        return match;
    }
    // The participant id comes from the service: written as hex, it names a file whatever it holds.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : participantId) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return match + "." + hex + ".settled";
}

bool OnlineStakes::isSettled(const std::string& matchId, const std::string& participantId)
{
    const std::string path = markPath(matchId, participantId);
    struct stat info;
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool OnlineStakes::markSettled(const std::string& matchId, const std::string& participantId)
{
    const std::string path = markPath(matchId, participantId);
    if (path.empty() || !kite::KTFileUtils::writeFileAtomically(path, "1", 1)) {
        qvutil::logError("The pot of match " + matchId + " cannot be marked as settled");
        return false;
    }
    return true;
}

} // namespace ashvale
