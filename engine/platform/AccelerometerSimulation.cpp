/*
 * Receives accelerometer readings as comma-separated text in UDP datagrams on the loopback
 * address. A reader thread waits for datagrams and queues their text under a lock. While a
 * delegate is set, the scheduler calls update() each frame, which empties the queue on the thread
 * that initialised the object, parses each text and hands the reading to the dispatcher. A byte
 * written to a pipe ends the reader.
 */
#include "engine/platform/AccelerometerSimulation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/AccelerometerDispatcher.h"
#include "engine/base/KTLog.h"

namespace kite {

namespace {

AccelerometerSimulation* s_simulation = nullptr;
// Read when the shared object is created, so a later change does not move a socket that is already
// open.
uint16_t s_port = AccelerometerSimulation::kDefaultPort;

constexpr size_t kDatagramBufferSize = 1024;

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

// A whole field as a decimal number; false for anything else.
bool parseNumber(const std::string& field, double* value)
{
    // Needed because strtod stops at the start of an empty text, which is also its end, so the
    // test below would accept it.
    if (field.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(field.c_str(), &end);
    // Rejects trailing characters, as in "1.5x" or a number followed by a line break, and values
    // out of range, for which strtod sets errno.
    return errno == 0 && end == field.c_str() + field.size();
}

// Keeps empty fields, so positions stay fixed: "a,,b" gives three fields, and an empty text gives
// one.
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

} // namespace

UIAccelerationSimulation::UIAccelerationSimulation(double timestamp, double x, double y, double z)
{
    initWithTimestamp(timestamp, x, y, z);
}

void UIAccelerationSimulation::initWithTimestamp(double timestamp, double x, double y, double z)
{
    timestamp_ = timestamp;
    x_ = x;
    y_ = y;
    z_ = z;
}

AccelerometerSimulation* AccelerometerSimulation::getAccelerometer()
{
    if (!s_simulation) {
        s_simulation = new AccelerometerSimulation();
        // The result is not looked at: if the socket cannot be set up, the object remains, without
        // a reader, and later calls return it without another try.
        s_simulation->initialize(s_port);
    }
    return s_simulation;
}

AccelerometerSimulation* AccelerometerSimulation::existingAccelerometer()
{
    return s_simulation;
}

void AccelerometerSimulation::purgeAccelerometer()
{
    if (s_simulation) {
        AccelerometerSimulation* simulation = s_simulation;
        // Cleared first, so that existingAccelerometer() already returns null while the object is
        // being taken down.
        s_simulation = nullptr;
        simulation->setDelegate(nullptr);
        simulation->release();
    }
}

void AccelerometerSimulation::setPort(uint16_t value)
{
    s_port = value;
}

AccelerometerSimulation::~AccelerometerSimulation()
{
    stopReader();
}

bool AccelerometerSimulation::initialize(uint16_t requestedPort)
{
    // Has to come before the thread starts, since the reader compares its own id with the one
    // stored here.
    setUpThreadingSupport();

    udpSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udpSocket < 0) {
        logError(std::string("accelerometer simulation: cannot open a socket: ") + std::strerror(errno));
        return false;
    }
    // Readings are accepted from this machine only.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(requestedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(udpSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        logError("accelerometer simulation: cannot listen on 127.0.0.1 port " + std::to_string(requestedPort) + ": " +
                 std::strerror(errno));
        close(udpSocket);
        udpSocket = -1;
        return false;
    }
    socklen_t length = sizeof address;
    // Asks for the port really bound, which differs from the requested one when that is 0 and the
    // system picks a free port.
    getsockname(udpSocket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);

    if (pipe2(stopPipe, O_CLOEXEC) != 0) {
        logError(std::string("accelerometer simulation: cannot create the stop pipe: ") + std::strerror(errno));
        close(udpSocket);
        udpSocket = -1;
        port = 0;
        return false;
    }
    thread = std::thread(&AccelerometerSimulation::threadLoop, this);
    return true;
}

void AccelerometerSimulation::setUpThreadingSupport()
{
    notificationThread = std::this_thread::get_id();
}

void AccelerometerSimulation::stopReader()
{
    // The thread must have ended before the descriptors are closed, as it polls them. When
    // initialize() failed there is no thread to join, and only what was opened is closed.
    if (thread.joinable()) {
        const char stop = 1;
        ssize_t written = write(stopPipe[1], &stop, 1);
        (void)written;
        thread.join();
    }
    for (int& fd : stopPipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    if (udpSocket >= 0) {
        close(udpSocket);
        udpSocket = -1;
    }
    port = 0;
}

void AccelerometerSimulation::threadLoop()
{
    char buffer[kDatagramBufferSize];
    pollfd watched[2] = {{udpSocket, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    while (true) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the socket, so waiting datagrams cannot delay the stop.
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents & POLLIN) {
            // One byte less than the buffer, like a terminated C text.
            ssize_t received = recv(udpSocket, buffer, kDatagramBufferSize - 1, 0);
            if (received > 0) {
                processNotification(std::string(buffer, static_cast<size_t>(received)));
            }
        }
    }
}

// Serves both sides: the reader thread queues the text, and the initialising thread delivers it at
// once. The queue is limited, and the oldest texts are dropped first.
void AccelerometerSimulation::processNotification(const std::string& text)
{
    if (std::this_thread::get_id() == notificationThread) {
        deliver(text);
        return;
    }
    std::lock_guard<std::mutex> lock(notificationLock);
    notifications.push_back(text);
    while (notifications.size() > kMaxPendingNotifications) {
        notifications.pop_front();
    }
}

// Must run on the initialising thread; on another one, processNotification() would put each text
// back and the loop would not end.
void AccelerometerSimulation::handlePortMessage()
{
    std::unique_lock<std::mutex> lock(notificationLock);
    while (!notifications.empty()) {
        std::string text = std::move(notifications.front());
        notifications.pop_front();
        // The lock is released during delivery, so the reader can go on queueing and a delegate
        // may call pendingNotificationCount(), which takes the same mutex.
        lock.unlock();
        processNotification(text);
        lock.lock();
    }
}

size_t AccelerometerSimulation::pendingNotificationCount()
{
    std::lock_guard<std::mutex> lock(notificationLock);
    return notifications.size();
}

void AccelerometerSimulation::update(float)
{
    handlePortMessage();
}

void AccelerometerSimulation::deliver(const std::string& text)
{
    // The first field is skipped and fields after the fifth are ignored: "0,12.5,0.1,-0.9,0.2" is
    // timestamp 12.5 with x 0.1, y -0.9 and z 0.2. All four must parse before accObject changes,
    // so a bad text leaves the previous reading intact.
    std::vector<std::string> fields = splitFields(text);
    if (fields.size() < 5) {
        return;
    }
    double values[4];
    for (int i = 0; i < 4; ++i) {
        if (!parseNumber(fields[i + 1], &values[i])) {
            KTLog("Warning: %s", "accelerometer simulation: a reading that is not a number was ignored");
            return;
        }
    }
    accObject.initWithTimestamp(values[0], values[1], values[2], values[3]);
    if (accelDelegate) {
        accelDelegate->accelerometerDidAccelerate(accObject);
    }
}

void AccelerometerSimulation::setDelegate(AccelerometerDispatcher* delegate)
{
    accelDelegate = delegate;
    // The main thread looks for readings once per frame while someone listens.
    if (KTDirector::isSchedulerAvailable()) {
        // Unscheduling first means that replacing one delegate by another does not schedule this
        // object twice.
        KTDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
    }
    if (delegate) {
        KTDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
    }
}

} // namespace kite
