#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;

/// One HTTP exchange made by an HttpClient. The client fills it in from Poll() on the main thread; a routine
/// waits for it with `co_await Await(request)` and then reads the outcome.
///
/// Outcomes: a network error (no connection, timeout, refused scheme, aborted) leaves StatusCode() at 0, or
/// at the last status seen, and sets IsNetworkError(); an answer with status >= 400 sets IsHttpError() and
/// keeps its body. IsError() is true in both cases; ErrorText() then says why.
class HttpRequest {
public:
    /// The header lines of the final answer, as name and value in the order received.
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    /// Builds a request for the url; only the client starts it.
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}

    /// True once the exchange has ended, with an answer, an error or by cancellation.
    bool IsDone() const { return done_; }
    /// True for a network error or an answer whose status is 400 or more.
    bool IsError() const { return IsNetworkError() || IsHttpError(); }
    /// True when no complete answer arrived: connection failure, timeout, refused scheme, cancellation.
    bool IsNetworkError() const { return done_ && networkError_; }
    /// True when an answer arrived with a status of 400 or more.
    bool IsHttpError() const { return done_ && !networkError_ && statusCode_ >= 400; }
    /// The HTTP status of the answer, 0 when none arrived.
    long StatusCode() const { return statusCode_; }
    /// The body of the answer (also of an error status); empty until done and after a network error.
    const std::string& Body() const { return body_; }
    /// Why the request failed ("HTTP/1.1 500 Internal Server Error", "Timeout was reached"); empty on
    /// success.
    const std::string& ErrorText() const { return errorText_; }
    /// The url the request was made for.
    const std::string& Url() const { return url_; }
    /// The header lines of the final answer.
    const HeaderList& ResponseHeaders() const { return headers_; }
    /// The value of the first answer header with the name (case-insensitive), empty when absent.
    std::string ResponseHeader(const std::string& name) const;
    /// Sets the function called once, from HttpClient::Poll(), when the request ends. Not called when the
    /// request is cancelled or its client is destroyed.
    void OnDone(std::function<void(const HttpRequest&)> callback) { onDone_ = std::move(callback); }

private:
    friend class HttpClient;

    std::string url_;
    bool done_ = false;
    bool networkError_ = false;
    long statusCode_ = 0;
    std::string body_;
    std::string errorText_;
    std::string statusLine_;
    HeaderList headers_;
    std::function<void(const HttpRequest&)> onDone_;
};

}  // namespace engine
