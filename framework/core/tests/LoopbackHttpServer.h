#ifndef QVUTIL_TESTS_LOOPBACKHTTPSERVER_H
#define QVUTIL_TESTS_LOOPBACKHTTPSERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A tiny HTTP server on 127.0.0.1 that answers each connection with one canned response and keeps
// the requests it read. Every wait is bounded, so a test that sends nothing still ends. With
// `trickleMilliseconds`, the response goes out a byte at a time with that pause between bytes,
// until the client hangs up.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::string response, int connections = 1, int trickleMilliseconds = 0)
        : response_(std::move(response)), trickle_(trickleMilliseconds)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 4);
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, connections]() { serve(connections); });
    }

    ~LoopbackHttpServer()
    {
        thread_.join();
        close(listener_);
    }

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The requests read so far (head and body), after the server has ended.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // Waits (bounded) until `count` requests were read; false when they did not come.
    bool waitForRequests(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return read_.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds),
                              [&]() { return requests_.size() >= count; });
    }

    // Waits for the served connections; the requests are complete afterwards.
    void finish()
    {
        if (thread_.joinable()) {
            thread_.join();
            thread_ = std::thread([]() {});
        }
    }

    static std::string response(int status, const std::string& body, const std::string& extraHeaders = "")
    {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    static constexpr int kWaitMilliseconds = 10000;

    static bool readable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, kWaitMilliseconds) == 1;
    }

    void serve(int connections)
    {
        for (int i = 0; i < connections; ++i) {
            if (!readable(listener_)) {
                return;
            }
            int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            std::string request = readRequest(connection);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            read_.notify_all();
            size_t written = 0;
            while (written < response_.size()) {
                const size_t step = trickle_ > 0 ? 1 : response_.size() - written;
                ssize_t count = send(connection, response_.data() + written, step, MSG_NOSIGNAL);
                if (count <= 0 || (trickle_ > 0 && hungUp(connection))) {
                    break;
                }
                written += static_cast<size_t>(count);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }

    // Waits one trickle pause; true when the client closed the connection meanwhile.
    bool hungUp(int connection) const
    {
        pollfd entry{connection, POLLIN, 0};
        if (poll(&entry, 1, trickle_) != 1) {
            return false;
        }
        char byte = 0;
        return recv(connection, &byte, 1, MSG_DONTWAIT) <= 0;
    }

    static std::string readRequest(int connection)
    {
        std::string request;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t expected = 0;
        while (readable(connection)) {
            ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(count));
            if (headEnd == std::string::npos) {
                headEnd = request.find("\r\n\r\n");
                if (headEnd == std::string::npos) {
                    continue;
                }
                size_t field = request.find("Content-Length: ");
                expected = field != std::string::npos && field < headEnd
                               ? static_cast<size_t>(std::strtoul(request.c_str() + field + 16, nullptr, 10))
                               : 0;
            }
            if (request.size() >= headEnd + 4 + expected) {
                break;
            }
        }
        return request;
    }

    std::string response_;
    int trickle_ = 0;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable read_;
    std::vector<std::string> requests_;
};

}  // namespace qvtest

#endif
