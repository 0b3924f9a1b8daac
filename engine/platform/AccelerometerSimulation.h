#ifndef KITE_PLATFORM_ACCELEROMETERSIMULATION_H
#define KITE_PLATFORM_ACCELEROMETERSIMULATION_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/KTObject.h"

namespace kite {

class AccelerometerDispatcher;

// One simulated reading of the accelerometer.
class UIAccelerationSimulation {
public:
    UIAccelerationSimulation() = default;
    UIAccelerationSimulation(double timestamp, double x, double y, double z);
    void initWithTimestamp(double timestamp, double x, double y, double z);

    double timestamp() const { return timestamp_; }
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }

private:
    double timestamp_ = 0.0;
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
};

// The accelerometer of this platform: readings arrive as text datagrams
// "<anything>,<timestamp>,<x>,<y>,<z>" on a UDP port of the loopback interface. A reader thread
// receives them and queues them under a lock; the thread that created the simulation (the main
// thread) takes them from the queue in its per-frame update, while a delegate is set, and passes
// them to the delegate. Created only when acceleration input is first switched on.
class AccelerometerSimulation : public KTObject {
public:
    static constexpr uint16_t kDefaultPort = 10552;
    // Readings waiting beyond this many are dropped, oldest first.
    static constexpr size_t kMaxPendingNotifications = 64;

    // The simulation, made (and its port opened) on first use.
    static AccelerometerSimulation* getAccelerometer();
    // The simulation when it was made, else null.
    static AccelerometerSimulation* existingAccelerometer();
    // Stops the reader thread, closes the port and forgets the simulation.
    static void purgeAccelerometer();
    // The port the next simulation opens (0: any free port).
    static void setPort(uint16_t port);

    ~AccelerometerSimulation() override;

    // Opens the port on 127.0.0.1 and starts the reader; false (logged) when the port cannot be
    // opened, in which case no reading ever arrives.
    bool initialize(uint16_t port);

    void setDelegate(AccelerometerDispatcher* delegate);
    AccelerometerDispatcher* delegate() const { return accelDelegate; }
    void setUpdateInterval(double interval) { updateInterval = interval; }
    double getUpdateInterval() const { return updateInterval; }
    // The port actually bound, 0 when none.
    uint16_t boundPort() const { return port; }

    // A datagram's text: queued when it comes from another thread, handled at once on the
    // creating thread.
    void processNotification(const std::string& text);
    // Creating thread: handles the queued datagrams in arrival order.
    void handlePortMessage();
    size_t pendingNotificationCount();

    // The per-frame wake-up on the creating thread.
    void update(float dt) override;

private:
    AccelerometerSimulation() = default;

    void setUpThreadingSupport();
    void threadLoop();
    void deliver(const std::string& text);
    void stopReader();

    int udpSocket = -1;
    int stopPipe[2] = {-1, -1};
    uint16_t port = 0;
    std::thread thread;
    AccelerometerDispatcher* accelDelegate = nullptr;
    UIAccelerationSimulation accObject;
    std::deque<std::string> notifications;
    std::thread::id notificationThread;
    std::mutex notificationLock;
    double updateInterval = 0.0;
};

} // namespace kite

#endif
