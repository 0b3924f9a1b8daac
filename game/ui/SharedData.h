#ifndef VALESHARE_SHAREDDATA_H
#define VALESHARE_SHAREDDATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"

namespace valeshare {

// One button of the cross-promotion page: another title of the maker.
struct PlayMoreEntryData {
    std::string logoFrame;
    std::string plateFrame;
    std::string storeLink;
};

// The cross-promotion page; no entries hide it.
struct PlayMoreData {
    std::string plateFrame;
    std::string headlineFrame;
    std::string headlineTextKey;
    std::vector<PlayMoreEntryData> entries;
};

// Names, frames and label sizes of the single-player faction choice.
struct FactionData {
    std::string leftNameKey;
    std::string rightNameKey;
    std::string tutorialNameKey;
    std::string leftFactionFrame;
    std::string rightFactionFrame;
    std::string spare1;
    std::string spare2;
    int32_t factionFontSize = 0;
    int32_t tutorialFontSize = 0;
};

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

    const PlayMoreData& getPlayMoreData() const { return playMoreData; }
    const FactionData& getFactionData() const { return factionData; }
    const PopupData& getPopupData() const { return popupData; }
    void setPlayMoreData(PlayMoreData data);
    void setFactionData(FactionData data);
    void setPopupData(PopupData data);

private:
    PlayMoreData playMoreData;
    FactionData factionData;
    PopupData popupData;
};

} // namespace valeshare

#endif
