#ifndef ASHVALE_MATCH_STARTSETTINGS_H
#define ASHVALE_MATCH_STARTSETTINGS_H

// The start settings are part of a match's record in game/model; autoplay still includes them here.
#include "game/model/StartSettings.h"

#endif
