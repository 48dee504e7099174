// An sdk.json read from arbitrary bytes, then a rewarded video, an interstitial and a banner played through
// the ad stand-in with what was read. Reading may warn; it must never crash, hang or leak, and every delay
// it lets through must be one the stand-in's clock can reach.
#include <cmath>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "sdk/AdMediation.h"
#include "sdk/SdkSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdk::SdkSettings settings = sdk::SdkSettings::Parse(fuzz::AsText(data, size));
    double total =
        settings.interstitial.loadDelay + 2.0 * settings.interstitial.showDelay + settings.banner.loadDelay;
    for (const auto& step : settings.rewarded.steps) total += step.delay;
    if (!std::isfinite(total) || total < 0.0) fuzz::Fail("a delay out of range");
    settings.callbacksFromThread = false;  // threads add nothing to what the loader is fuzzed for

    std::size_t delivered = 0;
    sdk::AdMediation ads(settings, [&delivered](const sdk::PlatformMessage&) { ++delivered; });
    ads.ShowRewardedVideo();
    ads.LoadInterstitial();
    ads.LoadBanner();
    ads.Update(total + 1.0);
    ads.ShowInterstitial();
    ads.Update(total + 1.0);
    if (ads.Pending() != 0) fuzz::Fail("messages left undelivered");
    return 0;
}
