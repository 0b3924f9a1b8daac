#ifndef KITE_SCENE_KTLAYERMULTIPLEX_H
#define KITE_SCENE_KTLAYERMULTIPLEX_H

#include "engine/scene/KTLayer.h"

namespace kite {

class KTArray;

// Shows one of several layers at a time as its only child.
class KTLayerMultiplex : public KTLayer {
public:
    KTLayerMultiplex();
    ~KTLayerMultiplex() override;

    // No layers at all: addLayer and switchTo must not be used on it.
    static KTLayerMultiplex* create();
    // A null-terminated list of layers; the first one shows.
    static KTLayerMultiplex* create(KTLayer* layer, ...);
    static KTLayerMultiplex* createWithLayer(KTLayer* layer);
    static KTLayerMultiplex* createWithArray(KTArray* layers);

    bool initWithLayers(KTLayer* layer, va_list rest);
    bool initWithArray(KTArray* layers);

    void addLayer(KTLayer* layer);
    // Shows layer n instead of the current one; n must be an index of an existing layer.
    void switchTo(unsigned int n);
    // Like switchTo, and the layer shown until now is dropped from the list.
    void switchToAndReleaseMe(unsigned int n);

    unsigned int getEnabledLayer() const { return enabledLayer; }
    KTArray* getLayers() const { return layers; }

private:
    unsigned int enabledLayer;
    KTArray* layers;
};

} // namespace kite

#endif
