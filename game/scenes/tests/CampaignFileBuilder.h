/*
 * Builds the bytes of a campaign level file in memory, so that a test can load campaigns and
 * levels without a file on disk. The specs hold what a test varies, and levelFile() writes them in
 * turn, each campaign followed by its levels. The format carries no field names, so the order of
 * the writes is the format: a word added, dropped or moved shifts all that a reader takes after
 * it.
 */
#ifndef ASHVALE_SCENES_TESTS_CAMPAIGNFILEBUILDER_H
#define ASHVALE_SCENES_TESTS_CAMPAIGNFILEBUILDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {
namespace test {

struct LevelSpec {
    int id;
    int faction;
    bool tutorial;
    // With these defaults {21, 1, false} is a whole spec.
    int goldMin = 100;
    int goldMax = 900;
    int goldDefault = 500;
};

struct CampaignSpec {
    int id;
    bool unlocked;
    bool multiplayer;
    std::vector<LevelSpec> levels;
};

// A level file in memory with 2 x 2 maps; each level's first player has the given faction.
inline std::vector<unsigned char> levelFile(const std::vector<CampaignSpec>& campaigns)
{
    std::vector<unsigned char> out;
    auto word = [&out](int32_t value) {
        // Highest byte first, whatever the machine's own order: 258 gives 0, 0, 1, 2.
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
        }
    };
    // Length first, then the characters without a terminating zero.
    auto text = [&out, &word](const std::string& value) {
        word(static_cast<int32_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    out.insert(out.end(), {'C', 'A', 'M', 'P'});
    word(int32_t(campaigns.size()));
    for (const CampaignSpec& campaign : campaigns) {
        // The third word is a lock flag, the reverse of `unlocked`.
        for (int32_t value : {campaign.id, 0, campaign.unlocked ? 0 : 1, campaign.multiplayer ? 1 : 0}) {
            word(value);
        }
        for (const char* key : {"T_C", "T_D", ""}) {
            text(key);
        }
        word(int32_t(campaign.levels.size()));
        for (const LevelSpec& level : campaign.levels) {
            for (int32_t value : {level.id, 2, 2, 2, level.faction, 0, 0, 2, 1, 1, 0, 0}) {
                word(value);
            }
            for (const char* key : {"T_N", "T_F", "", ""}) {
                text(key);
            }
            word(0);
            word(1);
            text("Tiles");
            word(1);
            for (int cell = 0; cell < 4; ++cell) {
                out.push_back(0);
                out.push_back(0);
            }
            word(0);
            word(level.tutorial ? 1 : 0);
            // Written for tutorial levels only.
            if (level.tutorial) {
                word(0);
            }
            for (int32_t value : {level.goldMin, level.goldMax, level.goldDefault}) {
                word(value);
            }
        }
    }
    return out;
}

} // namespace test
} // namespace ashvale

#endif
