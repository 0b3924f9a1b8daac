#ifndef KITE_RENDER_KTCLIPPINGNODE_H
#define KITE_RENDER_KTCLIPPINGNODE_H

#include "engine/base/KTNode.h"

namespace kite {

// Draws its children only where the stencil node paints (or only where it does not, when
// inverted), one stencil bit per nesting level. The stencil is not a child: it gets its enter and
// exit events from the clipping node. Without stencil bits, or nested deeper than there are bits,
// the children draw unclipped.
class KTClippingNode : public KTNode {
public:
    KTClippingNode();
    ~KTClippingNode() override;

    static KTClippingNode* create();
    static KTClippingNode* create(KTNode* stencil);

    bool init() override;
    virtual bool init(KTNode* stencil);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit() override;

    KTNode* getStencil() const { return stencil; }
    void setStencil(KTNode* value);
    // Below 1, only stencil pixels with a higher alpha mark the stencil.
    float getAlphaThreshold() const { return alphaThreshold; }
    void setAlphaThreshold(float value) { alphaThreshold = value; }
    bool isInverted() const { return inverted; }
    void setInverted(bool value) { inverted = value; }

    // Stencil bits of the surface (-1 before the first clipping node read them).
    static int getStencilBits();

private:
    KTNode* stencil;
    float alphaThreshold;
    bool inverted;
};

} // namespace kite

#endif
