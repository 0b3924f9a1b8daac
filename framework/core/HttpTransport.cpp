/*
 * Carries out HTTP requests with libcurl, one blocking transfer per run(). Parameters, files or a
 * raw body are collected first; run() then turns them into a query, a form, a multipart body or a
 * custom request. During the transfer libcurl calls back on the same thread to collect the body
 * and to report progress, and the progress callback is also where a cancel takes effect.
 * Transports register themselves in a shared set under a mutex, which lets cancelAll() reach them
 * from another thread.
 */
#include "framework/core/HttpTransport.h"

#include "framework/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

namespace qvinternal {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// A transfer slower than one byte per second for this long is given up.
constexpr long kStallSeconds = 30;
constexpr long kMaxRedirects = 5;

// Atomic because it may be set on one thread while a run on another reads it.
std::atomic<double> transferTimeLimit{HttpTransport::kDefaultTimeLimit};

// Every transport in existence, so that the program's end can cancel them. Never destroyed:
// the worker may be stopped by the singletons' release during the static destructors.
std::mutex livingMutex;
// The caller must hold livingMutex for as long as it uses the returned set.
std::set<HttpTransport*>& living()
{
    static std::set<HttpTransport*>* transports = new std::set<HttpTransport*>();
    return *transports;
}

// State that both callbacks receive through their user pointer. It lives on the stack of run() and
// borrows its two pointers, which must stay valid until the transfer returns.
struct Transfer {
    qvutil::HttpRequest::RuntimeData* progress;
    const std::atomic<bool>* cancelled;
    std::vector<char> body;
    bool tooLarge = false;
};

// Returning fewer bytes than were delivered makes libcurl stop with a write error. That code does
// not tell the cause, so `tooLarge` records it for run(). The count is kept here because a server
// need not announce the size of its answer.
size_t writeBody(char* bytes, size_t size, size_t count, void* userData)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    size_t length = size * count;
    if (transfer->body.size() + length > HttpTransport::kMaxBodySize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.insert(transfer->body.end(), bytes, bytes + length);
    return length;
}

int reportProgress(void* userData, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                   curl_off_t uploaded)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    qvutil::HttpRequest::TransferData figures;
    figures.uploadTotal = uploadTotal;
    figures.uploaded = uploaded;
    figures.downloadTotal = downloadTotal;
    figures.downloaded = downloaded;
    transfer->progress->setTransferData(figures);
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return transfer->cancelled->load() ? 1 : 0;
}

// Percent-encodes text so that characters such as & and = inside a key or value do not split the
// form. The string from libcurl must be released with curl_free, so it is copied first.
std::string escaped(CURL* curl, const std::string& text)
{
    char* escapedText = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    std::string result = escapedText != nullptr ? escapedText : "";
    curl_free(escapedText);
    return result;
}

// Transports may run on several threads at once, and the global setup must happen once before any
// handle is made.
void startCurl()
{
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpTransport::HttpTransport(qvutil::HttpRequest::Method method, const std::string& url)
    : method(method), url(normalizeAddress(url))
{
    std::lock_guard<std::mutex> lock(livingMutex);
    living().insert(this);
}

HttpTransport::~HttpTransport()
{
    std::lock_guard<std::mutex> lock(livingMutex);
    living().erase(this);
}

// Holding the mutex through the loop makes a destructor on another thread wait, so no pointer in
// the set dangles. Only flags are set; the transfers end later on their own threads.
void HttpTransport::cancelAll()
{
    std::lock_guard<std::mutex> lock(livingMutex);
    for (HttpTransport* transport : living()) {
        transport->cancel();
    }
}

void HttpTransport::setTimeLimit(double seconds)
{
    transferTimeLimit = seconds;
}

double HttpTransport::timeLimit()
{
    return transferTimeLimit;
}

std::string HttpTransport::normalizeAddress(const std::string& url)
{
    return url.find("://") == std::string::npos ? "https://" + url : url;
}

void HttpTransport::addFormParameter(const std::string& key, const std::string& value)
{
    parameters.emplace_back(key, value);
}

void HttpTransport::addFormFile(const std::string& key, const qvutil::HttpRequest::File& file)
{
    files.emplace_back(key, file);
}

// The name goes into the request line as it stands, so spaces, line breaks and lower-case letters
// are refused: "PUT" passes, "put" does not. On false the earlier method and body are kept.
bool HttpTransport::setRawRequest(const std::string& name, std::vector<char> body)
{
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (c < 'A' || c > 'Z') {
            return false;
        }
    }
    methodName = name;
    rawBody = std::move(body);
    return true;
}

