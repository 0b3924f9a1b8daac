/*
 * Fits a design area into the window's frame and uses the resulting scales and viewport rectangle
 * for everything else: GL viewport and scissor boxes go from design units to pixels, touches and
 * mouse positions go from pixels to design units and on to the delegates. The frame size has to be
 * set before the design area, because the scales are the frame divided by that area. Each change
 * of the area made here is handed to the director through takeDesign. Touch slots and the identity
 * dictionary are shared by the whole process, not held per view.
 */
#include "engine/base/KTEGLViewProtocol.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTMouseDelegate.h"
#include "engine/base/KTPendingDraws.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDelegate.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {

namespace {

// The touch slots of the process: a slot holds the only reference of its touch.
KTTouch* s_pTouches[KT_MAX_TOUCHES] = {};
// Bit i set: slot i is in use.
unsigned int s_indexBitsUsed = 0;

// Platform touch identity to the slot index of its touch.
KTDictionary& touchesIntegerDict()
{
    static KTDictionary s_TouchesIntergerDict;
    return s_TouchesIntergerDict;
}

// Marks the lowest clear bit as taken before returning it: with bits 0 and 2 set (value 5) it
// returns 1 and leaves 7. Returns -1 once all slots are in use. The caller must give the index
// back through removeUsedIndexBit.
int getUnUsedIndex()
{
    for (int i = 0; i < KT_MAX_TOUCHES; ++i) {
        if (!(s_indexBitsUsed & (1u << i))) {
            s_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index)
{
    if (index >= 0 && index < KT_MAX_TOUCHES) {
        s_indexBitsUsed &= ~(1u << index);
    }
}

// Null means the identity is not followed, either because it never got a slot or because its touch
// has ended.
KTInteger* slotOf(unsigned long id)
{
    return static_cast<KTInteger*>(touchesIntegerDict().objectForKey(static_cast<intptr_t>(id)));
}

}  // namespace

// Scales of 1 keep the divisions in toDesign and getScissorRect defined before a design area is
// set.
KTEGLViewProtocol::KTEGLViewProtocol()
    : viewName_(), scaleX_(1.0f), scaleY_(1.0f), resolutionPolicy_(kResolutionUnKnown)
{
}

const KTSize& KTEGLViewProtocol::getFrameSize() const
{
    return screenSize_;
}

void KTEGLViewProtocol::setFrameSize(float width, float height)
{
    screenSize_ = KTSize(width, height);
    designResolutionSize_ = screenSize_;
    // The kept area belonged to the old frame, so leaving the filling state here drops it without
    // restoring it.
    fillsFrame_ = false;
}

KTSize KTEGLViewProtocol::getVisibleSize() const
{
    if (resolutionPolicy_ == kResolutionNoBorder) {
        // Only the part of the design area inside the frame. A 480 × 320 area in a 960 × 720 frame
        // has scale 2.25, so about 426.7 × 320 shows, and getVisibleOrigin gives x = (480 - 426.7)
        // / 2, about 26.7.
        return KTSize(screenSize_.width / scaleX_, screenSize_.height / scaleY_);
    }
    return designResolutionSize_;
}

KTPoint KTEGLViewProtocol::getVisibleOrigin() const
{
    if (resolutionPolicy_ == kResolutionNoBorder) {
        return KTPoint((designResolutionSize_.width - screenSize_.width / scaleX_) * 0.5f,
                       (designResolutionSize_.height - screenSize_.height / scaleY_) * 0.5f);
    }
    return KTPointZero;
}

void KTEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // Also protects the divisions below; the previous fitting stays in force.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    designResolutionSize_ = KTSize(width, height);
    scaleX_ = screenSize_.width / width;
    scaleY_ = screenSize_.height / height;
    switch (policy) {
    case kResolutionNoBorder:
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        break;
    case kResolutionShowAll:
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        break;
    case kResolutionFixedHeight:
        scaleX_ = scaleY_;
        // Rounded up so that the area is never narrower than the frame: 320 units high in a 1001 ×
        // 640 frame gives scale 2 and 500.5, hence 501 units.
        designResolutionSize_.width = std::ceil(screenSize_.width / scaleX_);
        break;
    case kResolutionFixedWidth:
        scaleY_ = scaleX_;
        designResolutionSize_.height = std::ceil(screenSize_.height / scaleY_);
        break;
    default:
        break;
    }

    float viewPortWidth = designResolutionSize_.width * scaleX_;
    float viewPortHeight = designResolutionSize_.height * scaleY_;
    // The rounded-up side would make the viewport larger than the frame (501 units at scale 2 are
    // 1002 pixels for 1001), so that side takes the frame's size and the other uses the requested
    // length, not the rounded one.
    if (policy == kResolutionFixedHeight) {
        viewPortWidth = screenSize_.width;
        viewPortHeight = height * scaleY_;
    } else if (policy == kResolutionFixedWidth) {
        viewPortWidth = width * scaleX_;
        viewPortHeight = screenSize_.height;
    }
    // Centred in the frame. A 480 × 320 area in 960 × 720 gets an origin y of 40 with show-all
    // (scale 2, 640 high), and an origin x of -60 with no-border (scale 2.25, 1080 wide).
    viewPortRect_.setRect((screenSize_.width - viewPortWidth) * 0.5f, (screenSize_.height - viewPortHeight) * 0.5f,
                          viewPortWidth, viewPortHeight);
    resolutionPolicy_ = policy;
    // A new design area is the one a frame-filling area would replace.
    fillsFrame_ = false;
    takeDesign();
}

void KTEGLViewProtocol::takeDesign()
{
    // The director lays its scenes out in the design area.
    if (KTDirector::isSchedulerAvailable()) {
        KTDirector* director = KTDirector::sharedDirector();
        director->winSizeInPoints = getDesignResolutionSize();
        director->setGLDefaultValues();
        // What the screen shows was laid out in the old area, so none of it can be kept for a
        // partial frame.
        director->getScreenDamage().invalidate();
    }
}

void KTEGLViewProtocol::fitShowingAll()
{
    const float scale = std::min(screenSize_.width / designResolutionSize_.width,
                                 screenSize_.height / designResolutionSize_.height);
    scaleX_ = scale;
    scaleY_ = scale;
    const float viewPortWidth = designResolutionSize_.width * scale;
    const float viewPortHeight = designResolutionSize_.height * scale;
    viewPortRect_.setRect((screenSize_.width - viewPortWidth) * 0.5f, (screenSize_.height - viewPortHeight) * 0.5f,
                          viewPortWidth, viewPortHeight);
}

bool KTEGLViewProtocol::coversFrame() const
{
    // To a pixel's rounding.
    constexpr float kRounding = 1.0f;
    // A no-border viewport is larger than the frame and counts as covering it too.
    return viewPortRect_.size.width >= screenSize_.width - kRounding &&
           viewPortRect_.size.height >= screenSize_.height - kRounding;
}

KTSize KTEGLViewProtocol::getFrameFillingSize() const
{
    const KTSize& design = designResolutionSize_;
    if (coversFrame() || design.width <= 0.0f || design.height <= 0.0f || screenSize_.width <= 0.0f ||
        screenSize_.height <= 0.0f) {
        return design;
    }
    // The kept side sets the scale; the other side grows to the frame's.
    if (screenSize_.width / screenSize_.height < design.width / design.height) {
        // A 480 × 320 area in a 720 × 1280 frame keeps its width and becomes 480 × 854 (853.3
        // rounded up).
        return KTSize(design.width, std::ceil(screenSize_.height * design.width / screenSize_.width));
    }
    // The same area in a 1280 × 720 frame keeps its height and becomes 569 × 320 (568.9 rounded
    // up).
    return KTSize(std::ceil(screenSize_.width * design.height / screenSize_.height), design.height);
}

bool KTEGLViewProtocol::setFillsFrame(bool fills)
{
    // False tells the caller that nothing was switched and so nothing needs undoing.
    if (fills == fillsFrame_ || designResolutionSize_.width <= 0.0f || designResolutionSize_.height <= 0.0f) {
        return false;
    }
    if (fills) {
        if (coversFrame()) {
            return false;
        }
        // Saved before anything changes, so that leaving can restore the fitting exactly. A single
        // scale is enough for a show-all fit, where both axes share it.
        keptDesign_ = designResolutionSize_;
        keptFrame_ = screenSize_;
        keptViewPort_ = viewPortRect_;
        keptScale_ = scaleX_;
        keptPolicy_ = resolutionPolicy_;
        fillsFrame_ = true;
        // Must run while viewPortRect_ is still the banded one: once the viewport covers the
        // frame, getFrameFillingSize returns the design area unchanged.
        designResolutionSize_ = getFrameFillingSize();
        // The exact comparison works because the kept side is returned untouched. That side also
        // gives the scale, as the other was rounded up: 480 × 854 in 720 × 1280 uses 720 / 480 =
        // 1.5.
        const bool tall = designResolutionSize_.width == keptDesign_.width;
        scaleX_ = scaleY_ = tall ? screenSize_.width / designResolutionSize_.width
                                 : screenSize_.height / designResolutionSize_.height;
        viewPortRect_.setRect(0.0f, 0.0f, screenSize_.width, screenSize_.height);
        resolutionPolicy_ = tall ? kResolutionFixedWidth : kResolutionFixedHeight;
    } else {
        fillsFrame_ = false;
        designResolutionSize_ = keptDesign_;
        resolutionPolicy_ = keptPolicy_;
        // The saved viewport and scale only hold for the frame they were computed in; after a
        // resize the kept area is fitted anew.
        if (screenSize_.width == keptFrame_.width && screenSize_.height == keptFrame_.height) {
            viewPortRect_ = keptViewPort_;
            scaleX_ = scaleY_ = keptScale_;
        } else {
            fitShowingAll();
        }
    }
    takeDesign();
    return true;
}

void KTEGLViewProtocol::refitFrame(float width, float height)
{
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    // Stored first, so that setFillsFrame(false) sees a frame different from the kept one and
    // refits instead of restoring old numbers. If the kept area then covers the new frame,
    // setFillsFrame(true) declines and the area stays unfilled.
    screenSize_ = KTSize(width, height);
    if (fillsFrame_) {
        // Back to the kept area fitted into the new frame, then filled again from it: the same
        // area a scene made in this frame would have.
        setFillsFrame(false);
        setFillsFrame(true);
    } else {
        fitShowingAll();
    }
    // A scene that fills the window and stood in an area that covered the old frame exactly
    // fills the new one now, not a frame later.
    if (KTDirector::isSchedulerAvailable() && KTDirector::sharedDirector()->getOpenGLView() == this) {
        KTDirector::sharedDirector()->followShownScene();
    }
}

KTFrameFillingDesign::KTFrameFillingDesign()
{
    if (KTDirector::isSchedulerAvailable()) {
        if (KTEGLViewProtocol* view = KTDirector::sharedDirector()->getOpenGLView()) {
            // False when the area already fills the frame, for example inside another such object;
            // the destructor then leaves the area to whoever switched it.
            switched_ = view->setFillsFrame(true);
        }
    }
}

KTFrameFillingDesign::~KTFrameFillingDesign()
{
    if (switched_ && KTDirector::isSchedulerAvailable()) {
        if (KTEGLViewProtocol* view = KTDirector::sharedDirector()->getOpenGLView()) {
            view->setFillsFrame(false);
        }
    }
}

const KTSize& KTEGLViewProtocol::getDesignResolutionSize() const
{
    return designResolutionSize_;
}

void KTEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate)
{
    // Held as a plain pointer. With null, touches still take and free their slots but are not
    // reported.
    touchDelegate_ = delegate;
}

