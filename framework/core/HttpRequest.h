#ifndef QVUTIL_HTTPREQUEST_H
#define QVUTIL_HTTPREQUEST_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvinternal {
class HttpTransport;
}

namespace qvutil {

// A handle on one HTTP request built with get() or post() and run by send() on the worker thread
// or by fetch() on the calling thread. Handles share the request; an empty handle has none.
class HttpRequest {
public:
    enum class Method : int { Get = 1, Post = 2, PostMultipart = 3 };

    struct File {
        std::string name;
        std::string contentType;
        std::vector<char> content;
    };

    class Result {
    public:
        Result();
        Result(int httpStatusCode, std::vector<char> data);
        Result(int httpStatusCode, std::shared_ptr<std::vector<char>> data);

        int getHttpStatusCode() const { return httpStatusCode; }
        // A status from 200 to 299.
        bool successful() const;
        bool failed() const { return !successful(); }
        const std::shared_ptr<std::vector<char>>& getData() const { return data; }
        std::string getContent() const;

    private:
        int httpStatusCode;
        std::shared_ptr<std::vector<char>> data;
    };

    class Listener {
    public:
        virtual ~Listener() {}
        // The request has finished; called on the thread that ran it.
        virtual void onRequestFinished(const Result& result) = 0;
    };

    // Bytes to upload, uploaded, to download and downloaded.
    struct TransferData {
        int64_t uploadTotal = 0;
        int64_t uploaded = 0;
        int64_t downloadTotal = 0;
        int64_t downloaded = 0;
    };

    class RuntimeData {
    public:
        explicit RuntimeData(std::unique_ptr<qvinternal::HttpTransport> transport);
        ~RuntimeData();

        // Runs the request and tells every listener present at its end.
        Result run();
        void setTransferData(const TransferData& figures);

        std::unique_ptr<qvinternal::HttpTransport> transport;
        TransferData transferData;
        std::vector<Listener*> listeners;
        // Recursive: a listener or result function may read the progress of its own request.
        std::recursive_mutex lock;
    };

    class Builder {
    public:
        Builder(Method method, const std::string& url);

        Builder& addPostParam(const std::string& key, const std::string& value);
        Builder& addPostParam(std::map<std::string, std::string> params);
        Builder& addPostFile(const std::string& key, File file);
        Builder& expectValidState() { return *this; }
        Builder& expectPostRequest() { return *this; }

        // Runs the request on the worker thread; `onResult` is called there. The builder gives the
        // request up.
        HttpRequest send(std::function<void(HttpRequest::Result)> onResult);
        // Runs the request here and now.
        Result fetch();

    private:
        std::shared_ptr<RuntimeData> runtimeData;
        bool isPost;
    };

    HttpRequest() = default;
    HttpRequest(std::nullptr_t) {}

    static Builder get(const std::string& url);
    static Builder post(const std::string& url);

    explicit operator bool() const { return runtimeData != nullptr; }
    HttpRequest& operator=(std::nullptr_t);

    void addListener(Listener* listener);
    // Removes every occurrence.
    void removeListener(Listener* listener);
    TransferData getTransferData() const;
    float getUploadProgress() const;
    float getDownloadProgress() const;
    float getProgress() const;
    void cancel();

private:
    explicit HttpRequest(std::shared_ptr<RuntimeData> runtimeData);

    std::shared_ptr<RuntimeData> runtimeData;
};

}  // namespace qvutil

#endif
