#ifndef QVINTERNAL_HTTPTRANSPORT_H
#define QVINTERNAL_HTTPTRANSPORT_H

#include "framework/core/HttpRequest.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qvinternal {

// Performs one HTTP request with libcurl. Addresses without a scheme are fetched with https; only
// http and https are spoken, also on redirects (and an https request is never redirected to plain
// http). A body above `kMaxBodySize` is refused. No header beyond libcurl's own is sent. A
// transfer ends after the time limit, whatever the server sends: a server that trickles bytes
// must not hold the worker, nor the program's end, for longer.
class HttpTransport {
public:
    static constexpr size_t kMaxBodySize = 16 * 1024 * 1024;
    static constexpr double kDefaultTimeLimit = 60.0;

    HttpTransport(qvutil::HttpRequest::Method method, const std::string& url);
    // Cancels every transport in existence, running or not yet run: the program is ending.
    static void cancelAll();
    // The seconds a whole transfer may take, for transfers that start later; tests shorten it.
    static void setTimeLimit(double seconds);
    static double timeLimit();

    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // "https://" before an address without a scheme.
    static std::string normalizeAddress(const std::string& url);

    void addFormParameter(const std::string& key, const std::string& value);
    void addFormFile(const std::string& key, const qvutil::HttpRequest::File& file);
    // Sends `body` as it is with the method `methodName` (upper-case letters only) instead of a form.
    // False for any other method text.
    bool setRawRequest(const std::string& methodName, std::vector<char> body);
    // Runs the request, reporting the transfer figures to `progress`. Status 0 and no bytes when
    // the request failed, was cancelled or its body was too large.
    qvutil::HttpRequest::Result run(qvutil::HttpRequest::RuntimeData& progress);
    // Makes a running or later run end with status 0; callable from any thread.
    void cancel() { cancelled = true; }

private:
    qvutil::HttpRequest::Method method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<std::pair<std::string, qvutil::HttpRequest::File>> files;
    std::string methodName;
    std::vector<char> rawBody;
    std::atomic<bool> cancelled{false};
};

}  // namespace qvinternal

#endif