void KTEGLViewProtocol::setMouseDelegate(KTMouseDelegate* delegate)
{
    mouseDelegate_ = delegate;
}

// Inverse of the viewport fitting. With origin y 40 and scale 2, pixel row 100 becomes 30, while
// row 10, inside the band, becomes -15, so results may lie outside the design area.
KTPoint KTEGLViewProtocol::toDesign(float x, float y) const
{
    return KTPoint((x - viewPortRect_.origin.x) / scaleX_, (y - viewPortRect_.origin.y) / scaleY_);
}

void KTEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    // Draws still queued belong to the previous clip and must reach GL before the box changes.
    KTPendingDraws::flush();
    KTDirector* director = KTDirector::sharedDirector();
    KTScreenDamage& damage = director->getScreenDamage();
    const float factor = director->getContentScaleFactor();
    const float scaleX = scaleX_ / factor;
    const float scaleY = scaleY_ / factor;
    const auto left = static_cast<GLint>(x * scaleX + viewPortRect_.origin.x);
    const auto bottom = static_cast<GLint>(y * scaleY + viewPortRect_.origin.y);
    KTScreenDamage::Box box{left, bottom, left + static_cast<GLsizei>(w * scaleX),
                            bottom + static_cast<GLsizei>(h * scaleY)};
    // A clip that moves shows or hides what lies under its edges: its box is part of the picture.
    if (damage.isNoting()) {
        damage.noteBox(0x73636973736f72ull, box);
    }
    // Passed before the cut below: the record gets the whole clip, GL only the part inside the
    // frame's box.
    damage.setClip(&box);
    if (const KTScreenDamage::Box* frame = damage.getFrameBox()) {
        box = KTScreenDamage::Box{std::max(box.x0, frame->x0), std::max(box.y0, frame->y0),
                                  std::min(box.x1, frame->x1), std::min(box.y1, frame->y1)};
    }
    // Boxes that do not overlap would give a negative size, which GL rejects, leaving the old
    // scissor in place; zero clips everything away.
    glScissor(box.x0, box.y0, std::max(box.x1 - box.x0, 0), std::max(box.y1 - box.y0, 0));
}

