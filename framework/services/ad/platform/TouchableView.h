#pragma once

#include "engine/scene/KTLayerColor.h"

namespace kite {
class KTSprite;
}

#include <string>

namespace qvplatform {

// A rectangle of the banner's views in the overlay host that takes the touches beginning inside it,
// before the game does, while touches are switched on. Sizes are in points: the border scales its
// content from points to the engine's design units.
class TouchableView : public kite::KTLayerColor {
public:
    // The banner's views are served before the game's layers; the advert overlay goes first.
    static constexpr int kBorderTouchPriority = -512;
    static constexpr int kControlTouchPriority = -513;

    bool initWithColorAndPriority(const kite::ktColor4B& color, const kite::KTSize& size, int priority);

    // The sheet of the banner's pictures.
    static constexpr const char* kSheet = "gfx/adBanner";

    // Shows the frame `frameName` of the banner's sheet, sized to it; without the picture the view
    // keeps `fallbackSize` and its own colour, so it still shows and takes touches. False without
    // the picture.
    bool showPicture(const std::string& frameName, const kite::KTSize& fallbackSize);
    // A sprite of the frame, loading the sheet when needed; null without the sheet or the frame.
    static kite::KTSprite* sheetPicture(const std::string& frameName);

    bool containsTouch(kite::KTTouch* touch);
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;

protected:
    kite::KTNode* picture = nullptr;
};

}  // namespace qvplatform
