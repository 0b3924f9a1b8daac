/*
 * Turns a finished mission into experience, star gold, unlocks and the order of its result plates.
 * compute adds up mission, match and medal experience, then walks the bar star by star with
 * starStep to collect the gold of the stars passed. It leaves the profile alone, while
 * recordFinishedLevel and unlockAfterWin write to the profile they are given. No state is kept
 * between calls, though compute zeroes the missions' own experience for a replayed tutorial.
 */
#include "game/scenes/MissionRewards.h"

#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/script/ScriptMission.h"

namespace ashvale {

namespace {

constexpr int kTopRank = 6;
constexpr int kTopStars = 4;

// Missions without a text neither earn experience nor spoil a win, and they get no plate.
bool hasText(ScriptMission* mission) { return !mission->getMissionString(false).empty(); }

} // namespace

MissionRewards::Bar MissionRewards::barFor(int rank, int stars)
{
    Bar bar;
    bar.rank = rank;
    bar.stars = stars;
    bar.lower = Utility::getXpForStars(stars, rank);
    // Rank 2 with 3 stars ends at the fourth star of rank 2; with 4 stars it ends at the start of
    // rank 3.
    bar.upper = stars <= 3 ? Utility::getXpForStars(stars + 1, rank) : Utility::getXpForRank(rank + 1);
    return bar;
}

MissionRewards::Bar MissionRewards::displayBar(int xp)
{
    Bar bar = barFor(Utility::getRank(xp), Utility::getStars(xp));
    if (bar.rank >= kTopRank && bar.stars >= kTopStars) {
        // An empty span makes filledBullets answer a full bar.
        bar.upper = bar.lower;
    }
    return bar;
}

bool MissionRewards::starStep(Bar& bar)
{
    if (bar.rank < kTopRank) {
        // After the fourth star comes the next rank with none: rank 2 with 4 stars becomes rank 3
        // with 0.
        if (bar.stars >= kTopStars) {
            bar.stars = 0;
            ++bar.rank;
        } else {
            ++bar.stars;
        }
    } else if (bar.stars >= kTopStars) {
        return false;
    } else {
        ++bar.stars;
    }
    bar = barFor(bar.rank, bar.stars);
    return true;
}

int MissionRewards::filledBullets(int xp, const Bar& bar, int count)
{
    // A bar without span is the top of the scale: nothing is left to fill.
    if (bar.upper <= bar.lower) {
        return count;
    }
    // Rounds to the nearest bullet: 157 on a bar from 100 to 200 with 10 bullets gives 5.7 + 0.5,
    // so 6.
    const float fraction = static_cast<float>(xp - bar.lower) / static_cast<float>(bar.upper - bar.lower);
    const int filled = static_cast<int>(fraction * static_cast<float>(count) + 0.5f);
    return filled < count ? filled : count;
}

MissionRewards::Result MissionRewards::compute(const Input& input, const std::map<int, ScriptMission*>& missions)
{
    Result result;
    result.lost = input.lost;
    const bool replayedTutorial = input.tutorial && input.finishedBefore;
    result.matchXp = input.matchXp;
    for (const auto& entry : missions) {
        ScriptMission* mission = entry.second;
        if (replayedTutorial) {
            // Written into the mission itself, so a later reader of its experience gets 0 as well.
            mission->setXp(0);
        }
        const bool text = hasText(mission);
        if (mission->getStatus() == SCRIPT_MISSION_ACCOMPLISHED && text) {
            result.missionXp += mission->getXp();
        } else if (text) {
            // Whatever is not accomplished lands here, failed or still open: it costs the medal,
            // and a primary one turns the win into a loss.
            result.perfect = false;
            if (!result.lost && mission->getIsPrimary()) {
                result.lost = true;
            }
        }
    }
    if (replayedTutorial) {
        result.missionXp = 0;
        result.matchXp = 0;
    }
    if (!input.perfectBefore) {
        // An override of 0 counts; a negative one makes the medal repeat the mission experience.
        // With 1000 before, 200 from missions and 50 from the match, a first perfect run then
        // totals 1450.
        result.medalXp = input.medalXPOverride >= 0 ? input.medalXPOverride : result.missionXp;
    }
    result.total = input.xp + result.missionXp + result.matchXp + (result.perfect ? result.medalXp : 0);
    Bar bar = barFor(Utility::getRank(input.xp), Utility::getStars(input.xp));
    // Reaching the upper end exactly earns the star. With ends at 1200, 1400 and 1600, a total of
    // 1450 takes two steps and adds gold twice.
    while (bar.upper <= result.total && starStep(bar)) {
        result.starGold += Utility::getGoldForStars(bar.stars, bar.rank);
    }
    result.goldToAdd = !result.lost && !input.tutorial ? input.localGold : 0;
    return result;
}

void MissionRewards::recordFinishedLevel(PlayerProfile* profile, int levelId, bool perfect, bool finishedBefore)
{
    // A level finished before is recorded again only when this run is perfect and no earlier one
    // was.
    if (profile->hasPerfectlyFinishedLevel(levelId)) {
        if (!finishedBefore) {
            profile->addFinishedLevel(levelId, perfect);
        }
    } else if (perfect) {
        profile->addFinishedLevel(levelId, true);
    } else if (!finishedBefore) {
        profile->addFinishedLevel(levelId, false);
    }
}

MissionRewards::Unlocks MissionRewards::unlockAfterWin(PlayerProfile* profile, int levelId)
{
    Unlocks unlocks;
    const LevelData* level = LevelData::getLevelDataById(levelId);
    const CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    if (campaign == nullptr) {
        return unlocks;
    }
    const std::vector<int32_t>& ids = campaign->levelIds;
    size_t index = 0;
    while (index < ids.size() && ids[index] != levelId) {
        ++index;
    }
    if (index >= ids.size()) {
        return unlocks;
    }
    // A level open by default or already unlocked leaves levelId at -1, so the result names a
    // level only when this win opened it.
    auto unlockLevel = [&unlocks, profile](int id) {
        const LevelData* next = LevelData::getLevelDataById(id);
        if (next != nullptr && !next->isEnabledByDefault() && !profile->hasUnlockedLevel(id)) {
            unlocks.levelId = id;
            profile->addUnlockedLevel(id);
        }
    };
    // With levels 3, 5 and 9, winning 5 tries 9; winning 9 opens the next campaign and tries its
    // first level.
    if (index + 1 < ids.size()) {
        unlockLevel(ids[index + 1]);
        return unlocks;
    }
    const CampaignData* next = CampaignData::getCampaignDataById(CampaignData::getNextCampaignId(campaign->id));
    if (next == nullptr) {
        return unlocks;
    }
    unlocks.campaignId = next->id;
    profile->addUnlockedCampaign(next->id);
    if (!next->levelIds.empty()) {
        unlockLevel(next->levelIds.front());
    }
    return unlocks;
}

std::vector<int> MissionRewards::plateOrder(const std::map<int, ScriptMission*>& missions, bool lost)
{
    std::vector<int> order;
    if (lost) {
        // Each pass goes by rising id. With primaries 1, 2 (failed) and 3 and secondary 4, a loss
        // gives 2, 1, 3, 4 and a win 3, 2, 1, 4.
        for (int pass = 0; pass < 3; ++pass) {
            for (const auto& entry : missions) {
                ScriptMission* mission = entry.second;
                const bool failedPrimary = mission->getIsPrimary() && mission->getStatus() == SCRIPT_MISSION_FAILED;
                const bool wanted = pass == 0   ? failedPrimary
                                    : pass == 1 ? mission->getIsPrimary() && !failedPrimary
                                                : !mission->getIsPrimary();
                if (wanted && hasText(mission)) {
                    order.push_back(entry.first);
                }
            }
        }
        return order;
    }
    for (auto it = missions.rbegin(); it != missions.rend(); ++it) {
        if (it->second->getIsPrimary() && hasText(it->second)) {
            order.push_back(it->first);
        }
    }
    for (const auto& entry : missions) {
        if (!entry.second->getIsPrimary() && hasText(entry.second)) {
            order.push_back(entry.first);
        }
    }
    return order;
}

} // namespace ashvale
