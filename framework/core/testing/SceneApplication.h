#pragma once

#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTEGLView.h"

namespace qvtest {

// An application that runs the director over an empty scene, as the game does, and ignores the
// rest of its life: for tests that show platform screens in a real window.
class SceneApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override
    {
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        director->setOpenGLView(kite::KTEGLView::sharedOpenGLView());
        director->runWithScene(kite::KTScene::create());
        director->drawScene();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationWillTerminate() override {}
};

// The factory AppController::didFinishLaunching takes.
inline kite::KTApplication* createSceneApplication(int*, int*)
{
    return new SceneApplication();
}

}  // namespace qvtest
