#ifndef KITE_RENDER_KTSPRITEPROTOCOL_H
#define KITE_RENDER_KTSPRITEPROTOCOL_H

namespace kite {

class KTSpriteFrame;

// A node that shows one sprite frame at a time; frame animations drive it.
class KTSpriteProtocol {
public:
    virtual ~KTSpriteProtocol() = default;
    virtual void setDisplayFrame(KTSpriteFrame* frame) = 0;
    // True only for the very frame object shown, not for an equal copy.
    virtual bool isFrameDisplayed(KTSpriteFrame* frame) = 0;
    virtual KTSpriteFrame* displayFrame() = 0;
};

} // namespace kite

#endif
