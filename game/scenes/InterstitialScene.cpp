#include "game/scenes/InterstitialScene.h"

#include <utility>

namespace ashvale {

namespace {

std::function<void()>& bannerShower()
{
    static std::function<void()> showBanner;
    return showBanner;
}

} // namespace

InterstitialScene* InterstitialScene::create()
{
    InterstitialScene* scene = new InterstitialScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void InterstitialScene::onEnterTransitionDidFinish()
{
    KTScene::onEnterTransitionDidFinish();
}

void InterstitialScene::onExit()
{
    KTScene::onExit();
    if (bannerShower()) {
        bannerShower()();
    }
}

void InterstitialScene::setShowBanner(std::function<void()> showBanner)
{
    bannerShower() = std::move(showBanner);
}

} // namespace ashvale
