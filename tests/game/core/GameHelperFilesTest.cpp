/*
 * Covers three separate groups of GameHelper functions: the Base64 codec, reading and writing user
 * files in the data folder, and small vector and angle calculations. The file tests build on the
 * codec, because user data is stored as Base64 but also accepted as plain JSON.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/core/GameHelper.h"

namespace game {
namespace {

using Config = std::map<std::string, int>;

TEST(GameHelperFilesTest, Base64RoundTripsAndRefusesOtherText) {
    // The lengths cover no padding, one and two padding characters; the last entry has bytes above
    // 0x7F, which must survive unchanged.
    for (std::string bytes : {"", "a", "ab", "abc", "{\"v\":\"B\"}", "\xE4\xB8\xAD\xE6\x96\x87"}) {
        const std::string encoded = GameHelper::Base64Encode(bytes);
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(GameHelper::Base64Decode(encoded), bytes);
    }
    EXPECT_EQ(GameHelper::Base64Encode("ab"), "YWI=");
    // Refusing braces and quotes matters to the file reader, which has to tell plain JSON from
    // encoded text.
    EXPECT_FALSE(GameHelper::Base64Decode("{\"a\":1}"));
    // Padding is valid at the end only, so "=" in third place with a letter after it is refused.
    EXPECT_FALSE(GameHelper::Base64Decode("YW=I"));
}

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("redoubt-userfiles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        engine::Application::Reset();
    }
    std::filesystem::path folder;
};

TEST_F(UserFileTest, PlainJsonReadsTheSameAsItsBase64Form) {
    const std::map<std::string, int> data = {{"cfg_ver", 2}};
    ASSERT_TRUE(GameHelper::WriteUserDataServiceRequest("config_test.json", data));
    std::ifstream written(folder / "config_test.json");
    std::string stored((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(stored, GameHelper::Base64Encode("{\"cfg_ver\":2}"));
    EXPECT_EQ(GameHelper::ReadUserDataServiceRequest<Config>("config_test.json"), data);

    std::ofstream(folder / "config_plain.json") << "{\"cfg_ver\":2}";
    EXPECT_EQ((GameHelper::ReadUserDataServiceRequest<Config>("config_plain.json")), data);
    // A missing file gives an empty result, whereas one that exists but does not parse throws.
    EXPECT_FALSE(GameHelper::ReadUserDataServiceRequest<Config>("missing.json"));
    std::ofstream(folder / "config_bad.json") << "{nope";
    EXPECT_THROW(GameHelper::ReadUserDataServiceRequest<Config>("config_bad.json"), DataLoadException);
    for (const char* name : {"config_test.json", "config_plain.json", "config_bad.json"})
        std::filesystem::remove(folder / name);
}

TEST_F(UserFileTest, NamesCannotLeaveTheDataFolder) {
    engine::LogCapture log;
    // A parent path, an absolute path, a subfolder and a bare ".." are each refused for writing
    // and for reading.
    for (const char* name : {"../escape.json", "/tmp/escape.json", "sub/file.json", ".."}) {
        EXPECT_FALSE(GameHelper::WriteUserText(name, "{}")) << name;
        EXPECT_FALSE(GameHelper::ReadUserText(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.json"));
    EXPECT_GE(log.Count(engine::LogLevel::Error), 4u);
}

TEST(GameHelperVectorTest, AnglesFovAndMagnitudes) {
    // Whole turns are added or taken away: 190 - 360 = -170, -190 + 360 = 170, and 540 - 360 =
    // 180, which stays positive.
    const glm::vec3 normalized = GameHelper::NormalizeAngle({190, -190, 540});
    EXPECT_EQ(normalized, glm::vec3(-170, 170, 180));
    engine::Application::SetScreenSize(1920, 1080);
    // For the same input of 60 the wider 16:9 screen gets the smaller angle, 20.7 against 27.4 at
    // 4:3.
    EXPECT_NEAR(GameHelper::AdaptiveFov(60), 20.7f, 0.05f);
    engine::Application::SetScreenSize(1024, 768);
    EXPECT_NEAR(GameHelper::AdaptiveFov(60), 27.4f, 0.05f);
    // The screen size is static state, so it is put back for later tests.
    engine::Application::Reset();
    // The length of (3, 4, 0) is 5. A limit of 1 scales it by 1/5, and a limit of 10 leaves it
    // alone.
    EXPECT_EQ(GameHelper::ClampByMagnitude({3, 4, 0}, 1), glm::vec3(0.6f, 0.8f, 0));
    EXPECT_EQ(GameHelper::ClampByMagnitude({3, 4, 0}, 10), glm::vec3(3, 4, 0));
    // One NaN or infinite component is enough to make the whole vector count as invalid.
    EXPECT_TRUE(GameHelper::IsInvaildVector({0, NAN, 0}));
    EXPECT_TRUE(GameHelper::IsInvaildVector({INFINITY, 0, 0}));
    EXPECT_FALSE(GameHelper::IsInvaildVector({1, 2, 3}));
}

}  // namespace
}  // namespace game
