// A message from the platform bridge replaced by arbitrary bytes, delivered to the receiver as the
// protocol's OnMessage while a rewarded video waits for its answers. A message may be refused with a
// warning; a refused one must change nothing, and none may crash, hang or leak.
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/ads/AdSdkEvents.h"
#include "sdk/Activity.h"

namespace {

struct State {
    bool requestedIDFA, isClosed, isRewarded;
    int raised;
    bool operator==(const State&) const = default;
};

int raised = 0;

State Now() {
    using game::AdSdkEvents;
    return {AdSdkEvents::requestedIDFA, AdSdkEvents::isClosed, AdSdkEvents::isRewarded, raised};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using game::AdSdkEvents;
    fuzz::QuietLog();
    static auto app = fuzz::ScratchApp("Scenes");
    static AdSdkEvents* receiver = [] {
        sdk::Activity::Reset({}, {});
        engine::Node::Create("Dispatcher")->AddComponent<game::Utils::MainThreadDispatcher>();
        return engine::Node::Create("Receiver")->AddComponent<AdSdkEvents>();
    }();
    static game::EventToken token;
    AdSdkEvents::ResetForTests();
    AdSdkEvents::self = receiver;
    auto count = [] { ++raised; };
    AdSdkEvents::onRewardedVideoAdOpenedEvent.Subscribe(token, count);
    AdSdkEvents::onRewardedVideoAdClosedEvent.Subscribe(token, count);
    AdSdkEvents::onRewardedVideoAdEndedEvent.Subscribe(token, count);
    AdSdkEvents::onRewardedVideoAdShowFailedEvent.Subscribe(token, [](game::AdError) { ++raised; });
    AdSdkEvents::onRewardedVideoAdRewardedEvent.Subscribe(token, [](const game::AdPlacement*) { ++raised; });
    AdSdkEvents::onInterstitialAdReadyEvent.Subscribe(token, count);
    AdSdkEvents::onInterstitialAdClosedEvent.Subscribe(token, count);
    AdSdkEvents::onInterstitialAdLoadFailedEvent.Subscribe(token, [](game::AdError) { ++raised; });

    const State before = Now();
    engine::LogCapture log;
    receiver->OnMessage(std::string(fuzz::AsText(data, size)));
    const bool refused = log.Count(engine::LogLevel::Warning) != 0;
    if (refused && !(Now() == before)) fuzz::Fail("a refused message changed the state");
    app->Step();  // what the message queued runs
    return 0;
}
