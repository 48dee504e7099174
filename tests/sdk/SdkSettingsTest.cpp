/*
 * Checks how JSON text turns into SDK settings, first through Parse with a full document and with
 * faulty ones, then through Load, which reads sdk.json from a folder. Faulty input does not stop
 * parsing: the affected value keeps its default and a warning is logged, which the tests count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "sdk/SdkSettings.h"

namespace {

TEST(SdkSettings, ReadsEverySection) {
    // Values such as a false fill and "after_close" differ from the defaults, so a key the parser
    // skipped would be noticed.
    auto s = sdk::SdkSettings::Parse(R"({
        "ads": {"thread": true,
                "rewarded": {"fill": false, "showFails": true, "reward": "after_close",
                             "steps": [{"callback": "closed", "delay": 2}, {"callback": "rewarded"}]},
                "interstitial": {"fill": false, "click": true, "loadDelay": 1.5, "showDelay": 0},
                "banner": {"fill": false, "loadDelay": 3}},
        "prompts": {"rating": "rated", "consent": false},
        "config": {"ads_interstitial_time": "45", "cfg_ver": "B"}})");
    EXPECT_TRUE(s.callbacksFromThread);
    EXPECT_FALSE(s.rewarded.fill);
    EXPECT_TRUE(s.rewarded.showFails);
    EXPECT_EQ(s.rewarded.reward, "after_close");
    ASSERT_EQ(s.rewarded.steps.size(), 2u);
    EXPECT_EQ(s.rewarded.steps[0].callback, "closed");
    EXPECT_EQ(s.rewarded.steps[0].delay, 2.0);
    // The second step names no delay, which reads as zero.
    EXPECT_EQ(s.rewarded.steps[1].delay, 0.0);
    EXPECT_FALSE(s.interstitial.fill);
    EXPECT_TRUE(s.interstitial.click);
    EXPECT_EQ(s.interstitial.loadDelay, 1.5);
    EXPECT_EQ(s.interstitial.showDelay, 0.0);
    EXPECT_FALSE(s.banner.fill);
    EXPECT_EQ(s.banner.loadDelay, 3.0);
    EXPECT_EQ(s.prompts.rating, "rated");
    EXPECT_FALSE(s.prompts.consent);
    EXPECT_EQ(s.config.at("ads_interstitial_time"), "45");
    EXPECT_EQ(s.config.at("cfg_ver"), "B");
}

TEST(SdkSettings, BadValuesKeepTheirDefaultsWithAWarning) {
    const sdk::SdkSettings defaults;
    struct Case {
        const char* text;
        std::size_t warnings;
    };
    // Each bad value warns once and on its own: the fourth case has a string for thread, a number
    // for fill and an unknown reward, hence three. The number 0 does not count as false. 1e308 is
    // a valid finite number but is still refused as a delay, so delays have an upper limit as well
    // as a lower one.
    const Case cases[] = {
        {"not json", 1},
        {"[1, 2]", 1},
        {R"({"ads": 3})", 1},
        {R"({"ads": {"thread": "yes", "rewarded": {"fill": 0, "reward": "twice"}}})", 3},
        {R"({"ads": {"rewarded": {"steps": [{"callback": "exploded"}]}}})", 1},
        {R"({"ads": {"rewarded": {"steps": [{"callback": "opened", "delay": -1}]}}})", 1},
        {R"({"ads": {"interstitial": {"loadDelay": 1e308}, "banner": {"loadDelay": "soon"}}})", 2},
        {R"({"config": {"n": 3, "m": null}})", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps warnings from earlier cases out of the count.
        engine::LogCapture capture;
        auto s = sdk::SdkSettings::Parse(c.text);
        EXPECT_EQ(capture.Lines().size(), c.warnings);
        EXPECT_EQ(s.callbacksFromThread, defaults.callbacksFromThread);
        EXPECT_TRUE(s.rewarded.fill);
        EXPECT_EQ(s.rewarded.reward, "normal");
        EXPECT_EQ(s.interstitial.loadDelay, defaults.interstitial.loadDelay);
        EXPECT_EQ(s.banner.loadDelay, defaults.banner.loadDelay);
        // Config accepts strings only; the number and the null in the last case are dropped, not
        // converted.
        EXPECT_TRUE(s.config.empty());
    }
}

TEST(SdkSettings, AMissingFileGivesTheDefaults) {
    auto folder = std::filesystem::temp_directory_path() / "redoubt-sdk-settings-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The folder exists but holds no sdk.json yet.
    EXPECT_TRUE(sdk::SdkSettings::Load(folder).rewarded.fill);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(folder / "sdk.json") << R"({"ads": {"rewarded": {"fill": false}}})";
    EXPECT_FALSE(sdk::SdkSettings::Load(folder).rewarded.fill);
    std::filesystem::remove_all(folder);
}

}  // namespace
