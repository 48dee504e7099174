/*
 * Runs HTTP exchanges side by side on one curl multi handle. Starting a request sets up an easy
 * handle and a Transfer, which curl's callbacks fill with headers and body while Poll() drives the
 * transfers. When one ends, Poll() moves the result into the shared HttpRequest and then calls its
 * callback. Requests that could not start wait in a second list, so their failure is also
 * delivered from Poll(). An easy handle has to leave the multi handle before it is cleaned up, and
 * its Transfer must live until then because curl holds pointers into it.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* AllowedProtocols = "http,https";
constexpr const char* AbortedText = "Request aborted";

// What curl reports while a transfer runs; moved into the request when it ends.
struct Transfer {
    // A plain pointer that this struct does not free: whoever drops a Transfer cleans up the
    // handle first.
    CURL* easy = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::string body;
    std::string statusLine;
    HttpRequest::HeaderList headers;
    bool headersEnded = false;  // the blank line after the last answer's headers arrived
    size_t maxBody = HttpClient::DefaultMaxBodyBytes;
    bool bodyTooLarge = false;
    // curl writes its message here during the transfer; an empty string means it gave no detail,
    // and Poll() falls back to the text for the result code.
    char error[CURL_ERROR_SIZE] = {};
};

// Global setup has to come before other curl use, and several clients may be created, so the first
// one does it for all of them.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a view into the caller's text, without a copy: " text/html\r\n" becomes "text/html". A
// blank header line becomes empty, which OnHeader takes as the end of the block.
std::string_view TrimLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// A body past the cap stops the transfer (curl ends it with a write error) and frees what arrived.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Compares with the room left rather than adding sizes, which could overflow; the min keeps
    // the subtraction from wrapping. With a cap of 100 and 90 held, 10 more bytes fit and 11 do
    // not.
    if (bytes > transfer->maxBody - std::min(transfer->maxBody, transfer->body.size())) {
        transfer->bodyTooLarge = true;
        // Swapping with an empty string releases the memory, which clear() need not do.
        std::string().swap(transfer->body);
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Each answer in a redirect chain starts with its status line; only the last answer's headers are kept.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line = TrimLine(std::string_view(data, size * count));
    // Tested before the colon search, since a status line may itself contain a colon.
    if (line.starts_with("HTTP/")) {
        transfer->statusLine = std::string(line);
        transfer->headers.clear();
        transfer->headersEnded = false;
    } else if (line.empty()) {
        transfer->headersEnded = true;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon only, so "Host: a:80" gives "Host" and "a:80".
        transfer->headers.emplace_back(std::string(TrimLine(line.substr(0, colon))),
                                       std::string(TrimLine(line.substr(colon + 1))));
    }
    // curl aborts the transfer on a different count, so a line without a colon is skipped but
    // still reported as taken.
    return size * count;
}

long TimeoutMilliseconds(float seconds) {
    // The negated test sends zero, negative and NaN limits to the default.
    if (!(seconds > 0)) seconds = HttpClient::DefaultTimeoutSeconds;
    // A day is far beyond any sensible limit and keeps the conversion to milliseconds in range.
    double milliseconds = std::min(static_cast<double>(seconds), 86400.0) * 1000.0;
    // 1.5 seconds gives 1500. A tiny limit such as 0.0001 rounds to 0, which curl reads as no
    // limit at all, so the result is at least 1.
    return std::max(1L, std::lround(milliseconds));
}

// Goes by the start of the name alone: "rmnet0" matches, "wlan0" does not.
bool IsCellularInterface(std::string_view name) {
    for (std::string_view prefix : {"rmnet", "ccmni", "pdp", "wwan"}) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

// A cellular interface is only noted and the walk goes on, while another kind settles the answer
// at once, so the order of the list does not matter. A failed listing counts as not reachable.
Reachability DetectReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    Reachability found = Reachability::NotReachable;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // The system also lists interfaces that have no address.
        if (entry->ifa_addr == nullptr) continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
        if (!IsCellularInterface(entry->ifa_name)) {
            found = Reachability::ReachableViaLocalArea;
            break;
        }
        found = Reachability::ReachableViaCarrier;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

// A request that is still pending sits in one of these two lists, and Pending() adds up their
// sizes.
struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Requests curl would not take; they end at the next Poll() like any other failure.
    std::vector<std::shared_ptr<HttpRequest>> refused;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    // If this gives null, Start() refuses every request and Poll() has no transfers to drive.
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The transfers must be off the multi handle before it is cleaned up.
    CancelAll();
    if (impl_->multi != nullptr) curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, float timeoutSeconds) {
    return Start(url, timeoutSeconds, nullptr);
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, const FormFields& formFields,
                                              float timeoutSeconds) {
    return Start(url, timeoutSeconds, &formFields);
}

// Returns a request even when the start fails. The error is stored at once but done_ stays false
// until Poll(), so a caller can still set OnDone on the returned object and be told.
std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, float timeoutSeconds,
                                               const FormFields* form) {
    auto request = std::make_shared<HttpRequest>(url);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->maxBody = maxBodyBytes_;
    CURL* easy = impl_->multi != nullptr ? curl_easy_init() : nullptr;
    transfer->easy = easy;
    // After the first failure the guarded steps are skipped and the function falls through to the
    // single failure exit.
    bool ok = easy != nullptr;
    ok = ok && curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // Other schemes (file, ftp, ...) are refused outright and as redirect targets.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, AllowedProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols) == CURLE_OK;
    if (ok) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for its timeouts, which is unsuitable in a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(timeoutSeconds));
        // A declared length over the cap is refused before any of the body arrives.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes_));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        // The Transfer lives on the heap, so this address stays good when the unique_ptr is moved
        // into the list.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    }
    if (ok && form != nullptr) {
        std::string body;
        for (const auto& [name, value] : *form) {
            // Escaping keeps separators inside a value from splitting it: the field "a b" with
            // value "1&2" becomes a%20b=1%262.
            char* escapedName = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
            char* escapedValue = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
            ok = escapedName != nullptr && escapedValue != nullptr;
            if (ok) {
                if (!body.empty()) body += '&';
                body.append(escapedName).append("=").append(escapedValue);
            }
            // Freed before the loop can break, so a pair with one failed half does not leak the
            // other; curl_free accepts null.
            curl_free(escapedName);
            curl_free(escapedValue);
            if (!ok) break;
        }
        // Sets POST with the form content type; the body is copied, so it need not outlive this call.
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
    }
    ok = ok && curl_multi_add_handle(impl_->multi, easy) == CURLM_OK;
    if (!ok) {
        if (easy != nullptr) curl_easy_cleanup(easy);
        request->errorText_ = "Request could not be started";
        request->networkError_ = true;
        impl_->refused.push_back(request);
        return request;
    }
    impl_->transfers.push_back(std::move(transfer));
    return request;
}

// Works in two phases: first it settles everything that has ended, then it runs the callbacks.
void HttpClient::Poll() {
    std::vector<std::shared_ptr<HttpRequest>> ended;
    // Taking the list over leaves an empty one, so a request refused during a callback waits for
    // the next Poll().
    ended.swap(impl_->refused);
    for (auto& request : ended) request->done_ = true;
    if (!impl_->transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message is no longer valid once the handle is removed, so both values are copied
            // out first.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                                   [easy](const auto& t) { return t->easy == easy; });
            if (it == impl_->transfers.end()) continue;
            Transfer& transfer = **it;
            HttpRequest& request = *transfer.request;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request.statusCode_);
            request.statusLine_ = std::move(transfer.statusLine);
            request.headers_ = std::move(transfer.headers);
            // Checked before the result code, because stopping in OnBody reaches here as a general
            // write error whose text would not mention the size.
            if (transfer.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                request.networkError_ = true;
                request.errorText_ = "Reply body larger than " + std::to_string(transfer.maxBody) + " bytes";
            } else if (result != CURLE_OK) {
                request.networkError_ = true;
                request.errorText_ = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(result);
            } else if (!transfer.headersEnded) {
                // The connection closed inside the header block: no complete answer arrived.
                request.networkError_ = true;
                request.statusCode_ = 0;
                request.errorText_ = "Reply ended inside its headers";
            } else {
                request.body_ = std::move(transfer.body);
                // An error status still counts as a complete answer, so the body is kept. The text
                // is the status line, or for instance "HTTP error 404" without one.
                if (request.statusCode_ >= 400) {
                    request.errorText_ = !request.statusLine_.empty()
                                             ? request.statusLine_
                                             : "HTTP error " + std::to_string(request.statusCode_);
                }
            }
            request.done_ = true;
            // Shares ownership before the erase below destroys the Transfer and its reference to
            // the request.
            ended.push_back(transfer.request);
            curl_multi_remove_handle(impl_->multi, easy);
            curl_easy_cleanup(easy);
            impl_->transfers.erase(it);
        }
    }
    // Callbacks run last: they may start or cancel requests.
    for (auto& request : ended) {
        // Moved out first, so it runs once and what it captured is released after the call.
        auto callback = std::move(request->onDone_);
        request->onDone_ = nullptr;
        // An earlier callback in this loop may have cancelled this request, which leaves no
        // callback to run.
        if (!callback) continue;
        try {
            callback(*request);
        } catch (const std::exception& error) {
            Log::Error("HTTP callback for {0} failed: {1}", request->url_, error.what());
        }
    }
}

size_t HttpClient::Pending() const {
    return impl_->transfers.size() + impl_->refused.size();
}

void HttpClient::Cancel(const std::shared_ptr<HttpRequest>& request) {
    if (!request) return;
    // Dropped even for a finished request, whose callback may still be waiting in Poll(); its
    // outcome stays as it is.
    request->onDone_ = nullptr;
    if (request->done_) return;
    auto& transfers = impl_->transfers;
    auto it = std::find_if(transfers.begin(), transfers.end(),
                           [&](const auto& t) { return t->request == request; });
    if (it != transfers.end()) {
        curl_multi_remove_handle(impl_->multi, (*it)->easy);
        curl_easy_cleanup((*it)->easy);
        transfers.erase(it);
    }
    std::erase(impl_->refused, request);
    request->body_.clear();
    request->errorText_ = AbortedText;
    request->networkError_ = true;
    request->done_ = true;
}

// Passes copies of the pointers, since Cancel() removes the very list entry that a reference would
// point to. Each call shortens a list, which ends the loops.
void HttpClient::CancelAll() {
    while (!impl_->transfers.empty()) Cancel(std::shared_ptr<HttpRequest>(impl_->transfers.back()->request));
    while (!impl_->refused.empty()) Cancel(std::shared_ptr<HttpRequest>(impl_->refused.back()));
}

Reachability HttpClient::GetReachability() const {
    return reachabilityOverride_ ? *reachabilityOverride_ : DetectReachability();
}

void HttpClient::SetReachabilityOverride(std::optional<Reachability> reachability) {
    reachabilityOverride_ = reachability;
}

}  // namespace engine
