/*
 * Posts a form over HTTP in a coroutine and hands the outcome to one of two callbacks. With no
 * application or a request error, failed runs; otherwise success runs, and an empty callback is
 * skipped. If the routine is destroyed while waiting, neither runs and the unfinished request is
 * cancelled.
 */
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/scene/RoutineWaits.h"
#include "game/core/GameHelper.h"

namespace game {

namespace {

/// Cancels the request when the routine ends before it is done.
struct PendingRequest {
    engine::HttpClient* http;
    std::shared_ptr<engine::HttpRequest> request;
    ~PendingRequest() {
        if (request && !request->IsDone()) http->Cancel(request);
    }
};

}  // namespace

// The arguments are taken by value because the coroutine frame must still hold them after the
// caller's own objects are gone.
engine::Routine GameHelper::WebPost(std::string url, std::map<std::string, std::string> fields,
                                    std::function<void(const std::string&)> success,
                                    std::function<void(const std::string&)> failed) {
    std::string names;
    std::vector<std::pair<std::string, std::string>> form;
    for (auto& [name, value] : fields) {
        names += (names.empty() ? "" : ", ") + name;
        form.emplace_back(name, value);
    }
    engine::Log::Debug("WebPost {}: fields {}", url, names);
    engine::App* app = engine::App::Current();
    if (!app) {
        engine::Log::Error("WebPost {}: no application runs", url);
        if (failed) failed("no application");
        co_return;
    }
    // Declared before the wait so that destroying the suspended frame runs its destructor. Its
    // shared pointer also keeps the request alive while the callbacks run.
    PendingRequest pending{&app->Http(), app->Http().Post(url, form)};
    co_await engine::Await(pending.request);
    const auto& request = *pending.request;
    if (request.IsError()) {
        engine::Log::Debug(request.ErrorText());
        if (failed) failed(request.ErrorText());
        co_return;
    }
    engine::Log::Debug("POST successful!");
    std::string headers;
    for (const auto& [name, value] : request.ResponseHeaders()) headers += name + ": \t[" + value + "]\n";
    engine::Log::Debug(headers);
    engine::Log::Debug("WebPost {}: reply of {} bytes", url, request.Body().size());
    if (success) success(request.Body());
}

}  // namespace game
