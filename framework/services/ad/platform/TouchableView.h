#pragma once

#include "engine/base/KTLayerColor.h"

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

    // Shows the picture `fileName` of the bundle, sized to it; without the picture the view keeps
    // `fallbackSize` and its own colour, so it still shows and takes touches. False without picture.
    bool showPicture(const std::string& fileName, const kite::KTSize& fallbackSize);

    bool containsTouch(kite::KTTouch* touch);
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;

protected:
    kite::KTNode* picture = nullptr;
};

}  // namespace qvplatform
