#ifndef KITE_BASE_KTDIRECTOR_H
#define KITE_BASE_KTDIRECTOR_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTMainLoopDelegate.h"
#include "engine/base/KTObject.h"
#include "engine/base/KTTime.h"
#include "engine/base/TypeInfo.h"

namespace kite {

class KTAccelerometer;
class KTActionManager;
class KTArray;
class KTEGLViewProtocol;
class KTKeypadDispatcher;
class KTLabelAtlas;
class KTMouseDispatcher;
class KTNode;
class KTScene;
class KTScheduler;
class KTTouchDispatcher;

// Draw calls made since the statistics last looked; every engine draw adds one.
extern unsigned long g_uNumberOfDraws;

enum ktDirectorProjection {
    // Orthographic: one unit per point, origin bottom left.
    kKTDirectorProjection2D = 0,
    // Perspective with a 60 degree field of view, the z = 0 plane showing the window.
    kKTDirectorProjection3D = 1,
    // Set up by the director's delegate.
    kKTDirectorProjectionCustom = 2,
    kKTDirectorProjectionDefault = kKTDirectorProjection3D,
};

// Sets up a custom projection.
class KTDirectorDelegate {
public:
    virtual ~KTDirectorDelegate() = default;
    virtual void updateProjection() = 0;
};

// The process-wide owner of the running scene and the scene stack, the frame loop and the
// engine's per-process services (scheduler, action manager, input dispatchers, accelerometer).
// A frame measures its time step; unless paused runs the framework's per-frame work and the
// scheduler; clears the screen; switches to a requested scene; draws the running scene and the
// notification node; swaps the buffers; drains the autorelease pool. Scene changes take effect
// at the next frame's drawing, never inside the call that asks for them. Everything below the
// scenes asks the director for its services through this header; the director itself, which
// draws, runs the actions and shows the statistics labels, is defined in engine/scene/KTDirector.cpp.
class KTDirector : public KTObject, public TypeInfo, public KTMainLoopDelegate {
public:
    static KTDirector* sharedDirector();
    static bool isSchedulerAvailable();

    ~KTDirector() override;

    virtual bool init();
    // The same identifier for every director.
    int64_t getClassTypeInfo() override;

    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;

    virtual KTScheduler* getScheduler() { return scheduler; }
    virtual void setScheduler(KTScheduler* scheduler);
    virtual KTActionManager* getActionManager() { return actionManager; }
    virtual void setActionManager(KTActionManager* actionManager);
    virtual KTTouchDispatcher* getTouchDispatcher() { return touchDispatcher; }
    virtual void setTouchDispatcher(KTTouchDispatcher* touchDispatcher);
    virtual KTKeypadDispatcher* getKeypadDispatcher() { return keypadDispatcher; }
    virtual void setKeypadDispatcher(KTKeypadDispatcher* keypadDispatcher);
    virtual KTMouseDispatcher* getMouseDispatcher() { return mouseDispatcher; }
    virtual void setMouseDispatcher(KTMouseDispatcher* mouseDispatcher);
    virtual KTAccelerometer* getAccelerometer() { return accelerometer; }
    virtual void setAccelerometer(KTAccelerometer* accelerometer);
    virtual float getDeltaTime() { return deltaTime; }

    // The purge happens at the next main loop.
    void end();
    void purgeDirector();
    // Lets the caches drop what they can rebuild.
    void purgeCachedData();

    // One frame.
    void drawScene() override;
    // Whether a frame draws only what changed since the frame on the screen (see KTScreenDamage):
    // nothing when nothing changed, the boxes around what changed when the view keeps its back
    // buffer over a swap, everything otherwise. Off by default: tests drawing by hand would
    // otherwise see frames skipped.
    void setDrawsChangesOnly(bool value);
    bool drawsChangesOnly() const { return changesOnly; }
    // The screen holds something the director did not draw: the next frame draws everything.
    void invalidateScreen();
    // Frames that drew nothing because nothing changed, and frames that drew only part of the
    // screen, since the director started.
    unsigned int getUnchangedFrames() const { return unchangedFrames; }
    unsigned int getPartialFrames() const { return partialFrames; }
    // Pixels the frames drawing only what changed have drawn since the director started (whole
    // frames count the surface).
    unsigned long long getDrawnPixels() const { return drawnPixels; }
    // The running scene's resting interval while it runs alone, with no scene or transition on
    // its way; else 0.
    int restInterval() override;

    KTEGLViewProtocol* getOpenGLView() const { return openGLView; }
    // Draws through the view (which outlives the director) and connects the touch and mouse
    // dispatchers to it.
    void setOpenGLView(KTEGLViewProtocol* view);
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setProjection(ktDirectorProjection projection);
    ktDirectorProjection getProjection() const { return projection; }
    float getZEye() const;
    void setViewport();
    void reshapeProjection(const KTSize& newWindowSize);