qvutil::HttpRequest::Result HttpTransport::run(qvutil::HttpRequest::RuntimeData& progress)
{
    startCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        qvutil::logError("HTTP: no transfer handle for " + url);
        return qvutil::HttpRequest::Result();
    }
    CURL* handle = curl.get();
    Transfer transfer;
    transfer.progress = &progress;
    transfer.cancelled = &cancelled;

    // Pairs are joined as in "q=a%20b&n=2". The text becomes the query of a GET or the body of a
    // plain POST.
    std::string form;
    for (const auto& parameter : parameters) {
        form += (form.empty() ? "" : "&") + escaped(handle, parameter.first) + "=" + escaped(handle, parameter.second);
    }
    std::string address = url;
    const bool post = method == qvutil::HttpRequest::Method::Post || method == qvutil::HttpRequest::Method::PostMultipart;
    if (!post && !form.empty()) {
        // An address that already has a query is extended with "&" instead of a second "?".
        address += (address.find('?') == std::string::npos ? "?" : "&") + form;
    }
    const bool secure = address.compare(0, 8, "https://") == 0;

    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals for its timeouts, which does not work well with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // libcurl takes 0 as no limit at all, so the value is held at 1 ms or more: 60.0 seconds give
    // 60000, and 0 gives 1.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, timeLimit() * 1000.0)));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodySize));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Ashvale");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line reportProgress would not run and
    // cancel() could not stop a running transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    // Declared at function level because libcurl reads the parts during the transfer, so they must
    // outlive curl_easy_perform.
    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(nullptr, curl_mime_free);
    // Files need a multipart body, so a plain POST with files takes this path too. Parameters
    // become parts with their raw text, not the escaped form.
    if (post && (method == qvutil::HttpRequest::Method::PostMultipart || !files.empty())) {
        mime.reset(curl_mime_init(handle));
        for (const auto& parameter : parameters) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, parameter.first.c_str());
            curl_mime_data(part, parameter.second.data(), parameter.second.size());
        }
        for (const auto& file : files) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, file.first.c_str());
            curl_mime_filename(part, file.second.name.c_str());
            if (!file.second.contentType.empty()) {
                curl_mime_type(part, file.second.contentType.c_str());
            }
            curl_mime_data(part, file.second.content.data(), file.second.content.size());
        }
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
    } else if (post) {
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at the moment
        // of the call.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, form.c_str());
    }
    if (!methodName.empty()) {
        if (!rawBody.empty()) {
            // The explicit size lets the body contain zero bytes, and the vector has no terminator
            // to stop at.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(rawBody.size()));
            curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, rawBody.data());
        }
        // NOBODY tells libcurl to expect no body after the headers; with only a custom method name
        // it would wait for one.
        if (methodName == "HEAD") {
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        } else if (methodName != "GET" || !rawBody.empty()) {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, methodName.c_str());
        }
    }

    // A request cancelled before its turn skips the network and takes the same quiet path as one
    // stopped midway.
    CURLcode code = cancelled ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(handle);
    if (code != CURLE_OK) {
        // Tested first, because a body refused by writeBody arrives here as a general write error.
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            qvutil::logError("HTTP: answer of " + url + " is larger than the limit; refused");
        } else if (code != CURLE_ABORTED_BY_CALLBACK) {
            qvutil::logWarning("HTTP: " + url + ": " + curl_easy_strerror(code));
        }
        return qvutil::HttpRequest::Result();
    }
    long status = 0;
    // An answer such as 404 is a completed transfer for libcurl, so it is returned with its status
    // and body.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return qvutil::HttpRequest::Result(static_cast<int>(status), std::move(transfer.body));
}

}  // namespace qvinternal
