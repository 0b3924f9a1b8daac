#ifndef ASHVALE_SCENES_LEVELPOPUPBASE_H
#define ASHVALE_SCENES_LEVELPOPUPBASE_H

#include <cstdint>

#include "engine/render/KTSprite.h"
#include "game/model/StartSettings.h"

namespace ashvale {

// What the level popup reports to its campaign box.
enum LevelPopupResult : int32_t {
    LEVEL_POPUP_BACK = 0,
    LEVEL_POPUP_PLAY = 1,
    LEVEL_POPUP_RESTART = 2,
};

// What a campaign box needs of the popup that opens on a level button: the level's details with
// play, restart and back; it reports its choice through CampaignBox::onPopupResult.
class LevelPopupBase : public kite::KTSprite {
public:
    virtual void open() = 0;
    virtual bool isOpen() = 0;
    virtual void close() = 0;
    virtual int getLevelId() = 0;
    virtual const StartSettings& getStartSettings() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void startControlHandler(bool fromBox) = 0;
    virtual void stopControlHandler() = 0;
};

} // namespace ashvale

#endif
