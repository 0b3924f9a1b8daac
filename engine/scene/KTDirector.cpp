/*
 * Runs the frame loop: each turn steps the scheduler, switches scenes if one is due, draws and
 * then empties the autorelease pool. Scene calls such as pushScene() and replaceScene() change the
 * stack and note the next scene; the switch itself happens in setNextScene() during the following
 * frame, so a scene is not swapped out in the middle of its own update. With drawing of changes
 * enabled, a frame is first walked to list what differs and then drawn in the changed boxes. end()
 * likewise sets a flag, and the next turn tears everything down and releases the director.
 */
#include "engine/base/KTDirector.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/actions/KTActionManager.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/platform/KTAccelerometer.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/base/KTNotificationCenter.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/kmVec3.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/platform/KTFrameworkHooks.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/platform/KTViewBands.h"
#include "engine/render/CustomFontTextHelper.h"
#include "engine/render/KTDrawingPrimitives.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTLetterbox.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/ktFPSImages.h"
#include "engine/render/ktGLTransforms.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelBMFont.h"

namespace kite {

unsigned long g_uNumberOfDraws = 0;

namespace {

KTDirector* s_sharedDirector = nullptr;

// Seconds per frame while paused, which makes four frames a second.
constexpr double kPausedAnimationInterval = 0.25;
constexpr float kZEyeDivisor = 1.1566f;

// Retains the new value, releases the old one and stores it.
template <typename T>
void exchangeRetained(T*& field, T* value)
{
    // Retaining comes first so that storing the object already held is harmless: its count goes
    // from 1 to 2 and back to 1, and never touches 0.
    if (value) {
        value->retain();
    }
    if (field) {
        field->release();
    }
    field = value;
}

// A null or unknown name gives the fallback, so a misspelt setting keeps the projection already in
// place.
ktDirectorProjection projectionFromName(const char* name, ktDirectorProjection fallback)
{
    const std::string text = name ? name : "";
    if (text == "3d") {
        return kKTDirectorProjection3D;
    }
    if (text == "2d") {
        return kKTDirectorProjection2D;
    }
    if (text == "custom") {
        return kKTDirectorProjectionCustom;
    }
    return fallback;
}

// Null counts as no transition, which lets callers pass the running or next scene unchecked.
bool isTransition(KTScene* scene)
{
    return scene && scene->isTransitionScene();
}

} // namespace

KTDirector* KTDirector::sharedDirector()
{
    if (!s_sharedDirector) {
        // The pointer is stored before init() runs, so code that asks for the director during
        // init() gets this one and does not start a second.
        s_sharedDirector = new KTDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

// Unlike sharedDirector(), this creates nothing and gives null when there is no director, which
// suits code that may run during shutdown.
KTDirector* KTDirector::existingDirector()
{
    return s_sharedDirector;
}

bool KTDirector::isSchedulerAvailable()
{
    return s_sharedDirector && s_sharedDirector->getScheduler();
}

KTDirector::KTDirector()
    : scheduler(nullptr), actionManager(nullptr), touchDispatcher(nullptr), keypadDispatcher(nullptr),
      mouseDispatcher(nullptr), accelerometer(nullptr), deltaTime(0.0f), purgeDirectorInNextLoop(false),
      openGLView(nullptr), animationInterval(1.0 / 60), oldAnimationInterval(1.0 / 60), displayStats(false),
      paused(false), totalFrames(0), secondsPerFrame(0.0f), accumDt(0.0f), frameRate(0.0f), frames(0),
      fpsLabel(nullptr), spfLabel(nullptr), drawsLabel(nullptr),
      runningScene(nullptr), nextScene(nullptr), sendCleanupToScene(false), scenesStack(nullptr),
      lastUpdate(nullptr), nextDeltaTimeZero(false), projection(kKTDirectorProjectionDefault), winSizeInPoints(),
      contentScaleFactor(1.0f), notificationNode(nullptr), projectionDelegate(nullptr), waitingTransition(nullptr),
      waitingTransitionIsPush(false)
{
}

KTDirector::~KTDirector()
{
    // Labels, scenes and nodes go first, while the scheduler, the action manager and the
    // dispatchers they may still call exist.
    releaseStatsLabels();
    if (runningScene) {
        runningScene->release();
    }
    if (notificationNode) {
        notificationNode->release();
    }
    if (overlayNode) {
        overlayNode->release();
    }
    if (waitingTransition) {
        waitingTransition->release();
    }
    if (scenesStack) {
        scenesStack->release();
    }
    // Objects the pool lets go of may still unschedule themselves or stop their actions.
    KTPoolManager::sharedPoolManager()->pop();
    if (scheduler) {
        scheduler->release();
    }
    if (actionManager) {
        actionManager->release();
    }
    if (touchDispatcher) {
        touchDispatcher->release();
    }
    if (keypadDispatcher) {
        keypadDispatcher->release();
    }
    if (mouseDispatcher) {
        mouseDispatcher->release();
    }
    // The accelerometer is owned outright and deleted, not counted like the dispatchers above.
    delete accelerometer;
    KTPoolManager::purgePoolManager();
    delete lastUpdate;
    // The frame driver must not call a director that is gone.
    KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller();
    if (caller->getMainLoopDelegate() == this) {
        caller->setMainLoopDelegate(nullptr);
    }
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

bool KTDirector::init()
{
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    const double fps = configuration->getNumber("kite.fps", 60.0);
    animationInterval = oldAnimationInterval = 1.0 / fps;
    displayStats = configuration->getBool("kite.display_fps", false);
    nextDeltaTimeZero = false;
    projection = projectionFromName(configuration->getCString("kite.gl.projection", "3d"), projection);
    // A format name other than these three leaves the texture class's own default as it is.
    const std::string pngFormat = configuration->getCString("kite.texture.pixel_format_for_png", "rgba8888");
    if (pngFormat == "rgba8888") {
        KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA8888);
    } else if (pngFormat == "rgba4444") {
        KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA4444);
    } else if (pngFormat == "rgba5551") {
        KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGB5A1);
    }
    KTTexture2D::PVRImagesHavePremultipliedAlpha(
        configuration->getBool("kite.texture.pvrv2_has_alpha_premultiplied", false));

    notificationNode = nullptr;
    runningScene = nullptr;
    nextScene = nullptr;
    scenesStack = new KTArray(1);
    projectionDelegate = nullptr;
    totalFrames = 0;
    secondsPerFrame = 0.0f;
    lastUpdate = new kt_timeval{0, 0};
    paused = false;
    purgeDirectorInNextLoop = false;
    winSizeInPoints = KTSizeZero;
    openGLView = nullptr;
    contentScaleFactor = 1.0f;

    scheduler = new KTScheduler();
    actionManager = new KTActionManager();
    // Actions step before every other per-frame update.
    scheduler->scheduleUpdateForTarget(actionManager, kKTPrioritySystem, false);

    touchDispatcher = new KTTouchDispatcher();
    touchDispatcher->init();
    keypadDispatcher = new KTKeypadDispatcher();
    mouseDispatcher = new KTMouseDispatcher();
    mouseDispatcher->init();
    accelerometer = new KTAccelerometer();

    KTPoolManager::sharedPoolManager()->push();
    return true;
}

int64_t KTDirector::getClassTypeInfo()
{
    static const int64_t id = getHashCodeByString(typeid(KTDirector).name());
    return id;
}

void KTDirector::setScheduler(KTScheduler* value)
{
    // The guard is a shortcut; exchangeRetained() would cope with the same object too.
    if (scheduler != value) {
        exchangeRetained(scheduler, value);
    }
}

void KTDirector::setActionManager(KTActionManager* value)
{
    if (actionManager != value) {
        exchangeRetained(actionManager, value);
    }
}

void KTDirector::setTouchDispatcher(KTTouchDispatcher* value)
{
    if (touchDispatcher != value) {
        exchangeRetained(touchDispatcher, value);
    }
}

void KTDirector::setKeypadDispatcher(KTKeypadDispatcher* value)
{
    exchangeRetained(keypadDispatcher, value);
}

void KTDirector::setMouseDispatcher(KTMouseDispatcher* value)
{
    exchangeRetained(mouseDispatcher, value);
}

void KTDirector::setAccelerometer(KTAccelerometer* value)
{
    // The director takes ownership of the new object. The comparison is needed here, for setting
    // the same one again would delete it and keep a dead pointer.
    if (accelerometer != value) {
        delete accelerometer;
        accelerometer = value;
    }
}

void KTDirector::setNotificationNode(KTNode* node)
{
    exchangeRetained(notificationNode, node);
}

// The overlay has no parent scene to pass events on, so the director itself calls its enter, exit
// and cleanup. The old node gets its exit while it is still retained, and null simply removes it.
void KTDirector::setOverlayNode(KTNode* node)
{
    if (node == overlayNode) {
        return;
    }
    if (overlayNode) {
        overlayNode->onExit();
        overlayNode->cleanup();
    }
    exchangeRetained(overlayNode, node);
    if (overlayNode) {
        overlayNode->onEnter();
    }
}

void KTDirector::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != contentScaleFactor) {
        contentScaleFactor = scaleFactor;
    }
}

