/*
 * Keeps a list of layers and has the one at enabledLayer as its child. The list holds a reference
 * to its layers, so a layer that is switched away survives outside the node tree and can be shown
 * again. The list is made by initWithLayers or initWithArray, one of which must run before layers
 * are added or switched.
 */
#include "engine/scene/KTLayerMultiplex.h"

#include <cstdarg>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"

namespace kite {

namespace {

KTLayerMultiplex* autoreleased(KTLayerMultiplex* multiplex, bool initialised)
{
    if (initialised) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

} // namespace

KTLayerMultiplex::KTLayerMultiplex() : enabledLayer(0), layers(nullptr) {}

KTLayerMultiplex::~KTLayerMultiplex()
{
    if (layers) {
        // The list was made with new and not autoreleased, so this object owns that reference.
        layers->release();
    }
}

KTLayerMultiplex* KTLayerMultiplex::create()
{
    auto* multiplex = new KTLayerMultiplex();
    return autoreleased(multiplex, multiplex->init());
}

KTLayerMultiplex* KTLayerMultiplex::create(KTLayer* layer, ...)
{
    va_list rest;
    va_start(rest, layer);
    auto* multiplex = new KTLayerMultiplex();
    bool initialised = multiplex->initWithLayers(layer, rest);
    va_end(rest);
    return autoreleased(multiplex, initialised);
}

KTLayerMultiplex* KTLayerMultiplex::createWithLayer(KTLayer* layer)
{
    // The nullptr ends the variadic list that initWithLayers reads.
    return create(layer, nullptr);
}

KTLayerMultiplex* KTLayerMultiplex::createWithArray(KTArray* array)
{
    auto* multiplex = new KTLayerMultiplex();
    return autoreleased(multiplex, multiplex->initWithArray(array));
}

bool KTLayerMultiplex::initWithLayers(KTLayer* layer, va_list rest)
{
    if (!KTLayer::init()) {
        return false;
    }
    layers = new KTArray(5);
    layers->addObject(layer);
    // Reads arguments until a null one; a call without the closing null would read past its
    // arguments.
    while (KTLayer* next = va_arg(rest, KTLayer*)) {
        layers->addObject(next);
    }
    enabledLayer = 0;
    addChild(static_cast<KTNode*>(layers->objectAtIndex(enabledLayer)));
    return true;
}

bool KTLayerMultiplex::initWithArray(KTArray* array)
{
    if (!KTLayer::init()) {
        return false;
    }
    layers = new KTArray(array->count());
    // The entries go into a list of this object's own, so later changes to the caller's array have
    // no effect here. The array needs at least one layer, as index 0 is shown at once.
    layers->addObjectsFromArray(array);
    enabledLayer = 0;
    addChild(static_cast<KTNode*>(layers->objectAtIndex(enabledLayer)));
    return true;
}

void KTLayerMultiplex::addLayer(KTLayer* layer)
{
    layers->addObject(layer);
}

void KTLayerMultiplex::switchTo(unsigned int n)
{
    // The old layer is looked up through enabledLayer, so it must be removed before the index
    // changes.
    removeChild(static_cast<KTNode*>(layers->objectAtIndex(enabledLayer)), true);
    enabledLayer = n;
    addChild(static_cast<KTNode*>(layers->objectAtIndex(n)));
}

void KTLayerMultiplex::switchToAndReleaseMe(unsigned int n)
{
    // n must differ from the current index, whose entry is null by the time n is looked up.
    removeChild(static_cast<KTNode*>(layers->objectAtIndex(enabledLayer)), true);
    // The entry stays, empty, so that the other layers keep their indices.
    KTObject*& entry = layers->getData()->items[enabledLayer];
    // The entry is cleared before the release, so the list does not hold a pointer to a destroyed
    // layer.
    KTObject* released = entry;
    entry = nullptr;
    released->release();
    enabledLayer = n;
    addChild(static_cast<KTNode*>(layers->objectAtIndex(n)));
}

} // namespace kite
