#ifndef ASHVALE_MATCH_SAVEGAMECHECK_H
#define ASHVALE_MATCH_SAVEGAMECHECK_H

#include <string>

#include "game/model/MatchRecord.h"

namespace ashvale {

// Reads a whole save game into its record without making anything of it: the sides, units,
// objectives, triggers, script values and recorded turn are read and checked against each other
// and against the level, the function names against the level's mission script. Saves come from
// outside (a cloud bundle, a copied file, another device's match file), and a match made halfway
// from a save that then fails would leave its pieces behind; a match is built from the record.
class SavegameCheck {
public:
    static constexpr int kSaveVersion = MatchRecord::kSaveVersion;

    // The whole save in `bytes` into `record`; false after one log line naming `name` and the
    // fault. Only an online match may be continued from an online save.
    static bool read(const std::string& bytes, const std::string& name, bool online, MatchRecord& record);
    // The same when only the verdict counts; the level's id is stored in `levelId` when it is
    // given and the save is sound.
    static bool check(const std::string& bytes, const std::string& name, bool online, int* levelId = nullptr);
};

} // namespace ashvale

#endif
