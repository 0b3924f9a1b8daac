/*
 * Each setter takes its block by value and moves it in, replacing the previous block whole, so
 * passing a temporary avoids copying its strings.
 */
#include "game/ui/SharedData.h"

#include <utility>

namespace valeshare {

void SharedData::setPlayMoreData(PlayMoreData data)
{
    playMoreData = std::move(data);
}

void SharedData::setFactionData(FactionData data)
{
    factionData = std::move(data);
}

void SharedData::setPopupData(PopupData data)
{
    popupData = std::move(data);
}

} // namespace valeshare
