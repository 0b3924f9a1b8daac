/*
 * Serves fixed bodies from memory over a real socket. The constructor opens the port and starts
 * one thread, which answers one connection after another until the destructor shuts the socket.
 * The test's thread and the server's thread share the bodies and the counts under one mutex. The
 * address is plain http, which MoreGamesThread accepts but the backend's own check refuses.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qvtest {

// A plain HTTP server on a free loopback port for one test: answers GETs of the paths it was given
// with their bodies (404 otherwise) and counts the requests per path.
class LoopbackServer {
public:
    LoopbackServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is left at zero in the address, so the system picks a free one and getsockname
        // reads it back. The socket is listening before the thread starts, so a client can connect
        // as soon as the constructor returns. If a step fails, no thread is started and port stays
        // 0.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 8) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
            server = std::thread([this]() { serve(); });
        }
    }
    ~LoopbackServer()
    {
        // On Linux, shutting the socket down wakes the thread that is blocked in accept; without
        // that, the join below could wait for ever.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        if (server.joinable()) {
            server.join();
        }
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    void put(const std::string& path, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(mutex);
        bodies[path] = body;
    }
    int requests(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Looking up an unknown path adds it with a count of 0, so this method cannot be const.
        return counts[path];
    }

private:
    void serve()
    {
        for (;;) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            answer(connection);
            close(connection);
        }
    }

    void answer(int connection)
    {
        std::string request;
        char buffer[1024];
        // A request may arrive in several pieces; the blank line marks the end of its headers, and
        // a body is not looked at.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        // In "GET /a HTTP/1.0" the first space is at 3, so the path starts at 4; the next space at
        // 6 gives it 2 characters, "/a".
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string response;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Unknown paths are counted as well, and before the answer is sent, so a client that
            // has its answer finds its request in the count.
            ++counts[path];
            auto found = bodies.find(path);
            const std::string body = found != bodies.end() ? found->second : "";
            response = std::string(found != bodies.end() ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found") +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        }
        size_t sent = 0;
        while (sent < response.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the client into an error return instead of a signal that would end the
            // test program.
            const ssize_t put = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                return;
            }
            sent += static_cast<size_t>(put);
        }
    }

    int listener = -1;
    int port = 0;
    std::thread server;
    // Guards bodies and counts; it is released before sending, so a slow client does not block
    // put() or requests().
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::map<std::string, int> counts;
};

}  // namespace qvtest
