/*
 * Drives an HttpClient against a loopback server and checks how requests end: with a reply, an
 * HTTP error, a network error, a timeout or a cancel. A test starts a request, may attach a
 * callback, and then pumps Poll, mostly through PollUntilDone, until the request reports done. The
 * server runs on its own threads and records what it receives, so the tests can check both what
 * the client reports and what reached the other side. The last test needs no server and covers
 * only the reachability override.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestHttpServer.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;

// Polls as a frame loop would until the request ends or the limit passes.
bool PollUntilDone(HttpClient& client, const HttpRequest& request, std::chrono::milliseconds limit = 5s) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    auto deadline = std::chrono::steady_clock::now() + limit;
    // IsDone is checked before Poll, so a request that has already ended returns without another
    // Poll.
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    // Asked again after the loop, so a request that ended in the very last Poll still counts as
    // done.
    return request.IsDone();
}

class HttpClientTest : public ::testing::Test {
protected:
    // Declared before the client and so destroyed after it: a client with open requests goes away
    // while its server is still up.
    TestHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetDeliversStatusBodyAndHeadersThroughPoll) {
    auto request = client.Get(server.Url("/ok"));
    int calls = 0;
    request->OnDone([&](const HttpRequest& done) {
        ++calls;
        EXPECT_EQ(&done, request.get());
        EXPECT_TRUE(done.IsDone());
    });
    // No Poll has run yet, so the request must still be open even if the server has already
    // answered.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(client.Pending(), 1u);

    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_FALSE(request->IsError());
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Body(), "hello from ok");
    // The server sends this header as "X-Test", so the lookup has to ignore case.
    EXPECT_EQ(request->ResponseHeader("x-test"), "yes");
    EXPECT_TRUE(request->ErrorText().empty());
    EXPECT_EQ(request->Url(), server.Url("/ok"));
    EXPECT_EQ(client.Pending(), 0u);
    // One more Poll after the end must not run the callback again, which is why the count below
    // stays at 1.
    client.Poll();
    EXPECT_EQ(calls, 1);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
}

TEST_F(HttpClientTest, PostSendsFieldsAsEscapedForm) {
    auto request = client.Post(server.Url("/echo"), {{"name", "a b&c=d"}, {"city", "Zürich"}, {"empty", ""}});
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_FALSE(request->IsError()) << request->ErrorText();
    // Fields keep their order. A space becomes %20 and not a plus sign, & and = inside a value
    // become %26 and %3D, ü becomes its two UTF-8 bytes C3 BC, and an empty value still sends its
    // name and the equals sign.
    EXPECT_EQ(request->Body(), "name=a%20b%26c%3Dd&city=Z%C3%BCrich&empty=");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
    EXPECT_EQ(server.Requests()[0].contentType, "application/x-www-form-urlencoded");
}

// An empty field list must not turn the request into a GET. The echo route returns the body it
// got, so the empty reply shows that nothing was sent.
TEST_F(HttpClientTest, PostWithoutFieldsIsStillAPost) {
    auto request = client.Post(server.Url("/echo"), {});
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Body(), "");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
}

// The server did answer here, so status and body stay readable and the error text is the reply's
// status line. That sets this case apart from a network error, where the status is 0.
TEST_F(HttpClientTest, ErrorStatusIsAnHttpErrorThatKeepsItsBody) {
    auto request = client.Get(server.Url("/fail"));
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_TRUE(request->IsError());
    EXPECT_TRUE(request->IsHttpError());
    EXPECT_FALSE(request->IsNetworkError());
    EXPECT_EQ(request->StatusCode(), 500);
    EXPECT_EQ(request->Body(), "server broke");
    EXPECT_EQ(request->ErrorText(), "HTTP/1.1 500 Internal Server Error");
}

TEST_F(HttpClientTest, RedirectIsFollowedToTheFinalAnswer) {
    auto request = client.Get(server.Url("/redirect"));
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_FALSE(request->IsError()) << request->ErrorText();
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Body(), "hello from ok");
    EXPECT_EQ(request->ResponseHeader("Location"), "");  // headers of the 302 are not mixed in
}

TEST_F(HttpClientTest, SlowAnswerTimesOutWithinTheLimit) {
    auto start = std::chrono::steady_clock::now();
    // The slow route never answers and holds the connection open, so only this limit of 0.2
    // seconds can end the request.
    auto request = client.Get(server.Url("/slow"), 0.2f);
    bool called = false;
    request->OnDone([&](const HttpRequest&) { called = true; });
    ASSERT_TRUE(PollUntilDone(client, *request, 5s));
    // The bound is far above 0.2 seconds so that a busy machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // A timeout still runs the callback, unlike a cancel.
    EXPECT_TRUE(called);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_TRUE(request->Body().empty());
    EXPECT_NE(request->ErrorText().find("timed out"), std::string::npos) << request->ErrorText();
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkError) {
    auto request = client.Get("http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/ok");
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_FALSE(request->ErrorText().empty());
}

// Expects a url to end as a network error without a body. The trace names the url in failures,
// since callers run this for several. The ASSERT leaves only this helper, so the caller carries on
// with its next url.
void ExpectRefused(HttpClient& client, const std::string& url) {
    SCOPED_TRACE(url);
    auto request = client.Get(url);
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_TRUE(request->Body().empty());
    EXPECT_FALSE(request->ErrorText().empty());
}

// The server sends a complete 200 status line, then stops inside a header name and closes. The
// status must still read 0, because a reply counts only once its headers are complete.
TEST_F(HttpClientTest, AReplyCutInsideItsHeadersIsANetworkError) {
    auto request = client.Get(server.Url("/cut-headers"));
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_EQ(request->ErrorText(), "Reply ended inside its headers");
}

TEST_F(HttpClientTest, ABodyOverTheCapIsANetworkError) {
    // The default cap is 16 * 1048576 = 16777216 bytes.
    EXPECT_EQ(client.MaxBodyBytes(), 16u << 20);
    client.SetMaxBodyBytes(1000);
    // The sized paths announce their length, while the stream paths send none and end when the
    // connection closes, so the cap must hold in both cases. A body of exactly 1000 bytes passes
    // and 1001 fails.
    const struct {
        const char* path;
        bool error;
    } cases[] = {
        {"/sized/1000", false}, {"/sized/1001", true}, {"/stream/1000", false}, {"/stream/5000", true}};
    for (const auto& c : cases) {
        auto request = client.Get(server.Url(c.path));
        ASSERT_TRUE(PollUntilDone(client, *request)) << c.path;
        EXPECT_EQ(request->IsNetworkError(), c.error) << c.path;
        // A body over the cap is dropped whole and not cut to 1000 bytes.
        EXPECT_EQ(request->Body().size(), c.error ? 0u : 1000u) << c.path;
        EXPECT_EQ(request->ErrorText(), c.error ? "Reply body larger than 1000 bytes" : "") << c.path;
    }
}

TEST_F(HttpClientTest, RefusesOtherSchemesWithoutConnecting) {
    // The port belongs to the running server, so a client that did try ftp or gopher would show up
    // in its connection count.
    const std::string port = std::to_string(server.Port());
    for (const std::string& url : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + port + "/ok",
                                   "gopher://127.0.0.1:" + port + "/ok", std::string()}) {
        ExpectRefused(client, url);
    }
    // Connections are counted on accept, before anything is read, so even one that never sends an
    // HTTP request would be seen.
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(HttpClientTest, RefusesRedirectsToOtherSchemesAndEndlessRedirects) {
    ExpectRefused(client, server.Url("/to-file"));
    // Only the request that got the redirect arrives; its file target is never fetched.
    EXPECT_EQ(server.Requests().size(), 1u);
    ExpectRefused(client, server.Url("/loop"));
    // One request from the check above, one first request to the loop, then one for each redirect
    // followed, which gives 2 + MaxRedirects.
    EXPECT_EQ(server.Requests().size(), 2u + HttpClient::MaxRedirects);
}

TEST_F(HttpClientTest, CancelledRequestsEndAsAbortedWithoutCallbacks) {
    auto first = client.Get(server.Url("/slow"));
    auto second = client.Get(server.Url("/slow"));
    auto third = client.Get(server.Url("/slow"));
    int calls = 0;
    for (auto* request : {&first, &second, &third}) {
        (*request)->OnDone([&](const HttpRequest&) { ++calls; });
    }
    // One Poll first, so the cancels meet requests the client has already worked on.
    client.Poll();

    client.Cancel(first);
    // Cancel ends the request at once, without a Poll, and leaves the other two open.
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(client.Pending(), 2u);
    client.CancelAll();
    EXPECT_EQ(client.Pending(), 0u);
    for (auto* request : {&first, &second, &third}) {
        EXPECT_TRUE((*request)->IsNetworkError());
        EXPECT_EQ((*request)->ErrorText(), "Request aborted");
    }
    // A later Poll must not deliver callbacks for requests that were cancelled.
    client.Poll();
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsPendingRequests) {
    // Held outside the inner scope, so the request can still be read after its client is gone.
    std::shared_ptr<HttpRequest> request;
    bool called = false;
    {
        HttpClient shortLived;
        request = shortLived.Get(server.Url("/slow"));
        request->OnDone([&](const HttpRequest&) { called = true; });
        shortLived.Poll();
    }
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, CallbacksMayStartAndCancelRequests) {
    auto slow = client.Get(server.Url("/slow"));
    auto first = client.Get(server.Url("/ok"));
    std::shared_ptr<HttpRequest> followUp;
    // Runs inside Poll, so the client's set of requests both shrinks and grows while it is
    // delivering results.
    first->OnDone([&](const HttpRequest&) {
        client.Cancel(slow);
        followUp = client.Get(server.Url("/echo"));
    });
    ASSERT_TRUE(PollUntilDone(client, *first));
    // Shows that the callback had already run when PollUntilDone returned.
    ASSERT_NE(followUp, nullptr);
    EXPECT_TRUE(slow->IsNetworkError());
    ASSERT_TRUE(PollUntilDone(client, *followUp));
    EXPECT_EQ(followUp->StatusCode(), 200);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    auto failing = client.Get(server.Url("/ok"));
    auto other = client.Get(server.Url("/fail"));
    failing->OnDone([](const HttpRequest&) { throw std::runtime_error("handler broke"); });
    bool otherCalled = false;
    other->OnDone([&](const HttpRequest&) { otherCalled = true; });
    LogCapture capture;
    // A loop of its own instead of PollUntilDone, because two requests must end and every Poll has
    // to be checked for a leaking exception.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!(failing->IsDone() && other->IsDone()) && std::chrono::steady_clock::now() < deadline) {
        EXPECT_NO_THROW(client.Poll());
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(otherCalled);
    EXPECT_TRUE(capture.Contains("handler broke", LogLevel::Error));
}

TEST(HttpClientReachabilityTest, OverrideWinsUntilCleared) {
    HttpClient client;
    // The detected value depends on the machine, so it is only compared with itself after the
    // override is cleared.
    const Reachability detected = client.GetReachability();
    for (Reachability value : {Reachability::NotReachable, Reachability::ReachableViaCarrier,
                               Reachability::ReachableViaLocalArea}) {
        client.SetReachabilityOverride(value);
        EXPECT_EQ(client.GetReachability(), value);
    }
    client.SetReachabilityOverride(std::nullopt);
    EXPECT_EQ(client.GetReachability(), detected);
}

}  // namespace
}  // namespace engine
