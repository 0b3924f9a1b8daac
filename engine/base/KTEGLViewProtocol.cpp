#include "engine/base/KTEGLViewProtocol.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {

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
}

KTSize KTEGLViewProtocol::getVisibleSize() const
{
    if (resolutionPolicy_ == kResolutionNoBorder) {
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
    if (policy == kResolutionFixedHeight) {
        viewPortWidth = screenSize_.width;
        viewPortHeight = height * scaleY_;
    } else if (policy == kResolutionFixedWidth) {
        viewPortWidth = width * scaleX_;
        viewPortHeight = screenSize_.height;
    }
    viewPortRect_.setRect((screenSize_.width - viewPortWidth) * 0.5f, (screenSize_.height - viewPortHeight) * 0.5f,
                          viewPortWidth, viewPortHeight);
    resolutionPolicy_ = policy;
}

const KTSize& KTEGLViewProtocol::getDesignResolutionSize() const
{
    return designResolutionSize_;
}

void KTEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    glViewport(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
               static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
               static_cast<GLsizei>(h * scaleY_));
}

bool KTEGLViewProtocol::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

KTRect KTEGLViewProtocol::getScissorRect()
{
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
    viewName_[kViewNameLength - 1] = '\0';
}

}  // namespace kite