void KTEGLViewProtocol::endScissor()
{
    KTPendingDraws::flush();
    KTScreenDamage& damage = KTDirector::sharedDirector()->getScreenDamage();
    damage.setClip(nullptr);
    // In a partial frame the test has to stay on, or later draws would spill outside the part
    // being redrawn.
    if (const KTScreenDamage::Box* frame = damage.getFrameBox()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(frame->x0, frame->y0, frame->x1 - frame->x0, frame->y1 - frame->y0);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void KTEGLViewProtocol::handleTouchesBegin(int count, unsigned long* ids, float* xs, float* ys)
{
    // On the heap: a handler may keep the set.
    KTSet* set = new KTSet();
    for (int i = 0; i < count; ++i) {
        // A repeated begin for a followed identity is ignored and its touch keeps its slot.
        if (slotOf(ids[i])) {
            continue;
        }
        int index = getUnUsedIndex();
        // Nothing is entered in the dictionary, so later moves and the end of this touch find no
        // slot and are skipped.
        if (index < 0) {
            continue;
        }
        KTTouch* touch = new KTTouch();
        // The slot takes over the reference from new; getSetOfTouchesEndOrCancel releases it.
        s_pTouches[index] = touch;
        const KTPoint point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(index, point.x, point.y);
        KTInteger* slot = new KTInteger(index);
        touchesIntegerDict().setObject(slot, static_cast<intptr_t>(ids[i]));
        slot->release();
        set->addObject(touch);
    }
    if (set->count() > 0 && touchDelegate_) {
        touchDelegate_->touchesBegan(set, nullptr);
    }
    set->release();
}

void KTEGLViewProtocol::handleTouchesMove(int count, unsigned long* ids, float* xs, float* ys)
{
    KTSet* set = new KTSet();
    for (int i = 0; i < count; ++i) {
        KTInteger* slot = slotOf(ids[i]);
        if (!slot) {
            continue;
        }
        KTTouch* touch = s_pTouches[slot->getValue()];
        // One missing touch ends the whole call: nothing is reported, not even touches already
        // moved in this loop.
        if (!touch) {
            set->release();
            return;
        }
        const KTPoint point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(slot->getValue(), point.x, point.y);
        set->addObject(touch);
    }
    if (set->count() > 0 && touchDelegate_) {
        touchDelegate_->touchesMoved(set, nullptr);
    }
    set->release();
}

void KTEGLViewProtocol::getSetOfTouchesEndOrCancel(KTSet& set, int count, unsigned long* ids, float* xs, float* ys)
{
    for (int i = 0; i < count; ++i) {
        KTInteger* slot = slotOf(ids[i]);
        if (!slot) {
            continue;
        }
        // Copied out because removing the dictionary entry below may destroy the boxed index.
        const int index = slot->getValue();
        KTTouch* touch = s_pTouches[index];
        if (touch) {
            const KTPoint point = toDesign(xs[i], ys[i]);
            touch->setTouchInfo(index, point.x, point.y);
            // Added before the slot's reference is released, so that the set keeps the touch alive
            // until the delegate has seen it.
            set.addObject(touch);
            touch->release();
            s_pTouches[index] = nullptr;
        }
        // The slot and the identity are freed even when the touch went missing, so that no slot
        // stays taken for good.
        removeUsedIndexBit(index);
        touchesIntegerDict().removeObjectForKey(static_cast<intptr_t>(ids[i]));
    }
}

void KTEGLViewProtocol::handleTouchesEnd(int count, unsigned long* ids, float* xs, float* ys)
{
    KTSet* set = new KTSet();
    getSetOfTouchesEndOrCancel(*set, count, ids, xs, ys);
    // Unlike begin and move, this calls the delegate even with an empty set, and so does cancel.
    // The slots are already free by then.
    if (touchDelegate_) {
        touchDelegate_->touchesEnded(set, nullptr);
    }
    set->release();
}

void KTEGLViewProtocol::handleTouchesCancel(int count, unsigned long* ids, float* xs, float* ys)
{
    KTSet* set = new KTSet();
    getSetOfTouchesEndOrCancel(*set, count, ids, xs, ys);
    if (touchDelegate_) {
        touchDelegate_->touchesCancelled(set, nullptr);
    }
    set->release();
}

void KTEGLViewProtocol::handleMousePressed(int button, float x, float y)
{
    if (mouseDelegate_) {
        const KTPoint point = toDesign(x, y);
        mouseDelegate_->ktMouseButtonPressed(button, point.x, point.y);
    }
}

void KTEGLViewProtocol::handleMouseReleased(int button, float x, float y)
{
    if (mouseDelegate_) {
        const KTPoint point = toDesign(x, y);
        mouseDelegate_->ktMouseButtonReleased(button, point.x, point.y);
    }
}

void KTEGLViewProtocol::handleMouseWheel(int delta)
{
    if (mouseDelegate_) {
        mouseDelegate_->ktMouseWheelMoved(delta);
    }
}

void KTEGLViewProtocol::handleMouseMoved(float x, float y)
{
    if (mouseDelegate_) {
        const KTPoint point = toDesign(x, y);
        mouseDelegate_->ktMouseMoved(point.x, point.y);
    }
}

void KTEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    KTPendingDraws::flush();
    // Fractions are cut off by the casts. The content scale factor plays no part here, unlike in
    // setScissorInPoints.
    glViewport(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
               static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
               static_cast<GLsizei>(h * scaleY_));
}

bool KTEGLViewProtocol::isScissorEnabled()
{
    // Asks GL itself, so the box of a partial frame counts as enabled even when no clip was set by
    // a caller.
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

KTRect KTEGLViewProtocol::getScissorRect()
{
    // Read back from GL, so it is the box after the cut to the frame's box and after rounding to
    // pixels, which can differ from the rectangle that was asked for.
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return KTRect((box[0] - viewPortRect_.origin.x) / scaleX_, (box[1] - viewPortRect_.origin.y) / scaleY_,
                  box[2] / scaleX_, box[3] / scaleY_);
}

void KTEGLViewProtocol::setViewName(const char* viewName)
{
    if (viewName == nullptr || viewName[0] == '\0') {
        return;
    }
    strncpy(viewName_, viewName, kViewNameLength - 1);
    // strncpy writes no terminator when the name has 49 or more characters.
    viewName_[kViewNameLength - 1] = '\0';
}

}  // namespace kite
