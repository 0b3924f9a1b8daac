#pragma once

#include "engine/base/KTGeometry.h"

namespace kite {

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
    virtual void setIMEKeyboardState(bool open, int maxCharacters) = 0;

    virtual const KTSize& getFrameSize() const;
    // Sets the frame size in pixels and the design resolution to the same.
    virtual void setFrameSize(float width, float height);
    virtual KTSize getVisibleSize() const;
    virtual KTPoint getVisibleOrigin() const;
    // Fits a design area of `width` × `height` into the frame; a zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const KTSize& getDesignResolutionSize() const;
    // The GL viewport of a rectangle in design units.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box in design units.
    virtual KTRect getScissorRect();
    // A null or empty name is ignored; longer names are cut.
    virtual void setViewName(const char* viewName);

    const KTRect& getViewPortRect() const { return viewPortRect_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    const char* getViewName() const { return viewName_; }
    ResolutionPolicy getResolutionPolicy() const { return resolutionPolicy_; }

protected:
    KTSize screenSize_;
    KTSize designResolutionSize_;
    KTRect viewPortRect_;
    char viewName_[kViewNameLength];
    float scaleX_;
    float scaleY_;
    ResolutionPolicy resolutionPolicy_;
};

}  // namespace kite
