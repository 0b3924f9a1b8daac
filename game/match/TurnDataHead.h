#ifndef ASHVALE_MATCH_TURNDATAHEAD_H
#define ASHVALE_MATCH_TURNDATAHEAD_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/model/StartSettings.h"

namespace ashvale {

class DataInputStream;

// The head of an online match state (the match file and the turn data, byte for byte): the
// version, the level, the start settings, the winner and each participant's faction. The bytes
// come from the other device, so every count is checked against what remains.
struct TurnDataHead {
    // The newest version this program reads and writes.
    static constexpr int32_t kNewestVersion = 8;

    int32_t version = 0;
    int32_t levelId = 0;
    StartSettings settings;
    std::string winningParticipantId;
    std::vector<std::pair<std::string, int>> participants;

    // False, after one logged error, when the head is cut short, impossible, or not that of an
    // online match (its level no multiplayer map, or a mission with a script). A version above the newest stops after the version and answers true: the
    // caller offers the update.
    bool read(DataInputStream* stream);
    bool isNewerThanSupported() const { return version > kNewestVersion; }
    // Whether an online match may be played on the level: a map of a multiplayer campaign, without
    // a mission script.
    static bool isOnlineLevel(int levelId);
    // The level of a match's stored state (named NAME in the one logged error); 0 when there is
    // none yet, it cannot be read or it is of a newer version.
    static int levelOf(const std::vector<char>& data, const std::string& name);
    // The faction stored for a participant; 0 when the participant is not listed.
    int factionOf(const std::string& participantId) const;
};

} // namespace ashvale

#endif
