#include "engine/platform/KTEGLView.h"

#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTSDLView.h"

namespace kite {

KTEGLView::KTEGLView()
{
    KTSDLView* view = KTSDLView::sharedEGLView();
    float width = view != nullptr ? static_cast<float>(view->getWidth()) : 0.0f;
    float height = view != nullptr ? static_cast<float>(view->getHeight()) : 0.0f;
    screenSize_ = KTSize(width, height);
    designResolutionSize_ = screenSize_;
}

KTEGLView* KTEGLView::sharedOpenGLView()
{
    static KTEGLView instance;
    return &instance;
}

void KTEGLView::end()
{
    KTDirectorCaller::destroy();
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->removeFromSuperview();
    }
}

bool KTEGLView::isOpenGLReady()
{
    return KTSDLView::sharedEGLView() != nullptr;
}

void KTEGLView::swapBuffers()
{
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->swapBuffers();
    }
}

void KTEGLView::setIMEKeyboardState(bool open, int)
{
    KTSDLView* view = KTSDLView::sharedEGLView();
    if (view == nullptr) {
        return;
    }
    if (open) {
        view->becomeFirstResponder();
    } else {
        view->resignFirstResponder();
    }
}

bool KTEGLView::setContentScaleFactor(float contentScaleFactor)
{
    scaleX_ = contentScaleFactor;
    scaleY_ = contentScaleFactor;
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->layoutSubviews();
    }
    return true;
}

}  // namespace kite
