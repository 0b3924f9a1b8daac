#ifndef ASHVALE_UI_RANKPOPUP_H
#define ASHVALE_UI_RANKPOPUP_H

#include <string>

#include "game/ui/Popup.h"

namespace ashvale {

// The player's service record, opened from the rank insignia of the level selection: the
// insignia, name, rank, experience and what the next rank still asks for.
class RankPopup : public Popup {
public:
    static RankPopup* create();
    bool initRankPopup();

    // The line under the rank: the experience gathered and what the next rank asks for, or the
    // highest rank's note.
    static std::string progressText(int xp);
};

} // namespace ashvale

#endif
