#include "game/scenes/ShellApplication.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScene.h"
#include "engine/platform/KTEGLView.h"
#include "framework/platform/AppController.h"

namespace ashvale {

bool ShellApplication::applicationDidFinishLaunching()
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    view->setDesignResolutionSize(480.0f, 320.0f, kite::kResolutionFixedHeight);
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(kite::KTScene::create());
    return true;
}

void ShellApplication::applicationDidEnterBackground()
{
    kite::KTDirector::sharedDirector()->stopAnimation();
}

void ShellApplication::applicationWillEnterForeground()
{
    kite::KTDirector::sharedDirector()->startAnimation();
}

}  // namespace ashvale

kite::KTApplication* create_application_instance(int*, int*)
{
    return new ashvale::ShellApplication();
}
