#ifndef VALESHARE_SHAREDDATA_H
#define VALESHARE_SHAREDDATA_H

#include <string>

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"

namespace valeshare {

// Frames of the popup side buttons.
struct PopupData {
    std::string leftNormalFrame;
    std::string leftPressedFrame;
    std::string leftSelectedFrame;
    std::string rightNormalFrame;
    std::string rightPressedFrame;
    std::string rightSelectedFrame;
    bool flipLeft = false;
    bool flipRight = false;
};

// Data the product family's common menu code takes from the product; start-up fills it once.
class SharedData : public qvutil::KTSingleton<SharedData>, public kite::KTObject {
public:
    SharedData() = default;

    const PopupData& getPopupData() const { return popupData; }
    void setPopupData(PopupData data);

private:
    PopupData popupData;
};

} // namespace valeshare

#endif
