#ifndef ASHVALE_SCENES_MISSIONREWARDS_H
#define ASHVALE_SCENES_MISSIONREWARDS_H

#include <cstdint>
#include <map>
#include <vector>

namespace ashvale {

class PlayerProfile;
class ScriptMission;

// The rules of a finished campaign mission's rewards, free of any screen: what it earned, the
// star and rank steps on the way, the finished-level record, the unlocks and the plate order.
class MissionRewards {
public:
    // The experience span of a star: the bar runs from lower to upper.
    struct Bar {
        int32_t rank = 0;
        int32_t stars = 0;
        int32_t lower = 0;
        int32_t upper = 0;
    };

    // What the match and the profile give the reckoning.
    struct Input {
        int32_t xp = 0;
        int32_t gold = 0;
        int32_t matchXp = 0;
        int32_t localGold = 0;
        int32_t medalXPOverride = -1;
        bool lost = false;
        bool tutorial = false;
        bool finishedBefore = false;
        bool perfectBefore = false;
    };

    // The reckoning.
    struct Result {
        bool lost = false;
        bool perfect = true;
        int32_t missionXp = 0;
        int32_t matchXp = 0;
        int32_t medalXp = 0;
        int32_t total = 0;
        // The gold of every star reached on the way to the total.
        int32_t starGold = 0;
        int32_t goldToAdd = 0;
    };

    struct Unlocks {
        int32_t campaignId = -1;
        int32_t levelId = -1;
    };

    // The bar of a rank and star count; at rank 6 with 4 stars it reaches to the cap.
    static Bar barFor(int rank, int stars);
    // The bar the screen starts from: at the top of the scale both ends are the top star.
    static Bar displayBar(int xp);
    // One star further; false (nothing changed) at rank 6 with 4 stars.
    static bool starStep(Bar& bar);
    // Filled bullets of a bar of `count`, full when the bar has no span left.
    static int filledBullets(int xp, const Bar& bar, int count);

    // Works the rewards out; a replayed tutorial's missions lose their experience.
    static Result compute(const Input& input, const std::map<int, ScriptMission*>& missions);
    // The finished-level record of a won mission.
    static void recordFinishedLevel(PlayerProfile* profile, int levelId, bool perfect, bool finishedBefore);
    // Unlocks what the win opens in the profile; the profile is not saved here.
    static Unlocks unlockAfterWin(PlayerProfile* profile, int levelId);
    // Mission ids of the plates with a text, in the order they are queued (shown from the back).
    static std::vector<int> plateOrder(const std::map<int, ScriptMission*>& missions, bool lost);
};

} // namespace ashvale

#endif
