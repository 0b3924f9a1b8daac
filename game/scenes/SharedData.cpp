#include "game/scenes/SharedData.h"

#include <utility>

namespace valeshare {

SharedData* SharedData::instance = nullptr;

SharedData* SharedData::sharedInstance()
{
    if (instance == nullptr) {
        instance = new SharedData();
    }
    return instance;
}

void SharedData::purgeInstance()
{
    delete instance;
    instance = nullptr;
}

void SharedData::setPopupData(PopupData data)
{
    popupData = std::move(data);
}

} // namespace valeshare
