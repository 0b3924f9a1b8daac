/*
 * Times a framework update that delivers a burst of stick movements to three delegates. A gamepad
 * is connected through the connector first; in each iteration a worker thread then moves one axis
 * of it many times, and the update that follows passes the changes on. Only that update is meant
 * to count, so the timer is paused while the worker runs.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "framework/core/Framework.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"

namespace qvutil {
namespace {

class AxisCounter : public InputDelegate {
public:
    void onDeviceConnected(const std::string&, InputDevice*) override {}
    void onDeviceDisconnected(const std::string&, InputDevice*) override {}
    void onPausePressed(const std::string&, InputDevice*) override {}
    void onGamepadButtonPressed(const std::string&, InputDevice*, InputTypes::KeyCodes) override {}
    void onGamepadButtonReleased(const std::string&, InputDevice*, InputTypes::KeyCodes) override {}
    void onGamepadAxisChanged(const std::string&, InputDevice*, InputTypes::Axes, float, float) override { ++heard; }
    long heard = 0;
};

// A controller moving a stick from its own thread, then the one frame that hands every change to
// three delegates on the GL thread. The two event lists are reused, so the frame allocates nothing
// once they have grown.
void BM_InputAxisEventsFromAWorkerDeliveredInOneFrame(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    InputManager* manager = InputManager::sharedInstance();
    AxisCounter delegates[3];
    for (AxisCounter& delegate : delegates) {
        manager->addDelegate(&delegate, "");
    }
    manager->init();
    qvinternal::InputConnector* connector = qvinternal::InputConnector::getModule("");
    connector->fireOnDeviceConnected("pad1", "Pad", "045e", "028e");
    // Handles the connection before the device is looked up, and keeps that event out of the first
    // timed frame.
    Framework::processFrameworkUpdates();
    InputDevice* pad = connector->getDeviceForIdentifier("pad1");
    for (auto _ : state) {
        state.PauseTiming();
        std::thread worker([pad, events]() {
            for (int i = 0; i < events; ++i) {
                // The sign flips on each call, so no value repeats the one before. With 1000
                // events the last is -0.5, and the next iteration starts with 0.5 again.
                pad->doAxisChange(InputTypes::AXIS_LEFT_X, (i % 2 == 0) ? 0.5f : -0.5f);
            }
        });
        worker.join();
        state.ResumeTiming();
        Framework::processFrameworkUpdates();
    }
    // The last delegate is checked on its own: 1000 events over 50 iterations must give it 50000,
    // not three times that.
    if (delegates[2].heard != static_cast<long>(state.iterations()) * events) {
        state.SkipWithError("not every event was delivered");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * events);
    // Purged while the delegates, which are locals, still exist.
    InputManager::purgeInstance();
}
BENCHMARK(BM_InputAxisEventsFromAWorkerDeliveredInOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvutil
