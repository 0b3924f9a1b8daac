#include "engine/platform/KTDevice.h"

#include "engine/platform/KTSDLView.h"

#include <SDL.h>

namespace kite {

namespace {

// The phone density: this platform answers every device question with the phone branch.
constexpr int kPhoneBaseDPI = 163;

}  // namespace

int KTDevice::getDPI()
{
    static int dpi = -1;
    if (dpi < 0) {
        KTSDLView* view = KTSDLView::sharedEGLView();
        float scale = view != nullptr ? view->contentScaleFactor() : 1.0f;
        dpi = static_cast<int>(scale * kPhoneBaseDPI);
    }
    return dpi;
}

void KTDevice::setKeepScreenOn(bool keepOn)
{
    if (keepOn) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace kite
