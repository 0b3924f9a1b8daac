/*
 * Carries one [campaign] section and the levels that follow it from ContentSet's readers to its
 * final checks, writer and name lists.
 */
#ifndef ASHVALE_TOOLS_CAMPAIGNSOURCE_H
#define ASHVALE_TOOLS_CAMPAIGNSOURCE_H

#include "tools/leveldata/LevelSource.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

struct CampaignSource {
    int id = 0;
    bool unlockedByDefault = false;
    bool multiplayer = false;
    std::string nameMacro;
    std::string descriptionMacro;
    std::string imageName;
    std::vector<LevelSource> levels;
};

} // namespace tools
} // namespace ashvale

#endif
