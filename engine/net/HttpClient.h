#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

/// How the device can reach the internet.
enum class Reachability { NotReachable = 0, ReachableViaCarrier = 1, ReachableViaLocalArea = 2 };

/// HTTP GET and POST over libcurl, driven from the main thread: requests run while Poll() is called (once per
/// frame by the App) and never block it; no thread is started. Only http and https urls are accepted, TLS
/// peers are always verified and redirects are followed up to a small limit. Destroying the client aborts
/// what is still pending.
class HttpClient {
public:
    /// The time limit used when a request passes 0.
    static constexpr float DefaultTimeoutSeconds = 30.0f;
    /// The most redirects followed for one request.
    static constexpr long MaxRedirects = 5;
    /// The largest reply body taken unless SetMaxBodyBytes says otherwise (16 MiB).
    static constexpr size_t DefaultMaxBodyBytes = size_t{16} << 20;

    /// Creates an idle client.
    HttpClient();
    /// Aborts every pending request; their callbacks do not run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET of the url; timeoutSeconds limits the whole exchange (0 = DefaultTimeoutSeconds).
    std::shared_ptr<HttpRequest> Get(const std::string& url, float timeoutSeconds = 0);
    /// Starts a POST of the fields as an application/x-www-form-urlencoded body, names and values escaped.
    std::shared_ptr<HttpRequest> Post(const std::string& url,
                                      const std::vector<std::pair<std::string, std::string>>& formFields,
                                      float timeoutSeconds = 0);
    /// Advances every transfer without blocking and completes the ended ones, calling their callbacks.
    void Poll();
    /// Number of requests started and not yet done.
    size_t Pending() const;
    /// Ends the request at once as a network error ("Request aborted"); its callback does not run.
    void Cancel(const std::shared_ptr<HttpRequest>& request);
    /// Cancels every pending request.
    void CancelAll();

    /// How the internet can be reached: any non-loopback interface that is up counts as the local area, a
    /// cellular-data interface alone as the carrier; an override set for tests wins.
    Reachability GetReachability() const;
    /// Replaces the detected reachability with the value, or goes back to detection with std::nullopt.
    void SetReachabilityOverride(std::optional<Reachability> reachability);
    /// The largest reply body a request takes; a larger reply ends as a network error and what arrived of
    /// it is freed at once. Applies to requests started afterwards.
    size_t MaxBodyBytes() const { return maxBodyBytes_; }
    /// Sets the largest reply body (at least one byte).
    void SetMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes > 0 ? bytes : 1; }

private:
    struct Impl;
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    std::shared_ptr<HttpRequest> Start(const std::string& url, float timeoutSeconds, const FormFields* form);

    std::unique_ptr<Impl> impl_;
    std::optional<Reachability> reachabilityOverride_;
    size_t maxBodyBytes_ = DefaultMaxBodyBytes;
};

}  // namespace engine
