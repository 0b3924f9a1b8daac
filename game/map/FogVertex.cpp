/*
 * Holds the colour state of a fog point and fades it towards a target. setColor and setOpacity
 * write the layer's record at once, while the target setters store a goal and start a fade; update
 * then blends from the colour shown at its start. Each write is followed by markDirty for the
 * entry.
 */
#include "game/map/FogVertex.h"

#include "game/map/FogOfWarLayer.h"

namespace ashvale {

FogVertex* FogVertex::create(FogOfWarLayer* layer, float x, float y)
{
    auto* vertex = new FogVertex(layer, layer->addVertexRecord(x, y));
    vertex->autorelease();
    return vertex;
}

FogVertex::FogVertex(FogOfWarLayer* owner, int index)
    : entry(index), target{0, 0, 0, 0}, start{0, 0, 0, 0}, elapsed(0.0f), transitionRunning(false), layer(owner)
{
}

kite::ktColor4B& FogVertex::record() const
{
    return layer->getVertexRecord(entry).colors;
}

kite::ktColor4B FogVertex::getColor() const
{
    return record();
}

void FogVertex::setColor(unsigned char r, unsigned char g, unsigned char b)
{
    // The target follows the colour, so a fade of the opacity started later does not pull the
    // colour back to an old goal.
    kite::ktColor4B& colour = record();
    colour.r = target.r = r;
    colour.g = target.g = g;
    colour.b = target.b = b;
    layer->markDirty(entry);
}

unsigned char FogVertex::getOpacity()
{
    return record().a;
}

void FogVertex::setOpacity(unsigned char alpha)
{
    record().a = target.a = alpha;
    layer->markDirty(entry);
}

void FogVertex::startTransition()
{
    elapsed = 0.0f;
    // Starting from what is shown now lets a new target given in mid-fade continue without a jump,
    // over a full FADE_TIME again.
    start = record();
    scheduleTransition();
}

void FogVertex::setTargetOpacity(unsigned char alpha)
{
    target.a = alpha;
    startTransition();
}

void FogVertex::setTargetColor(signed char r, signed char g, signed char b)
{
    target.r = static_cast<unsigned char>(r);
    target.g = static_cast<unsigned char>(g);
    target.b = static_cast<unsigned char>(b);
    startTransition();
}

void FogVertex::scheduleTransition()
{
    // The flag keeps a vertex from being added to the layer twice when a running fade is
    // restarted.
    if (!transitionRunning) {
        transitionRunning = true;
        layer->addTransition(this);
    }
}

void FogVertex::update(float dt)
{
    elapsed += dt;
    if (elapsed > FADE_TIME) {
        elapsed = FADE_TIME;
        transitionRunning = false;
    }
    const float f = elapsed / FADE_TIME;
    auto step = [f](unsigned char from, unsigned char to) {
        // The fraction is cut off: from 255 to 0, halfway through gives 127.5 and so 127. At f = 1
        // the target is met exactly.
        return static_cast<unsigned char>(static_cast<float>(from) +
                                          (static_cast<float>(to) - static_cast<float>(from)) * f);
    };
    kite::ktColor4B& colour = record();
    colour.r = step(start.r, target.r);
    colour.g = step(start.g, target.g);
    colour.b = step(start.b, target.b);
    colour.a = step(start.a, target.a);
    layer->markDirty(entry);
}

} // namespace ashvale
