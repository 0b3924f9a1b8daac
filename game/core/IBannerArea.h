#ifndef ASHVALE_CORE_IBANNERAREA_H
#define ASHVALE_CORE_IBANNERAREA_H

namespace ashvale {

// The room the advert banner takes at the bottom of the window: the map's camera, a walking
// unit's camera and the popups keep clear of it. The shop's banner manager answers; a program
// built without the shop has no banner.
class IBannerArea {
public:
    virtual ~IBannerArea() = default;
    virtual float getBannerHeight() = 0;
    virtual bool isBannerVisible() = 0;

    static void set(IBannerArea* area) { instance = area; }
    // Zero without a banner.
    static float height() { return instance != nullptr ? instance->getBannerHeight() : 0.0f; }
    static bool visible() { return instance != nullptr && instance->isBannerVisible(); }

private:
    static inline IBannerArea* instance = nullptr;
};

} // namespace ashvale

#endif