void KTDirector::setDisplayStats(bool on)
{
    displayStats = on;
    // Labels that exist are kept when the display is switched off, so switching it on again costs
    // nothing.
    if (on && (fpsLabel == nullptr || spfLabel == nullptr)) {
        createStatsLabel();
    }
}

void KTDirector::getFPSImageData(const unsigned char** data, unsigned int* length)
{
    *data = kt_fps_images_png().data();
    *length = kt_fps_images_len();
}

void KTDirector::releaseStatsLabels()
{
    for (KTLabelAtlas** label : {&fpsLabel, &spfLabel, &drawsLabel}) {
        if (*label) {
            (*label)->release();
            *label = nullptr;
        }
    }
}

void KTDirector::createStatsLabel()
{
    // Called with labels already present, this rebuilds them. The old texture must leave the cache
    // first, or its key would bring the same one back.
    if (fpsLabel && spfLabel) {
        releaseStatsLabels();
        KTTextureCache::sharedTextureCache()->removeTextureForKey("kt_fps_images");
        KTFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // The default format is shared by the textures made after this, so it is put back on the
    // failure path as well as at the end.
    const KTTexture2DPixelFormat previousFormat = KTTexture2D::defaultAlphaPixelFormat();
    KTTexture2D::setDefaultAlphaPixelFormat(kKTTexture2DPixelFormat_RGBA4444);
    const unsigned char* data = nullptr;
    unsigned int length = 0;
    getFPSImageData(&data, &length);
    KTImage* image = new KTImage();
    KTTexture2D* texture = nullptr;
    if (image->initWithImageData(const_cast<unsigned char*>(data), static_cast<int>(length))) {
        texture = KTTextureCache::sharedTextureCache()->addUIImage(image, "kt_fps_images");
    }
    image->release();
    if (texture == nullptr) {
        KTTexture2D::setDefaultAlphaPixelFormat(previousFormat);
        KTLog("Error: %s", "kite: the statistics glyph image could not be made");
        return;
    }
    // The labels are laid out for a design height of 320. A height of 640 gives factor 2, and the
    // three rows then start at 0, 34 and 68 above the visible origin.
    const float factor = openGLView ? openGLView->getDesignResolutionSize().height / 320.0f : 1.0f;
    const KTPoint origin = getVisibleOrigin();
    const char* texts[3] = {"00.0", "0.000", "000"};
    KTLabelAtlas** labels[3] = {&fpsLabel, &spfLabel, &drawsLabel};
    for (int i = 0; i < 3; ++i) {
        KTLabelAtlas* label = new KTLabelAtlas();
        label->setIgnoreContentScaleFactor(true);
        // Each glyph cell is 12 by 32, and the dot is the first character in the image.
        label->initWithString(texts[i], texture, 12, 32, '.');
        label->setScale(factor);
        label->setPosition(origin + KTPoint(0.0f, 17.0f * factor * static_cast<float>(i)));
        *labels[i] = label;
    }
    KTTexture2D::setDefaultAlphaPixelFormat(previousFormat);
}

// Measures the time since lastUpdate and then moves lastUpdate on, so it may run once per frame.
// From 10 s 900000 us to 11 s 100000 us it gets 1 - 0.8 = 0.2.
void KTDirector::calculateDeltaTime()
{
    kt_timeval now;
    KTTime::gettimeofdayKite(&now, nullptr);
    if (nextDeltaTimeZero) {
        deltaTime = 0.0f;
        nextDeltaTimeZero = false;
    } else {
        deltaTime = static_cast<float>(now.tv_sec - lastUpdate->tv_sec) +
                    static_cast<float>(now.tv_usec - lastUpdate->tv_usec) / 1000000.0f;
        // The wall clock can be set back, and a negative step would run actions and timers
        // backwards.
        if (deltaTime < 0.0f) {
            deltaTime = 0.0f;
        }
    }
    *lastUpdate = now;
}

// Walks the whole picture from back to front: scene, notification node, overlay, statistics.
// drawChanges() may call it twice in one frame, to list and then to draw, so a visit has to give
// the same result both times.
void KTDirector::visitFrame()
{
    kmGLPushMatrix();
    if (runningScene) {
        runningScene->visit();
        // A scene's shade ends with it, whatever it drew.
        KTSpriteRun::clearShade();
    }
    if (notificationNode) {
        notificationNode->visit();
    }
    if (overlayNode) {
        overlayNode->visit();
    }
    if (displayStats) {
        showStats();
    }
    // Sprites still gathered must go out before the matrix is popped and before the caller
    // presents the frame.
    KTSpriteRun::flush();
    kmGLPopMatrix();
}

void KTDirector::setDrawsChangesOnly(bool value)
{
    // Whatever was known of the screen came from the other way of drawing, so the next listing
    // starts from nothing.
    changesOnly = value;
    screenDamage.invalidate();
}

void KTDirector::invalidateScreen()
{
    screenDamage.invalidate();
}

namespace {

// Frames that changed all over in a row, after which the director stops listing them...
constexpr unsigned int kWholeFramesBeforeUnlisted = 3;
// ...but for the last two of every this many, which find out when the motion has settled.
constexpr unsigned int kUnlistedProbeInterval = 8;

} // namespace

// Draws a frame with as little as possible sent to GL. A first walk lists the draws, endListing()
// turns the differences into boxes, and a second walk draws inside them. The counters wholeFrames
// and unlistedFrames decide when the first walk is not worth its cost.
void KTDirector::drawChanges()
{
    // While everything moves (a scrolled map, a transition) a listing only finds the whole screen
    // changed again: such frames are drawn whole without one, the walk of the scene saved. A
    // resting scene's frames are always listed: a short change all over (a flash) would otherwise
    // have the still frames after it drawn whole, and at a rest's rate the walk costs little.
    if (wholeFrames >= kWholeFramesBeforeUnlisted && !KTDirectorCaller::sharedDirectorCaller()->isResting() &&
        unlistedFrames % kUnlistedProbeInterval < kUnlistedProbeInterval - 2) {
        ++unlistedFrames;
        // This frame is not recorded, so the last listing no longer matches the screen. That is
        // why the probe takes two frames: the first records a screen to compare with, and the
        // second can tell whether the motion has stopped.
        screenDamage.invalidate();
        const KTSize surface = openGLView->getFrameSize();
        drawnPixels += static_cast<unsigned long long>(surface.width) * static_cast<unsigned long long>(surface.height);
        clearFrame();
        visitFrame();
        openGLView->swapBuffers();
        return;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    ktGLGetViewport(viewport);
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ktGLGetClearColor(clearColour);
    const KTSize surface = openGLView->getFrameSize();
    screenDamage.beginListing(viewport, static_cast<int>(surface.width), static_cast<int>(surface.height),
                              clearColour);
    // This walk records the draws for comparison; the drawing follows below if anything changed.
    visitFrame();
    std::vector<KTScreenDamage::Box> boxes;
    // Read before endListing() and kept, because the counters below may learn only from a frame
    // that had an earlier one to compare with.
    const bool compared = screenDamage.knowsScreen();
    if (!screenDamage.endListing(openGLView->keepsBackBuffer(), boxes)) {
        // The screen shows this frame already: nothing is drawn and nothing is sent.
        ++unchangedFrames;
        wholeFrames = 0;
        unlistedFrames = 0;
        return;
    }
    // Whole means a single box that reaches past or up to all four edges of the surface. Several
    // boxes that together cover it still count as a partial frame.
    const bool whole = boxes.size() == 1 && boxes.front().x0 <= 0 && boxes.front().y0 <= 0 &&
                       boxes.front().x1 >= static_cast<int>(surface.width) &&
                       boxes.front().y1 >= static_cast<int>(surface.height);
    // A frame of unknown screen is drawn whole whatever changed: it says nothing of the motion.
    if (compared) {
        wholeFrames = whole ? wholeFrames + 1 : 0;
        // One partial frame ends the unlisted spell, and three whole ones in a row are needed to
        // start another.
        if (!whole) {
            unlistedFrames = 0;
        }
    }
    if (wholeFrames >= kWholeFramesBeforeUnlisted) {
        ++unlistedFrames;
    }
    for (const KTScreenDamage::Box& box : boxes) {
        drawnPixels += static_cast<unsigned long long>(box.area());
    }
    // Tells the damage tracking that the same frame is walked a second time; it is taken back
    // before commit().
    screenDamage.setWalkingAgain(true);
    // A box the frame's opaque picture covers whole is not cleared: the picture replaces it all.
    if (whole) {
        if (!screenDamage.isCovered(boxes.front())) {
            clearFrame();
        }
        visitFrame();
    } else {
        // One walk draws every box: each draw is made in the boxes it reaches, under their
        // scissors (see KTScreenDamage::setFrameRects).
        ++partialFrames;
        // glClear obeys the scissor, so each box can be cleared without touching the picture
        // between them.
        glEnable(GL_SCISSOR_TEST);
        for (const KTScreenDamage::Box& box : boxes) {
            if (!screenDamage.isCovered(box)) {
                glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
                clearFrame();
            }
        }
        screenDamage.setFrameRects(&boxes);
        const KTScreenDamage::Box& frame = *screenDamage.getFrameBox();
        glScissor(frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0);
        visitFrame();
        // The rectangles are a local vector, so the pointer must be withdrawn before this method
        // returns.
        screenDamage.setFrameRects(nullptr);
        glDisable(GL_SCISSOR_TEST);
    }
    screenDamage.setWalkingAgain(false);
    screenDamage.commit();
    if (whole) {
        openGLView->swapBuffers();
    } else {
        openGLView->presentChanges(boxes);
    }
}

// The depth buffer is cleared only while the depth test is on; otherwise nothing reads it.
void KTDirector::clearFrame()
{
    glClear(depthTest ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

// One frame, in a fixed order: time, updates, scene switch, drawing, statistics. Updates may ask
// for another scene, and as the switch comes after them, the new scene is already the one drawn in
// this frame.
void KTDirector::drawScene()
{
    calculateDeltaTime();
    // A paused director skips the updates but goes on to switch scenes and draw.
    if (!paused) {
        qvutil_process_framework_updates();
        scheduler->update(deltaTime);
    }

    // Sprites gathered so far are sent before the switch below can release the scene they came
    // from.
    KTSpriteRun::flush();
    if (nextScene) {
        setNextScene();
    }
    followShownScene();
    if (displayStats) {
        updateStats();
    }

    if (changesOnly && openGLView != nullptr) {
        drawChanges();
    } else {
        clearFrame();
        visitFrame();
        if (openGLView) {
            openGLView->swapBuffers();
        }
    }
    // Counts turns of the loop, including those in which drawChanges() found nothing to draw.
    ++totalFrames;

    if (displayStats) {
        kt_timeval now;
        KTTime::gettimeofdayKite(&now, nullptr);
        // lastUpdate was set at the start of this frame, so the result is the time the frame's own
        // work took and not the distance between frames. The difference comes in milliseconds.
        secondsPerFrame = static_cast<float>(KTTime::timersubKite(lastUpdate, &now) / 1000.0);
        // The next frame's statistics count its own draws.
        g_uNumberOfDraws = 0;
    }
}

void KTDirector::updateStats()
{
    ++frames;
    accumDt += deltaTime;
    // The texts change about twice a second, which keeps them readable. With 31 frames in 0.51
    // seconds the rate shown is 31 / 0.51, or 60.8.
    if (fpsLabel && spfLabel && drawsLabel && accumDt > 0.5f) {
        char text[10];
        snprintf(text, sizeof(text), "%.3f", secondsPerFrame);
        spfLabel->setString(text);
        frameRate = static_cast<float>(frames) / accumDt;
        frames = 0;
        accumDt = 0.0f;
        snprintf(text, sizeof(text), "%.1f", frameRate);
        fpsLabel->setString(text);
        snprintf(text, sizeof(text), "%4lu", g_uNumberOfDraws);
        drawsLabel->setString(text);
    }
}

void KTDirector::showStats()
{
    if (fpsLabel && spfLabel && drawsLabel) {
        drawsLabel->visit();
        fpsLabel->visit();
        spfLabel->visit();
    }
}

// Gives the running scene's own rest interval when nothing else is due, and 0 while another scene
// or transition is waiting.
int KTDirector::restInterval()
{
    const bool alone = runningScene != nullptr && nextScene == nullptr && waitingTransition == nullptr;
    return alone ? runningScene->getRestInterval() : 0;
}

// Called each frame after a possible switch, so the view follows the scene that is actually shown,
// which getShownScene() may find inside a transition.
void KTDirector::followShownScene()
{
    if (openGLView != nullptr && runningScene != nullptr) {
        openGLView->setFillsFrame(runningScene->getShownScene()->getFillsWindow());
    }
}

// Carries out the switch that the scene calls prepared. It must be called with nextScene set,
// since that scene is retained without a check.
void KTDirector::setNextScene()
{
    // A new scene's entrance plays at the full rate.
    KTDirectorCaller::sharedDirectorCaller()->noteActivity();
    const bool runningIsTransition = isTransition(runningScene);
    const bool newIsTransition = isTransition(nextScene);

    // A scene that a pop has already taken off the screen is not exited a second time.
    if (!newIsTransition && runningScene) {
        if (runningScene->isRunning()) {
            runningScene->onExitTransitionDidStart();
            runningScene->onExit();
        }
        if (sendCleanupToScene) {
            runningScene->cleanup();
        }
    }

    if (runningScene) {
        runningScene->release();
    }
    // nextScene holds no reference of its own; the scene stack keeps the scene alive until the
    // director retains it here as the running one.
    runningScene = nextScene;
    nextScene->retain();
    nextScene = nullptr;

    // After a transition the new scene gets no enter calls from here, so that it does not enter a
    // second time.
    if (!runningIsTransition && runningScene) {
        runningScene->onEnter();
        runningScene->onEnterTransitionDidFinish();
    }

    // A transition that was put off can start once a plain scene is running. The member is cleared
    // first, and the reference it held passes to the local variable, to be dropped after the stack
    // has taken its own. The push or replace sets nextScene again, so the transition begins in the
    // next frame.
    if (waitingTransition && !isTransition(runningScene)) {
        KTScene* transition = waitingTransition;
        waitingTransition = nullptr;
        if (waitingTransitionIsPush) {
            pushScene(transition);
        } else {
            replaceScene(transition);
        }
        transition->release();
    }
}

// Holds back a transition asked for while another one runs, and returns true if it did. Plain
// scenes are let through. There is one waiting place: a later request takes it from an earlier
// one, which is then released.
bool KTDirector::deferWhileTransitionRuns(KTScene* scene, bool push)
{
    if (!isTransition(scene) || !isTransition(runningScene)) {
        return false;
    }
    exchangeRetained(waitingTransition, scene);
    waitingTransitionIsPush = push;
    return true;
}

void KTDirector::runWithScene(KTScene* scene)
{
    pushScene(scene);
    startAnimation();
}

void KTDirector::pushScene(KTScene* scene)
{
    if (deferWhileTransitionRuns(scene, true)) {
        return;
    }
    // A pushed scene covers the old one, which stays on the stack and may come back, so it must
    // keep its actions and timers.
    sendCleanupToScene = false;
    scenesStack->addObject(scene);
    nextScene = scene;
}

void KTDirector::replaceScene(KTScene* scene)
{
    if (deferWhileTransitionRuns(scene, false)) {
        return;
    }
    const unsigned int count = scenesStack->count();
    if (count == 0) {
        // Nothing to replace: the scene simply becomes the first one.
        pushScene(scene);
        // Set after pushScene(), which clears it.
        sendCleanupToScene = true;
        return;
    }
    sendCleanupToScene = true;
    // The replaced scene loses its place on the stack, but while it runs the director's own
    // reference keeps it alive until setNextScene() has let it exit.
    scenesStack->replaceObjectAtIndex(count - 1, scene);
    nextScene = scene;
}

// Goes back to the scene below the top. Popping the last one ends the program's loop, as nothing
// is left to show.
void KTDirector::popScene()
{
    scenesStack->removeLastObject();
    const unsigned int count = scenesStack->count();
    if (count == 0) {
        end();
        return;
    }
    sendCleanupToScene = true;
    nextScene = static_cast<KTScene*>(scenesStack->objectAtIndex(count - 1));
}

// Takes the top scene off and returns the one below, without making it the next scene: the caller
// has to do that. Null means the stack ran empty and the director is ending.
KTScene* KTDirector::popToNextTopScene()
{
    scenesStack->removeLastObject();
    const unsigned int count = scenesStack->count();
    if (count == 0) {
        end();
        return nullptr;
    }
    return static_cast<KTScene*>(scenesStack->objectAtIndex(count - 1));
}

// Leaves sendCleanupToScene as the last scene call set it, unlike replaceScene(), and does not put
// off a transition.
void KTDirector::replaceTopScene(KTScene* scene)
{
    scenesStack->replaceObjectAtIndex(scenesStack->count() - 1, scene);
    nextScene = scene;
}

void KTDirector::popToRootScene()
{
    popToSceneStackLevel(1);
}

// Pops until level scenes are left: with four scenes and level 2, two go and the second becomes
// the next scene. Level 0 ends the director, and a negative level or one not below the present
// count changes nothing.
void KTDirector::popToSceneStackLevel(int level)
{
    if (level == 0) {
        end();
        return;
    }
    unsigned int count = scenesStack->count();
    if (level < 0 || static_cast<unsigned int>(level) >= count) {
        return;
    }
    while (count > static_cast<unsigned int>(level)) {
        auto* top = static_cast<KTScene*>(scenesStack->lastObject());
        // Of the scenes on the stack, those covered by another have exited already, so they get
        // the cleanup alone.
        if (top->isRunning()) {
            top->onExitTransitionDidStart();
            top->onExit();
        }
        top->cleanup();
        scenesStack->removeLastObject();
        --count;
    }
    nextScene = static_cast<KTScene*>(scenesStack->lastObject());
    // The popped scenes were cleaned up in the loop, so setNextScene() must not do it again.
    sendCleanupToScene = false;
}

// Only raises a flag, so it can be called from inside an update or a touch handler: the current
// frame finishes, and mainLoop() does the teardown on its next turn.
void KTDirector::end()
{
    purgeDirectorInNextLoop = true;
}

void KTDirector::purgeDirector()
{
    purgeDirectorNow();
}

// Tears the engine down in order: callbacks first, then scenes, then the shared caches, then the
// view. The caches hold GL objects, so they are emptied before the view ends.
void KTDirector::purgeDirectorNow()
{
    scheduler->unscheduleAll();
    // An action holds its target and may hold the object it calls back: left running (a scene
    // replaced in the middle of its transition), they would keep each other alive.
    actionManager->removeAllActions();
    setOverlayNode(nullptr);
    touchDispatcher->removeAllDelegates();
    if (runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        runningScene->cleanup();
        runningScene->release();
    }
    runningScene = nullptr;
    nextScene = nullptr;
    if (waitingTransition) {
        waitingTransition->release();
        waitingTransition = nullptr;
    }
    scenesStack->removeAllObjects();
    stopAnimation();
    releaseStatsLabels();

    KTSpriteRun::purge();
    screenDamage.invalidate();
    KTLabelBMFont::purgeCachedData();
    ktDrawFree();
    KTAnimationCache::purgeSharedAnimationCache();
    KTSpriteFrameCache::purgeSharedSpriteFrameCache();
    KTTextureCache::purgeSharedTextureCache();
    KTShaderCache::purgeSharedShaderCache();
    KTFileUtils::purgeFileUtils();
    KTConfiguration::purgeConfiguration();
    KTUserDefault::purgeSharedUserDefault();
    KTNotificationCenter::purgeNotificationCenter();
    // The GL names the cache remembers belong to objects that are gone by now.
    ktGLInvalidateStateCache();

    if (openGLView) {
        openGLView->setScreenDamage(nullptr);
        openGLView->end();
        openGLView = nullptr;
    }
    // Gives up the reference from creation. This may delete the director, so nothing after it may
    // touch a member.
    release();
}

// Frees what can be loaded again, for use while the program goes on running. The sprite frames and
// textures are left alone when there is no view.
void KTDirector::purgeCachedData()
{
    KTLabelBMFont::purgeCachedData();
    CustomFontTextHelper::purgeCachedData();
    if (openGLView) {
        KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        KTTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
    KTFileUtils::sharedFileUtils()->purgeCachedEntries();
}

void KTDirector::setOpenGLView(KTEGLViewProtocol* view)
{
    if (view == openGLView) {
        return;
    }
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    // Asks GL about the device, so the view's context has to be current when the view is handed
    // over.
    configuration->gatherGPUInfo();
    configuration->dumpInfo();

    if (openGLView != nullptr) {
        // The old view may outlive this call and must not keep a pointer to the director's damage
        // record.
        openGLView->setScreenDamage(nullptr);
    }
    openGLView = view;
    screenDamage.invalidate();
    view->setScreenDamage(&screenDamage);
    // The projection set up by setGLDefaultValues() is computed from this size, so it has to be
    // stored first.
    winSizeInPoints = view->getDesignResolutionSize();
    setGLDefaultValues();
    KTViewBands::set(&KTLetterbox::drawSharedBands, &KTLetterbox::purgeSharedLetterbox);

    view->setTouchDelegate(touchDispatcher);
    touchDispatcher->setDispatchEvents(true);
    view->setMouseDelegate(mouseDispatcher);
    mouseDispatcher->setDispatchEvents(true);

    KTDirectorCaller::sharedDirectorCaller()->setMainLoopDelegate(this);
}

void KTDirector::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void KTDirector::setAlphaBlending(bool on)
{
    // GL_ONE for the source fits colours already multiplied by their alpha. With blending off the
    // pair is one and zero, for which ktGLBlendFunc() disables GL_BLEND altogether.
    ktGLBlendFunc(GL_ONE, on ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
}

void KTDirector::setDepthTest(bool on)
{
    // Sprites gathered under the old setting are drawn before it changes. The flag stored next
    // also tells clearFrame() whether to clear the depth buffer.
    KTSpriteRun::flush();
    depthTest = on;
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With less-or-equal, a later draw at the same depth still shows, so flat nodes keep their
        // drawing order.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// The distance at which a 60 degree view just about spans the window height at z = 0. A height of
// 320 gives 320 / 1.1566 = 276.7, and there the view is 2 * 276.7 * tan(30), or about 319.5, high.
float KTDirector::getZEye() const
{
    return winSizeInPoints.height / kZEyeDivisor;
}

// Sets the viewport and rebuilds both matrices from the window size, so it has to run again
// whenever that size changes. The 2D and 3D cases leave the modelview matrix selected for the
// drawing that follows.
void KTDirector::setProjection(ktDirectorProjection value)
{
    const KTSize size = winSizeInPoints;
    setViewport();

    switch (value) {
    case kKTDirectorProjection2D: {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 orthoMatrix;
        kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024, 1024);
        kmGLMultMatrix(&orthoMatrix);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kKTDirectorProjection3D: {
        const float zeye = getZEye();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 perspective;
        // The far plane is twice the eye distance away, which puts the plane z = 0 midway and
        // leaves as much depth behind it as there is in front.
        kmMat4PerspectiveProjection(&perspective, 60, size.width / size.height, 0.1f, zeye * 2);
        kmGLMultMatrix(&perspective);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmVec3 eye;
        kmVec3 center;
        kmVec3 up;
        kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
        kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
        kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        kmMat4 lookAt;
        kmMat4LookAt(&lookAt, &eye, &center, &up);
        // The camera goes into the modelview matrix, so the nodes' own transforms are applied on
        // top of it.
        kmGLMultMatrix(&lookAt);
        break;
    }
    // Both matrices are the delegate's business here; without a delegate they stay as they were.
    case kKTDirectorProjectionCustom:
        if (projectionDelegate) {
            projectionDelegate->updateProjection();
        }
        break;
    default:
        break;
    }
    projection = value;
    ktSetProjectionMatrixDirty();
}

void KTDirector::setViewport()
{
    if (openGLView) {
        openGLView->setViewPortInPoints(0, 0, winSizeInPoints.width, winSizeInPoints.height);
    }
}

void KTDirector::reshapeProjection(const KTSize& newWindowSize)
{
    if (openGLView) {
        winSizeInPoints = KTSize(newWindowSize.width * contentScaleFactor, newWindowSize.height * contentScaleFactor);
        setProjection(projection);
    }
}

KTSize KTDirector::getWinSizeInPixels() const
{
    return KTSize(winSizeInPoints.width * contentScaleFactor, winSizeInPoints.height * contentScaleFactor);
}

KTSize KTDirector::getVisibleSize() const
{
    return openGLView ? openGLView->getVisibleSize() : KTSizeZero;
}

KTPoint KTDirector::getVisibleOrigin() const
{
    return openGLView ? openGLView->getVisibleOrigin() : KTPointZero;
}

// Turns a point measured from the top left into scene coordinates on the plane z = 0, by undoing
// the current projection. In a 480 by 320 window the point (240, 0) becomes (0, 1) in clip space,
// the middle of the top edge.
KTPoint KTDirector::convertToGL(const KTPoint& point)
{
    // Without a view the window size stands for the design resolution.
    const KTSize glSize = openGLView ? openGLView->getDesignResolutionSize() : winSizeInPoints;
    // Both sizes are divisors below, so a window without a size gives the point back unchanged.
    if (glSize.width == 0.0f || glSize.height == 0.0f) {
        return point;
    }
    kmMat4 transform;
    GLToClipTransform(&transform);
    kmMat4 transformInv;
    kmMat4Inverse(&transformInv, &transform);

    // Elements 14 and 15 are the clip z and w of the scene's origin, so their quotient is the
    // depth at which z = 0 appears.
    const float zClip = transform.mat[14] / transform.mat[15];
    kmVec3 clipCoord;
    kmVec3Fill(&clipCoord, 2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip);
    kmVec3 glCoord;
    kmVec3TransformCoord(&glCoord, &clipCoord, &transformInv);
    return KTPoint(glCoord.x, glCoord.y);
}

// The reverse of convertToGL(): clip y runs upwards and is negated, so 1 gives -0.5 + 0.5 = 0, the
// top edge.
KTPoint KTDirector::convertToUI(const KTPoint& point)
{
    const KTSize glSize = openGLView ? openGLView->getDesignResolutionSize() : winSizeInPoints;
    kmMat4 transform;
    GLToClipTransform(&transform);
    kmVec3 clipCoord;
    kmVec3 glCoord;
    kmVec3Fill(&glCoord, point.x, point.y, 0.0f);
    kmVec3TransformCoord(&clipCoord, &glCoord, &transform);
    return KTPoint(static_cast<float>(glSize.width * (clipCoord.x * 0.5 + 0.5)),
                   static_cast<float>(glSize.height * (-clipCoord.y * 0.5 + 0.5)));
}

void KTDirector::pause()
{
    if (paused) {
        return;
    }
    // Saved before the slow interval replaces it. The early return above protects this value: a
    // second pause would otherwise save the slow interval as the one to go back to.
    oldAnimationInterval = animationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    paused = true;
}

void KTDirector::resume()
{
    if (!paused) {
        return;
    }
    setAnimationInterval(oldAnimationInterval);
    // Starts the clock anew so that the wait since the last paused frame is not handed to the
    // scheduler as one long step.
    KTTime::gettimeofdayKite(lastUpdate, nullptr);
    paused = false;
    deltaTime = 0.0f;
}

void KTDisplayLinkDirector::mainLoop()
{
    if (purgeDirectorInNextLoop) {
        purgeDirectorInNextLoop = false;
        // The director may be deleted in this call, so the flag is cleared before it and nothing
        // follows it.
        purgeDirectorNow();
    } else if (!invalid) {
        drawScene();
        // Objects autoreleased during the frame are let go here, after the frame has been drawn.
        KTPoolManager::sharedPoolManager()->pop();
    }
}

void KTDisplayLinkDirector::setAnimationInterval(double interval)
{
    animationInterval = interval;
    // A running loop is restarted to pass the new interval on; a stopped one picks it up in its
    // next startAnimation().
    if (!invalid) {
        stopAnimation();
        startAnimation();
    }
}

void KTDisplayLinkDirector::startAnimation()
{
    // Without this the first frame would measure its step from whenever lastUpdate was last set,
    // which after init() is zero.
    KTTime::gettimeofdayKite(lastUpdate, nullptr);
    invalid = false;
    KTDirectorCaller::sharedDirectorCaller()->setMainLoopDelegate(this);
    if (KTApplication* application = KTApplication::sharedApplication()) {
        application->setAnimationInterval(animationInterval);
    } else {
        KTDirectorCaller::sharedDirectorCaller()->setAnimationInterval(animationInterval);
    }
}

void KTDisplayLinkDirector::stopAnimation()
{
    // The frame driver is not told, so it may go on calling mainLoop(), which then skips drawing
    // but still honours a pending end().
    invalid = true;
}

} // namespace kite