    float getContentScaleFactor() const { return contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    bool isDisplayStats() const { return displayStats; }
    // Switching on makes the statistics labels when they are missing.
    void setDisplayStats(bool displayStats);
    // The embedded statistics glyph image (PNG) and its length.
    static void getFPSImageData(const unsigned char** data, unsigned int* length);
    double getAnimationInterval() const { return animationInterval; }
    bool isPaused() const { return paused; }
    unsigned int getTotalFrames() const { return totalFrames; }
    float getSecondsPerFrame() const { return secondsPerFrame; }

    KTNode* getNotificationNode() const { return notificationNode; }
    void setNotificationNode(KTNode* node);
    // A node drawn last, after the notification node, and running (touch handlers registered)
    // while set: hosts the platform's sheets over the game.
    KTNode* getOverlayNode() const { return overlayNode; }
    void setOverlayNode(KTNode* node);
    KTDirectorDelegate* getDelegate() const { return projectionDelegate; }
    void setDelegate(KTDirectorDelegate* delegate) { projectionDelegate = delegate; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero = zero; }

    // Window size in points; zero until a GL view gives its design resolution.
    const KTSize& getWinSize() const { return winSizeInPoints; }
    KTSize getWinSizeInPixels() const;
    KTSize getVisibleSize() const;
    KTPoint getVisibleOrigin() const;
    // View coordinates (design units, origin top left) to GL coordinates and back.
    KTPoint convertToGL(const KTPoint& point);
    KTPoint convertToUI(const KTPoint& point);

    KTScene* getRunningScene() const { return runningScene; }
    KTScene* getNextScene() const { return nextScene; }
    bool isSendCleanupToScene() const { return sendCleanupToScene; }
    // Scenes on the stack, bottom first.
    KTArray* getSceneStack() const { return scenesStack; }
    void runWithScene(KTScene* scene);
    void pushScene(KTScene* scene);
    void replaceScene(KTScene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    // Pops the top scene and shows the new top one through a transition of class T, made with
    // T::create(duration, scene); the send-cleanup flag stays as it was.
    template <typename T>
    void popSceneWithTransition(float duration)
    {
        if (KTScene* top = popToNextTopScene()) {
            replaceTopScene(T::create(duration, top));
        }
    }

    virtual void pause();
    virtual void resume();

protected:
    // The view sets the window size when its design resolution changes.
    friend class KTEGLViewProtocol;

    KTDirector();

    void purgeDirectorNow();
    void setNextScene();
    // Gives the view the design area of the scene now shown (see KTScene::setFillsWindow).
    void followShownScene();
    void calculateDeltaTime();
    void showStats();
    // Counts the frame for the statistics and makes their labels' texts.
    void updateStats();
    // Draws the running scene, the notification and overlay nodes and the statistics.
    void visitFrame();
    // A frame of setDrawsChangesOnly.
    void drawChanges();
    void createStatsLabel();
    void releaseStatsLabels();
    // A transition asked for while another one runs waits until that one has handed over.
    bool deferWhileTransitionRuns(KTScene* scene, bool push);
    // Removes the top scene; the new top one, or null after ending the director on an empty stack.
    KTScene* popToNextTopScene();
    // Puts the scene in place of the top entry and makes it the next scene.
    void replaceTopScene(KTScene* scene);

    KTScheduler* scheduler;
    KTActionManager* actionManager;
    KTTouchDispatcher* touchDispatcher;
    KTKeypadDispatcher* keypadDispatcher;
    KTMouseDispatcher* mouseDispatcher;
    KTAccelerometer* accelerometer;
    float deltaTime;
    bool purgeDirectorInNextLoop;
    KTEGLViewProtocol* openGLView;
    double animationInterval;
    double oldAnimationInterval;
    bool displayStats;
    bool paused;
    unsigned int totalFrames;
    float secondsPerFrame;
    float accumDt;
    float frameRate;
    unsigned int frames;
    KTLabelAtlas* fpsLabel;
    KTLabelAtlas* spfLabel;
    KTLabelAtlas* drawsLabel;
    KTScene* runningScene;
    KTScene* nextScene;
    bool sendCleanupToScene;
    KTArray* scenesStack;
    kt_timeval* lastUpdate;
    bool nextDeltaTimeZero;
    ktDirectorProjection projection;
    KTSize winSizeInPoints;
    float contentScaleFactor;
    KTNode* notificationNode;
    KTNode* overlayNode = nullptr;
    KTDirectorDelegate* projectionDelegate;
    KTScene* waitingTransition;
    bool waitingTransitionIsPush;
    bool changesOnly = false;
    unsigned int unchangedFrames = 0;
    unsigned int partialFrames = 0;
    // Listed frames in a row that changed all over, and frames since drawn without a listing.
    unsigned int wholeFrames = 0;
    unsigned int unlistedFrames = 0;
    unsigned long long drawnPixels = 0;
};

// The director driven by the frame driver: stopping the animation skips whole frames.
class KTDisplayLinkDirector : public KTDirector {
public:
    KTDisplayLinkDirector() : invalid(false) {}

    void mainLoop() override;
    void setAnimationInterval(double interval) override;
    void startAnimation() override;
    void stopAnimation() override;

    bool isAnimationStopped() const { return invalid; }

private:
    bool invalid;
};

} // namespace kite

#endif
