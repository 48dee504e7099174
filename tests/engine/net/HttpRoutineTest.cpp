/*
 * Checks that a routine can wait for an HTTP request while the App runs frames. Fetcher starts a
 * request through the current App, suspends, and copies the reply into its fields when it resumes.
 * The tests step the App until a condition holds. One checks the reply the routine saw, the other
 * destroys the owner first and checks that the request still ends but the routine does not go on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestHttpServer.h"
#include "engine/app/App.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Fetches a url the way game code does: start the request, wait in a routine, read the answer.
class Fetcher : public ComponentOf<Fetcher> {
public:
    // The url is taken by value so that it lives in the coroutine frame; a reference to the
    // temporary from server.Url would dangle after the calling statement.
    Routine Fetch(std::string url) {
        // Needs a living App, so the tests create one before they start the routine.
        request = App::Current()->Http().Get(url);
        co_await Await(request);
        ++resumes;
        resumedFrame = Time::FrameCount();
        status = request->StatusCode();
        body = request->Body();
    }

    // Static, so it can be read after the component has been destroyed.
    static inline int resumes = 0;
    std::shared_ptr<HttpRequest> request;
    // Stays at -1 until the routine resumes; the first test waits for it to reach 0 or more.
    int64_t resumedFrame = -1;
    long status = 0;
    std::string body;
};

class HttpRoutineTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's directory.
    HttpRoutineTest() : dir(fs::temp_directory_path() / ("redoubt-net-" + std::to_string(::getpid()))) {}
    // Each test's App is a local of the test body, so it is gone before its directory is removed.
    ~HttpRoutineTest() override { fs::remove_all(dir); }

    AppConfig Config() const {
        AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        return config;
    }

    // Steps frames (with a little real time for the server) until the condition holds or the limit passes.
    template <typename Condition>
    bool StepUntil(App& app, Condition condition) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            app.Step();
            std::this_thread::sleep_for(1ms);
        }
        return condition();
    }

    fs::path dir;
    test::TestHttpServer server;
};

TEST_F(HttpRoutineTest, RoutineResumesWithTheReplyWhileFramesRun) {
    App app(Config());
    auto* fetcher = Node::Create("fetcher")->AddComponent<Fetcher>();
    fetcher->StartRoutine(fetcher->Fetch(server.Url("/ok")));
    const int64_t startFrame = Time::FrameCount();
    // Set already, because StartRoutine has run the routine up to its co_await.
    ASSERT_NE(fetcher->request, nullptr);
    EXPECT_FALSE(fetcher->request->IsDone());

    ASSERT_TRUE(StepUntil(app, [&] { return fetcher->resumedFrame >= 0; }));
    EXPECT_GT(fetcher->resumedFrame, startFrame);
    EXPECT_EQ(fetcher->status, 200);
    EXPECT_EQ(fetcher->body, "hello from ok");
    EXPECT_EQ(app.Http().Pending(), 0u);
}

TEST_F(HttpRoutineTest, DestroyedOwnerIsNotResumedWhenTheReplyArrives) {
    App app(Config());
    // The counter is shared by all tests in the process, so it must start from zero here.
    Fetcher::resumes = 0;
    Node* node = Node::Create("fetcher");
    auto* fetcher = node->AddComponent<Fetcher>();
    fetcher->StartRoutine(fetcher->Fetch(server.Url("/ok")));
    // Keeps the request alive and reachable, since fetcher must not be used after its node is
    // destroyed.
    std::shared_ptr<HttpRequest> request = fetcher->request;
    Object::Destroy(node);
    app.Step();

    ASSERT_TRUE(StepUntil(app, [&] { return request->IsDone(); }));
    // One more frame after the reply, to give a wrongly kept routine the chance to resume.
    app.Step();
    // The status shows that the request ran to its end and was not aborted along with its owner.
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(Fetcher::resumes, 0);
}

}  // namespace
}  // namespace engine
