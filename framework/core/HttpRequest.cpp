/*
 * Builds an HTTP request, runs it through a transport and hands its result to listeners and a
 * result function. A builder fills the transport with form fields, then send() or fetch() moves
 * the shared request state out of it, so one builder starts one request. Handles returned by
 * send() point at that same state, which the scheduled function also holds. Its lock guards the
 * listener list and the transfer figures, which the running thread writes and handles read.
 */
#include "framework/core/HttpRequest.h"

#include "framework/core/HttpTransport.h"
#include "framework/core/WorkerThread.h"

#include <algorithm>
#include <utility>

namespace qvutil {

// Status 0 and null data: the form a request without an answer takes, so failed() is true.
HttpRequest::Result::Result() : httpStatusCode(0) {}

// The bytes are moved into a shared vector, so copies of the result share one body. Even an empty
// body gives non-null data here.
HttpRequest::Result::Result(int httpStatusCode, std::vector<char> data)
    : httpStatusCode(httpStatusCode), data(std::make_shared<std::vector<char>>(std::move(data)))
{
}

HttpRequest::Result::Result(int httpStatusCode, std::shared_ptr<std::vector<char>> data)
    : httpStatusCode(httpStatusCode), data(std::move(data))
{
}

bool HttpRequest::Result::successful() const
{
    return httpStatusCode >= 200 && httpStatusCode <= 299;
}

std::string HttpRequest::Result::getContent() const
{
    return data ? std::string(data->begin(), data->end()) : std::string();
}

HttpRequest::RuntimeData::RuntimeData(std::unique_ptr<qvinternal::HttpTransport> transport)
    : transport(std::move(transport))
{
}

// Defined here because the header only forward-declares HttpTransport, and deleting it through the
// unique_ptr needs the complete type.
HttpRequest::RuntimeData::~RuntimeData() = default;

HttpRequest::Result HttpRequest::RuntimeData::run()
{
    // Runs without the lock, otherwise getTransferData() and cancel() on other threads would block
    // until the whole transfer was over.
    Result result = transport->run(*this);
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A copy: a listener may remove itself while it is told.
    std::vector<Listener*> present = listeners;
    for (Listener* listener : present) {
        listener->onRequestFinished(result);
    }
    return result;
}

// Reached from the transport's progress callback during run(). The lock makes the four figures
// change together for readers on other threads.
void HttpRequest::RuntimeData::setTransferData(const TransferData& figures)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    transferData = figures;
}

HttpRequest::Builder::Builder(Method method, const std::string& url)
    : runtimeData(std::make_shared<RuntimeData>(std::make_unique<qvinternal::HttpTransport>(method, url))),
      isPost(method == Method::Post || method == Method::PostMultipart)
{
}

HttpRequest::Builder& HttpRequest::Builder::addPostParam(const std::string& key, const std::string& value)
{
    if (runtimeData) {
        runtimeData->transport->addFormParameter(key, value);
    }
    return *this;
}

HttpRequest::Builder& HttpRequest::Builder::addPostParam(std::map<std::string, std::string> params)
{
    for (const auto& param : params) {
        addPostParam(param.first, param.second);
    }
    return *this;
}

HttpRequest::Builder& HttpRequest::Builder::addPostFile(const std::string& key, File file)
{
    if (runtimeData) {
        runtimeData->transport->addFormFile(key, file);
    }
    return *this;
}

// Moving the state out leaves the builder empty, so a second send() returns an empty handle and
// its `onResult` is not called.
HttpRequest HttpRequest::Builder::send(std::function<void(HttpRequest::Result)> onResult)
{
    if (!runtimeData) {
        return HttpRequest();
    }
    std::shared_ptr<RuntimeData> request = std::move(runtimeData);
    // The captured pointer keeps the request alive until the function has run, even if the caller
    // drops the returned handle at once.
    WorkerThread::sharedInstance()->scheduleFunction([request, onResult]() {
        Result result = request->run();
        std::lock_guard<std::recursive_mutex> guard(request->lock);
        if (onResult) {
            onResult(result);
        }
    });
    return HttpRequest(request);
}

HttpRequest::Result HttpRequest::Builder::fetch()
{
    if (!runtimeData) {
        return Result();
    }
    std::shared_ptr<RuntimeData> request = std::move(runtimeData);
    return request->run();
}

HttpRequest::HttpRequest(std::shared_ptr<RuntimeData> runtimeData) : runtimeData(std::move(runtimeData)) {}

HttpRequest::Builder HttpRequest::get(const std::string& url)
{
    return Builder(Method::Get, url);
}

HttpRequest::Builder HttpRequest::post(const std::string& url)
{
    return Builder(Method::Post, url);
}

// Lets go of this handle only; a request already scheduled goes on and still reports its result.
HttpRequest& HttpRequest::operator=(std::nullptr_t)
{
    runtimeData.reset();
    return *this;
}

// The pointer is not owned, so the listener must be removed before it is destroyed.
void HttpRequest::addListener(Listener* listener)
{
    if (!runtimeData) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(runtimeData->lock);
    runtimeData->listeners.push_back(listener);
}

// run() holds this lock while it tells the listeners, so a call from another thread waits until
// that round is over.
void HttpRequest::removeListener(Listener* listener)
{
    if (!runtimeData) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(runtimeData->lock);
    std::vector<Listener*>& listeners = runtimeData->listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

HttpRequest::TransferData HttpRequest::getTransferData() const
{
    if (!runtimeData) {
        return TransferData();
    }
    std::lock_guard<std::recursive_mutex> guard(runtimeData->lock);
    return runtimeData->transferData;
}

float HttpRequest::getUploadProgress() const
{
    TransferData figures = getTransferData();
    // Once an answer size is known the upload is over, whatever was counted.
    if (figures.downloadTotal > 0) {
        return 1.0f;
    }
    return figures.uploadTotal >= 1 ? static_cast<float>(figures.uploaded) / static_cast<float>(figures.uploadTotal)
                                    : 0.0f;
}

float HttpRequest::getDownloadProgress() const
{
    TransferData figures = getTransferData();
    return figures.downloadTotal >= 1
               ? static_cast<float>(figures.downloaded) / static_cast<float>(figures.downloadTotal)
               : 0.0f;
}

// Weighs both directions by bytes: 100 of 100 uploaded and 100 of 300 downloaded give 200 / 400 =
// 0.5. The value can fall when the download size becomes known and the total grows.
float HttpRequest::getProgress() const
{
    TransferData figures = getTransferData();
    int64_t total = figures.uploadTotal + figures.downloadTotal;
    return total >= 1 ? static_cast<float>(figures.uploaded + figures.downloaded) / static_cast<float>(total) : 0.0f;
}

// Sets the transport's flag and returns without waiting. A run stopped by it still tells its
// listeners and result function, with status 0.
void HttpRequest::cancel()
{
    if (!runtimeData) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(runtimeData->lock);
    runtimeData->transport->cancel();
}

}  // namespace qvutil
