#ifndef KITE_BASE_KTMAINLOOPDELEGATE_H
#define KITE_BASE_KTMAINLOOPDELEGATE_H

namespace kite {

// What the frame driver drives: the director implements it.
class KTMainLoopDelegate {
public:
    virtual ~KTMainLoopDelegate() = default;
    // One whole frame.
    virtual void mainLoop() = 0;
    // Draws the scene at once, outside the frame rhythm (the surface changed its size).
    virtual void drawScene() = 0;
    // Refreshes of the display between frames while what is shown only drifts (scenery, no entrance
    // or transition) and the player has left it alone for a while; 0 while it must not rest.
    virtual int restInterval() { return 0; }
};

} // namespace kite

#endif
