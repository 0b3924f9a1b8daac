#ifndef OSTREVIA_SCISSORNODE_H
#define OSTREVIA_SCISSORNODE_H

#include <vector>

#include "engine/base/KTNodeRGBA.h"

namespace ostrevia {

// A container that draws its children only inside its rectangle on screen; inside another one it
// draws only where both overlap, and the outer rectangle is in force again after it. Chosen sides
// may reach to the screen edge. Colour and opacity cascade to the children.
class ScissorNode : public kite::KTNodeRGBA
{
public:
    // Sides of the rectangle that reach to the screen edge.
    enum ScissorException {
        ExtendLeft = 1,
        ExtendUp = 2,
        ExtendRight = 4,
        ExtendDown = 8,
    };

    static ScissorNode* create(const kite::KTSize& size);
    virtual bool init(const kite::KTSize& size);

    void setScissorException(int flags) { scissorException = flags; }
    int getScissorException() const { return scissorException; }

    void visit() override;

    // The rectangles of the scissor nodes being drawn, innermost on top (points times the content
    // scale factor); empty between frames.
    static std::vector<kite::KTRect> scissorStack;

private:
    using kite::KTNodeRGBA::init;

    int scissorException = 0;
};

} // namespace ostrevia

#endif
