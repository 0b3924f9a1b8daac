/*
 * Takes the popup record by value and moves it in.
 */
#include "game/scenes/SharedData.h"

#include <utility>

namespace valeshare {

void SharedData::setPopupData(PopupData data)
{
    popupData = std::move(data);
}

} // namespace valeshare
