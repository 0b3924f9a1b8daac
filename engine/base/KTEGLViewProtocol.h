#pragma once

#include "engine/base/KTGeometry.h"
#include "engine/base/KTScreenDamage.h"

#include <vector>

namespace kite {

class EGLTouchDelegate;
class KTMouseDelegate;
class KTSet;

// Touches the view follows at once; more are ignored for their whole life.
constexpr int KT_MAX_TOUCHES = 15;

// How the design resolution is fitted into the frame.
enum ResolutionPolicy {
    // Independent scales; the design area fills the frame, distorted when the aspect ratios differ.
    kResolutionExactFit = 0,
    // The larger scale; the frame is filled and the design area cut at two edges.
    kResolutionNoBorder,
    // The smaller scale; the whole design area shows, with borders.
    kResolutionShowAll,
    // Frame height over design height; the design width follows the frame.
    kResolutionFixedHeight,
    // Frame width over design width; the design height follows the frame.
    kResolutionFixedWidth,
    kResolutionUnKnown
};

// The engine's GL view base: the frame, the design resolution fitted into it, the viewport and the
// scissor box. The platform view class derives from it.
class KTEGLViewProtocol {
public:
    static constexpr int kViewNameLength = 50;

    KTEGLViewProtocol();
    virtual ~KTEGLViewProtocol() = default;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Whether the back buffer keeps its pixels over a swap, so that a frame may draw only part of it.
    virtual bool keepsBackBuffer() const { return false; }
    // Shows a frame of which only `boxes` (window pixels, rows from the bottom) were drawn again
    // on a back buffer that keeps its pixels: where the window system allows it only they are
    // sent, else the whole frame is.
    virtual void presentChanges(const std::vector<KTScreenBox>& boxes)
    {
        (void)boxes;
        swapBuffers();
    }
    virtual void setIMEKeyboardState(bool open, int maxCharacters) = 0;
    // The record of what the window shows, which the director that draws through the view owns;
    // the view tells it whenever the window lost what it showed (null: no record).
    virtual void setScreenDamage(KTScreenDamage* damage) { (void)damage; }

    virtual const KTSize& getFrameSize() const;
    // Sets the frame size in pixels and the design resolution to the same.
    virtual void setFrameSize(float width, float height);
    virtual KTSize getVisibleSize() const;
    virtual KTPoint getVisibleOrigin() const;
    // Fits a design area of `width` × `height` into the frame; a zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const KTSize& getDesignResolutionSize() const;
    // Switches between the design area set last and one grown in a single direction to the
    // frame's own shape, drawn over the whole frame without bands: the area of a scene that lays
    // itself out in a window of any shape (KTScene::setFillsWindow). A design area that fills the
    // frame already stays as it is. Leaving it fits the kept area into the frame again, as it is
    // now. True when the design area changed.
    bool setFillsFrame(bool fills);
    bool getFillsFrame() const { return fillsFrame_; }
    // The design area a frame-filling scene shows in: the one in use when it takes the whole frame.
    KTSize getFrameFillingSize() const;
    // The frame took a new size in pixels: a frame-filling design area grows to its new shape
    // (the director's scenes see the new area at once), any other is fitted into it whole.
    void refitFrame(float width, float height);
    // Receives the touches, as sets of KTTouch in design units.
    virtual void setTouchDelegate(EGLTouchDelegate* delegate);
    // The GL viewport of a rectangle in design units.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The GL scissor box of a rectangle in design units, within the box of the screen the frame
    // draws (see KTScreenDamage); the caller enables the test.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // Ends a scissor set through setScissorInPoints: back to the frame's box, or no test at all.
    virtual void endScissor();
    virtual bool isScissorEnabled();
    // The GL scissor box in design units.
    virtual KTRect getScissorRect();
    // A null or empty name is ignored; longer names are cut.
    virtual void setViewName(const char* viewName);

    // Platform touches: `count` touches as parallel arrays of platform identities and positions
    // in frame pixels (origin top left). Each new touch takes the lowest free of the 15 slots,
    // whose index becomes its id; a slot is free again as soon as its touch ends or is cancelled.
    virtual void handleTouchesBegin(int count, unsigned long* ids, float* xs, float* ys);
    virtual void handleTouchesMove(int count, unsigned long* ids, float* xs, float* ys);
    virtual void handleTouchesEnd(int count, unsigned long* ids, float* xs, float* ys);
    virtual void handleTouchesCancel(int count, unsigned long* ids, float* xs, float* ys);

    // Mouse events in frame pixels, passed on in design units.
    virtual void setMouseDelegate(KTMouseDelegate* delegate);
    virtual void handleMousePressed(int button, float x, float y);
    virtual void handleMouseReleased(int button, float x, float y);
    virtual void handleMouseWheel(int delta);
    virtual void handleMouseMoved(float x, float y);

    const KTRect& getViewPortRect() const { return viewPortRect_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    const char* getViewName() const { return viewName_; }
    ResolutionPolicy getResolutionPolicy() const { return resolutionPolicy_; }
    EGLTouchDelegate* getTouchDelegate() const { return touchDelegate_; }
    KTMouseDelegate* getMouseDelegate() const { return mouseDelegate_; }

protected:
    // Whether the viewport takes the whole frame.
    bool coversFrame() const;
    // Fits the design area whole into the frame at one scale, centred, with bands where the
    // shapes differ.
    void fitShowingAll();
    // Hands the design area to the director, which lays its scenes out in it.
    void takeDesign();

    // Takes the ended or cancelled touches out of their slots into `set`.
    void getSetOfTouchesEndOrCancel(KTSet& set, int count, unsigned long* ids, float* xs, float* ys);
    KTPoint toDesign(float x, float y) const;

    EGLTouchDelegate* touchDelegate_ = nullptr;
    KTMouseDelegate* mouseDelegate_ = nullptr;
    KTSize screenSize_;
    KTSize designResolutionSize_;
    KTRect viewPortRect_;
    char viewName_[kViewNameLength];
    float scaleX_;
    float scaleY_;
    ResolutionPolicy resolutionPolicy_;

private:
    // Whether the frame-filling area is in use, and the area it replaced with its fitting.
    bool fillsFrame_ = false;
    KTSize keptDesign_;
    KTSize keptFrame_;
    KTRect keptViewPort_;
    float keptScale_ = 1.0f;
    ResolutionPolicy keptPolicy_ = kResolutionUnKnown;
};

// Makes what is built during its life for a scene that fills the window: the director's design
// area is the frame-filling one until it ends, then back to what it was.
class KTFrameFillingDesign {
public:
    KTFrameFillingDesign();
    ~KTFrameFillingDesign();
    KTFrameFillingDesign(const KTFrameFillingDesign&) = delete;
    KTFrameFillingDesign& operator=(const KTFrameFillingDesign&) = delete;

private:
    bool switched_ = false;
};

}  // namespace kite
