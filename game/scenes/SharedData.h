#ifndef VALESHARE_SHAREDDATA_H
#define VALESHARE_SHAREDDATA_H

#include <string>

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
class SharedData {
public:
    static SharedData* sharedInstance();
    static void purgeInstance();

    virtual ~SharedData() = default;

    const PopupData& getPopupData() const { return popupData; }
    void setPopupData(PopupData data);

private:
    SharedData() = default;

    static SharedData* instance;
    PopupData popupData;
};

} // namespace valeshare

#endif
