/*
 * Drives a match scene by hand: start retains the made scene and calls onEnter, frame steps the
 * shared scheduler once, and stop calls onExit and cleanup before releasing. The constructor
 * pushes an autorelease pool, each frame swaps it for a fresh one and the destructor pops the
 * last, so pushes and pops stay balanced. runUntil repeats frame around a caller's test.
 */
#include "game/match/HeadlessRunner.h"

#include <chrono>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTFrameworkHooks.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

HeadlessRunner::HeadlessRunner(Purpose chosen)
    : purpose(chosen), silencedBefore(SoundSystem::areEffectsSilenced())
{
    SoundSystem::setEffectsSilenced(true);
    kite::KTPoolManager::sharedPoolManager()->push();
}

HeadlessRunner::~HeadlessRunner()
{
    // Must come before the pop, since stop may run a frame, which itself pops and pushes the
    // runner's pool.
    stop();
    kite::KTPoolManager::sharedPoolManager()->pop();
    SoundSystem::setEffectsSilenced(silencedBefore);
}

bool HeadlessRunner::start(const std::function<GameScene*()>& make)
{
    stop();
    GameScene* made = make();
    if (made == nullptr) {
        return false;
    }
    scene = made;
    scene->retain();
    scene->onEnter();
    return true;
}

void HeadlessRunner::stop()
{
    if (scene == nullptr) {
        return;
    }
    scene->onExit();
    scene->cleanup();
    scene->release();
    scene = nullptr;
    frame();
}

double HeadlessRunner::frame()
{
    const auto start = std::chrono::steady_clock::now();
    if (purpose == Purpose::kAutoplay) {
        qvutil_process_framework_updates();
    }
    kite::KTDirector::sharedDirector()->getScheduler()->update(kFrameStep);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    if (purpose == Purpose::kAutoplay) {
        qvutil_run_platform_main_queue();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool HeadlessRunner::runUntil(const std::function<bool()>& done, int limit)
{
    // The test comes before each frame and once more after the last: a limit of 3 gives at most 3
    // frames and 4 tests, a limit of 0 no frame but still one test.
    for (int count = 0; count < limit; ++count) {
        if (done()) {
            return true;
        }
        ActionRecorder* recorder = ActionRecorder::sharedInstance();
        if (recorder->isReplaying() && !recorder->isSkipping()) {
            recorder->skip();
        }
        frame();
    }
    return done();
}

} // namespace ashvale
