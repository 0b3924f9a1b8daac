#ifndef QVUTIL_TESTS_LOOPBACKHTTPSERVER_H
#define QVUTIL_TESTS_LOOPBACKHTTPSERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A tiny HTTP server on 127.0.0.1 that answers each connection with one canned response and keeps
// the requests it read. Every wait is bounded, so a test that sends nothing still ends.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::string response, int connections = 1) : response_(std::move(response))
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
            size_t written = 0;
            while (written < response_.size()) {
                ssize_t count = send(connection, response_.data() + written, response_.size() - written, MSG_NOSIGNAL);
                if (count <= 0) {
                    break;
                }
                written += static_cast<size_t>(count);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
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
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace qvtest

#endif
