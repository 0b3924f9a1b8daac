#ifndef KITE_BENCH_BENCHSTAGE_H
#define KITE_BENCH_BENCHSTAGE_H

// The stage every engine benchmark draws on: the game's own window path (an offscreen SDL GL
// surface of 960x640 pixels with a 960x640 design, so one point is one pixel), the shared
// director on a manual clock of 1/60 s per frame, and a frame that ends with a one-pixel
// read-back so that the driver's work lands inside the measured time.

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTTime.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTSDLView.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>

namespace kite {
namespace bench {

constexpr int kStageWidth = 960;
constexpr int kStageHeight = 640;

class BenchStage {
public:
    // Opens the window on first use; null when there is no GL surface.
    static BenchStage* shared()
    {
        static BenchStage* stage = open();
        return stage;
    }

    // Makes `scene` the running scene and draws one frame, so the old one is gone.
    void show(KTScene* scene)
    {
        KTDirector* director = KTDirector::sharedDirector();
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
        } else {
            director->replaceScene(scene);
        }
        frame();
    }

    // One frame as the frame driver runs it, then a one-pixel read-back.
    void frame()
    {
        seconds() += 1.0 / 60;
        KTDirector::sharedDirector()->mainLoop();
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }

    // Minor page faults of the process so far: memory the C library gave back to the system and
    // took again shows up here, whatever else runs on the machine.
    static long pageFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }

    // Reports the page faults per frame since `since` as the counter "faults".
    static void countFaults(benchmark::State& state, long since)
    {
        state.counters["faults"] =
            benchmark::Counter(static_cast<double>(pageFaults() - since), benchmark::Counter::kAvgIterations);
    }

    // Drains the autorelease pool outside a frame (label creation runs without frames).
    static void drainPool() { KTPoolManager::sharedPoolManager()->pop(); }

private:
    static double& seconds()
    {
        static double value = 1000.0;
        return value;
    }

    static void clock(kt_timeval* now)
    {
        now->tv_sec = static_cast<int64_t>(seconds());
        now->tv_usec = static_cast<int32_t>((seconds() - static_cast<double>(now->tv_sec)) * 1000000.0);
    }

    static BenchStage* open()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // As the game asks of Mesa's software renderer: no rasterizer threads of its own.
        setenv("LP_NUM_THREADS", "0", 0);
        // The window lives until the process ends, as in the game.
        if (KTSDLView::viewWithFrame(kStageWidth, kStageHeight, kKTColorFormatRGBA8, kKTDepthFormat16) == nullptr) {
            return nullptr;
        }
        KTTime::setClock(clock);
        KTEGLView* view = KTEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(static_cast<float>(kStageWidth), static_cast<float>(kStageHeight),
                                      kResolutionExactFit);
        KTDirector* director = KTDirector::sharedDirector();
        director->setOpenGLView(view);
        director->setProjection(kKTDirectorProjection2D);
        director->startAnimation();
        return new BenchStage();
    }
};

// Skips the benchmark when no GL surface can be opened.
inline BenchStage* stageOrSkip(benchmark::State& state)
{
    BenchStage* stage = BenchStage::shared();
    if (stage == nullptr) {
        state.SkipWithError("no offscreen GL surface");
    }
    return stage;
}

} // namespace bench
} // namespace kite

#endif
