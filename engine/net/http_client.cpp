/*
 * Drives HTTP GETs through libcurl. A request starts as a heap-allocated record in _transfers,
 * even when it is refused at once, so success and failure both reach the caller from poll() and
 * not from inside get(). Each poll() drops cancelled work, lets libcurl move data, fills in the
 * responses of ended transfers, moves those records to _delivering and then runs their callbacks.
 * Curl keeps raw pointers into a record, so a record must stay at its address until its easy
 * handle has been released.
 */
#include "engine/net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

struct HttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    // Tells a request made without an owner from one whose owner has died; the two look alike if
    // only the weak reference is asked.
    bool owned = false;
    WeakRef<Ref> owner;
    Callback callback;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool done = false;  // response filled in, waiting to be delivered
    bool cancelled = false;
    HttpResponse response;
    // Curl writes here for as long as the easy handle lives, so the buffer sits in the record and
    // not on the stack of start().
    char errorBuffer[CURL_ERROR_SIZE] = {};

    bool ownerGone() const { return owned && owner.expired(); }
};

namespace {

HttpClient*& instanceSlot() {
    static HttpClient* instance = nullptr;
    return instance;
}

bool isAbsoluteHttpUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (url.find_first_of(" \t\r\n") != std::string::npos) return false;
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

// Called by curl for each piece of body. The stored size never exceeds maxBodyBytes, so the
// subtraction cannot wrap: with a limit of 1000 and 900 bytes stored, a piece of 100 fits and one
// of 101 aborts. The flag lets finish() report the size and not curl's general write error.
size_t HttpClient::writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (n > t->maxBodyBytes - t->response.body.size()) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->response.body.insert(t->response.body.end(), data, data + n);
    return n;
}

HttpClient& HttpClient::getInstance() {
    if (!instanceSlot()) instanceSlot() = new HttpClient();
    return *instanceSlot();
}

void HttpClient::freeInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The scheduled update holds a raw pointer to this client, so it goes first. Easy handles then
    // leave the multi handle before either is cleaned up.
    followFrames(false);
    for (auto& t : _transfers) {
        if (!t->easy) continue;
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
        curl_easy_cleanup(t->easy);
    }
    _transfers.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    curl_global_cleanup();
}

HttpClient::RequestId HttpClient::get(const std::string& url, Callback callback, const HttpRequestOptions& options) {
    return start(url, false, WeakRef<Ref>(), std::move(callback), options);
}

HttpClient::RequestId HttpClient::get(const std::string& url, WeakRef<Ref> owner, Callback callback,
                                      const HttpRequestOptions& options) {
    return start(url, true, std::move(owner), std::move(callback), options);
}

HttpClient::RequestId HttpClient::start(const std::string& url, bool owned, WeakRef<Ref> owner, Callback callback,
                                        const HttpRequestOptions& options) {
    auto t = std::make_unique<Transfer>();
    t->id = _nextId++;
    t->owned = owned;
    t->owner = std::move(owner);
    t->callback = std::move(callback);
    t->maxBodyBytes = options.maxBodyBytes;
    RequestId id = t->id;
    followFrames(true);
    // Queues the request as already finished. It has no easy handle, so poll() skips the network
    // and delivers the error on its next run.
    auto refuse = [&](const std::string& why) {
        t->done = true;
        t->response.error = why;
        _transfers.push_back(std::move(t));
        return id;
    };
    if (!isAbsoluteHttpUrl(url)) return refuse("not an absolute http or https URL");
    if (!_multi) return refuse("HTTP is unavailable");
    CURL* easy = curl_easy_init();
    if (!easy) return refuse("HTTP is unavailable");
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Only the web: no file, ftp or other schemes, even through a redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // At least 1 ms, because curl reads 0 as its long default here and as no limit at all for the
    // total time.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(options.connectTimeoutMs, 1L));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(options.totalTimeoutMs, 1L));
    // Stops a transfer early when the server announces too large a size; writeBody covers bodies
    // whose size is not known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    // Leads poll() from a finished easy handle back to its record. The pointer survives the move
    // into _transfers, since only the unique_ptr moves.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        return refuse("HTTP is unavailable");
    }
    _transfers.push_back(std::move(t));
    return id;
}

// Does nothing when the registration is already as wanted or there is no director, so start() can
// call it for every request.
void HttpClient::followFrames(bool follow) {
    Director* director = Director::peekInstance();
    Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    if (!scheduler || scheduler->isUpdateScheduled(this) == follow) return;
    if (follow)
        scheduler->scheduleUpdate(this, 0, false, [this](float) { poll(); });
    else
        scheduler->unscheduleUpdate(this);
}

// Only marks the record. Looking through _delivering as well lets one callback stop another that
// finished in the same poll.
void HttpClient::cancel(RequestId id) {
    for (auto* list : {&_transfers, &_delivering})
        for (auto& t : *list)
            if (t->id == id) t->cancelled = true;
}

size_t HttpClient::getPendingCount() const {
    return size_t(std::count_if(_transfers.begin(), _transfers.end(), [](const auto& t) { return !t->cancelled; }));
}

// Needs a live easy handle, so it runs before release. A 404 that arrives in full counts as
// completed. A transfer that breaks off after its headers keeps the status but loses its partial
// body.
void HttpClient::finish(Transfer& t, int code) {
    t.done = true;
    HttpResponse& r = t.response;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (code == CURLE_OK) {
        r.completed = true;
        return;
    }
    r.body.clear();
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        r.error = "body larger than " + std::to_string(t.maxBodyBytes) + " bytes";
    else if (code == CURLE_OPERATION_TIMEDOUT)
        r.error = "timed out";
    else
        r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(CURLcode(code));
}

void HttpClient::poll() {
    // A callback that polls again would deliver out of order; it waits for the next frame instead.
    if (_polling) return;
    _polling = true;
    auto* multi = static_cast<CURLM*>(_multi);
    auto release = [&](Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    };
    // A vanished owner is turned into a cancellation, so the sweep below has one flag to test.
    // Releasing the handle here keeps curl from spending more work on it.
    for (auto& t : _transfers) {
        if (t->cancelled || t->ownerGone()) {
            t->cancelled = true;
            release(*t);
        }
    }
    if (multi) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            // The message belongs to curl and is gone once its handle is removed, so the result is
            // read before release.
            finish(*t, msg->data.result);
            release(*t);
        }
    }
    // Take out what is finished before calling anyone, so callbacks may start or cancel requests.
    for (auto it = _transfers.begin(); it != _transfers.end();) {
        if ((*it)->done || (*it)->cancelled) {
            _delivering.push_back(std::move(*it));
            it = _transfers.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < _delivering.size(); ++i) {
        Transfer* t = _delivering[i].get();
        // Checked again because an earlier callback in this loop may have cancelled this request
        // or destroyed its owner.
        if (t->cancelled || t->ownerGone() || !t->callback) continue;
        if (!t->response.error.empty())
            logf(LogLevel::INFO, "http: request %llu: %s", (unsigned long long)t->id, t->response.error.c_str());
        Callback callback = std::move(t->callback);
        callback(t->response);
    }
    _delivering.clear();
    // A callback may have started new requests, which are in _transfers by now and keep the frame
    // updates going.
    if (_transfers.empty()) followFrames(false);
    _polling = false;
}

}  // namespace engine
