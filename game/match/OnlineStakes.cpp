/*
 * Moves an online stake between the profile's purse and a match, using small files beside the
 * match file as memory. markPath names a file by match, participant and kind, mark writes it and
 * markedAmount reads it back. Paying, refunding and settling each have a kind of their own, and a
 * mark's presence stops the step from being done again. The marks are written before the gold
 * moves, and that order has to stay.
 */
#include "game/match/OnlineStakes.h"
#include "game/model/OrderPrices.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "game/core/IPlayerProfile.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"

namespace ashvale {

int OnlineStakes::stakeOf(int levelId)
{
    return OrderPrices::stake(levelId);
}

bool OnlineStakes::canCover(int levelId)
{
    return IPlayerProfile::shared()->getGold() >= stakeOf(levelId);
}

std::string OnlineStakes::markPath(const std::string& matchId, const std::string& participantId, const char* kind)
{
    const std::string match = Utility::getTBMPSavegameFilepath(matchId);
    if (match.empty()) {
        return match;
    }
    // The participant id comes from the service: written as hex, it names a file whatever it holds.
    static const char digits[] = "0123456789abcdef";
    // Each byte becomes two digits, so "p1" gives "7031" and the mark ends in ".7031.staked". The
    // unsigned type keeps bytes above 127 from indexing before the digits.
    std::string hex;
    for (unsigned char c : participantId) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return match + "." + hex + "." + kind;
}

int OnlineStakes::markedAmount(const std::string& path)
{
    if (path.empty()) {
        return -1;
    }
    // A mark of ours holds a few digits; anything else in its place counts as a mark of nothing.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Only a missing file means "not marked". Any other failure, such as a symbolic link refused
    // by O_NOFOLLOW, gives 0, which payStake takes as already paid.
    if (descriptor < 0) {
        return errno == ENOENT ? -1 : 0;
    }
    char text[16] = {};
    struct stat info;
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // Reads at most 15 characters, which leaves the zeroed last byte as the terminator strtol
    // needs. A directory or pipe is not read and ends as 0.
    const ssize_t length = regular ? ::read(descriptor, text, sizeof(text) - 1) : -1;
    ::close(descriptor);
    if (length <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long amount = std::strtol(text, &end, 10);
    // "250" gives 250, while "abc", "-5" and "1000000000" give 0. The upper bound keeps the cast
    // to int in range.
    return end != text && amount > 0 && amount < 1000000000L ? static_cast<int>(amount) : 0;
}

bool OnlineStakes::mark(const std::string& path, int amount, const std::string& matchId)
{
    const std::string text = std::to_string(amount);
    if (path.empty() || !kite::KTFileUtils::writeFileAtomically(path, text.data(), text.size())) {
        qvutil::logError("The stake of match " + matchId + " cannot be marked");
        return false;
    }
    return true;
}

int OnlineStakes::payStake(const std::string& matchId, const std::string& participantId, int levelId)
{
    const std::string path = markPath(matchId, participantId, "staked");
    // A mark of 0 also counts as paid, so a player who joined with an empty purse is not charged
    // later.
    if (path.empty() || markedAmount(path) >= 0) {
        return 0;
    }
    IPlayerProfile* profile = IPlayerProfile::shared();
    // With a stake of 500, a purse of 300 pays 300 and a negative purse pays 0.
    const int amount = std::min(stakeOf(levelId), std::max(0, profile->getGold()));
    // The mark first: a stake marked but not taken costs the player nothing, the other way round
    // it would be taken twice.
    if (!mark(path, amount, matchId)) {
        return 0;
    }
    profile->addGold(-amount);
    profile->save();
    return amount;
}

int OnlineStakes::paidStake(const std::string& matchId, const std::string& participantId)
{
    // Folds -1 (no mark) and 0 (nothing readable) into 0.
    return std::max(markedAmount(markPath(matchId, participantId, "staked")), 0);
}

int OnlineStakes::refundStake(const std::string& matchId, const std::string& participantId)
{
    const int paid = paidStake(matchId, participantId);
    const std::string refunded = markPath(matchId, participantId, "refunded");
    // The mark comes last because it writes: it is reached only with a stake paid, not yet
    // refunded and not settled. A failed write gives no gold back.
    if (paid <= 0 || markedAmount(refunded) >= 0 || isSettled(matchId, participantId) ||
        !mark(refunded, paid, matchId)) {
        return 0;
    }
    IPlayerProfile* profile = IPlayerProfile::shared();
    profile->addGold(paid);
    profile->save();
    return paid;
}

bool OnlineStakes::isSettled(const std::string& matchId, const std::string& participantId)
{
    return markedAmount(markPath(matchId, participantId, "settled")) >= 0;
}

bool OnlineStakes::markSettled(const std::string& matchId, const std::string& participantId)
{
    // The amount is a placeholder, since isSettled asks only whether a mark exists.
    return mark(markPath(matchId, participantId, "settled"), 1, matchId);
}

} // namespace ashvale
