/*
 * Supplies the frame-by-frame sheet swapping that the loading screens build on. A derived scene
 * fills the two lists, and its update() calls updateSheetSwap(), which moves state on while the
 * unload and load positions walk forward through the lists. Updates start only once the scene's
 * entry transition is over and stop when it leaves, together with its keypad registration. The
 * label and the second node are held by references that the destructor gives back.
 */
#include "game/scenes/LoadingScene.h"

#include <string>

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/core/LanguageConfig.h"

namespace ashvale {

// Null when init() fails. Otherwise the scene is autoreleased, so the caller has to retain it or
// hand it to the director.
LoadingScene* LoadingScene::create()
{
    LoadingScene* scene = new LoadingScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

LoadingScene::~LoadingScene()
{
    if (label != nullptr) {
        label->release();
    }
    if (secondNode != nullptr) {
        secondNode->release();
    }
}

bool LoadingScene::init()
{
    return KTScene::init();
}

void LoadingScene::update(float dt)
{
    KTScene::update(dt);
}

void LoadingScene::onEnter()
{
    KTScene::onEnter();
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(this);
}

void LoadingScene::onEnterTransitionDidFinish()
{
    KTScene::onEnterTransitionDidFinish();
    // Scheduling waits for the end of the transition, so that no sheet is decoded while the fade
    // is still drawing.
    scheduleUpdate();
}

void LoadingScene::onExit()
{
    KTScene::onExit();
    kite::KTDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    unscheduleUpdate();
}

// True means the step was handled and the caller has nothing more to do this frame. Two sheets to
// unload and three to load take six calls: one for step 3, two for step 4 and three for step 5. An
// empty list still costs its step one call.
bool LoadingScene::updateSheetSwap(int32_t next)
{
    switch (state) {
    case 3:
        state = 4;
        return true;
    case 4:
        if (doTextureUnloading()) {
            state = 5;
        }
        return true;
    case 5:
        if (doTextureLoading()) {
            state = next;
        }
        return true;
    default:
        return false;
    }
}

bool LoadingScene::doTextureLoading()
{
    if (loadPosition >= loadList.size()) {
        return true;
    }
    const std::pair<std::string, kite::KTTexture2DPixelFormat>& entry = loadList[loadPosition];
    const std::string file = entry.first + ".png";
    kite::KTTextureCache* cache = kite::KTTextureCache::sharedTextureCache();
    kite::KTTexture2D* texture = cache->textureForKey(file.c_str());
    if (texture == nullptr) {
        // The default pixel format is a global setting, so it is put back right after the one
        // image that needs another.
        kite::KTTexture2D::setDefaultAlphaPixelFormat(entry.second);
        texture = cache->addImage(file.c_str());
        kite::KTTexture2D::setDefaultAlphaPixelFormat(kite::kKTTexture2DPixelFormat_RGBA8888);
    }
    // A cached texture still has its frames read. A sheet that fails is logged and passed over, as
    // the position advances either way and the loading cannot stall on it.
    if (texture == nullptr || !qvutil::SpriteSheetParser::loadSpriteSheet(entry.first.c_str(), texture, 0)) {
        kite::KTLog("Warning: the sheet %s could not be loaded", entry.first.c_str());
    }
    ++loadPosition;
    return loadPosition >= loadList.size();
}

bool LoadingScene::doTextureUnloading()
{
    if (unloadPosition >= unloadList.size()) {
        return true;
    }
    const std::string file = unloadList[unloadPosition].first + ".png";
    kite::KTTextureCache* cache = kite::KTTextureCache::sharedTextureCache();
    kite::KTTexture2D* texture = cache->textureForKey(file.c_str());
    if (texture != nullptr) {
        // The frames go first because they hold the texture too; only then does a count of 1 mean
        // that the cache is its last holder.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromTexture(texture);
        // A texture a live sprite still draws stays until that sprite lets it go.
        if (texture->retainCount() == 1) {
            cache->removeTexture(texture);
        }
    }
    ++unloadPosition;
    return unloadPosition >= unloadList.size();
}

void LoadingScene::initLoadingUi()
{
    kite::KTLabelTTF* text =
        kite::KTLabelTTF::create(qvutil::Language::getString("T_GAME_LOADING").c_str(),
                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 static_cast<float>(LanguageConfig::getFontSize(10)));
    // Without a label the screen simply has no text.
    if (text == nullptr) {
        return;
    }
    text->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    setLabel(text);
    addChild(text, 0);
}

void LoadingScene::setLabel(kite::KTLabelTTF* value)
{
    // The new label is retained before the old one is released, so setting the same label again
    // cannot destroy it.
    if (value != nullptr) {
        value->retain();
    }
    if (label != nullptr) {
        label->release();
    }
    label = value;
}

void LoadingScene::setSecondNode(kite::KTNode* value)
{
    // Same order as in setLabel(), for the same reason.
    if (value != nullptr) {
        value->retain();
    }
    if (secondNode != nullptr) {
        secondNode->release();
    }
    secondNode = value;
}

} // namespace ashvale
