/*
 * Checks how GameHelper loads JSON tables, how it reports a failed load, and how it converts
 * floats to ints. The data tests write JSON files into a temporary resource root, then read them
 * back by resource path, without the extension. Each write also clears the resource cache, and the
 * root directory is deleted after every test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "engine/resource/Resources.h"
#include "game/core/GameHelper.h"

namespace game {
namespace {

using ::testing::HasSubstr;

class GameHelperDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        root_ = std::filesystem::temp_directory_path() / ("redoubt-helper-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Datas");
        engine::Resources::SetRoot(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void Write(const std::string& name, const std::string& json) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it. The cache is cleared afterwards so that an earlier
        // load of the same path cannot hide the new content.
        std::ofstream(root_ / "Datas" / (name + ".json")) << json;
        engine::Resources::ClearCache();
    }

    // Returns the message of the DataLoadException that loading the path as T must throw, and
    // checks that the exception names that path as its table. With no exception it records a
    // failure and returns an empty string; an exception of another type passes through to the
    // test.
    template <typename T>
    std::string ErrorOf(const std::string& path) {
        try {
            GameHelper::ReadDataServiceRequest<T>(path);
        } catch (const DataLoadException& e) {
            EXPECT_EQ(e.Table(), path);
            return e.what();
        }
        ADD_FAILURE() << "no exception for " << path;
        return {};
    }

    std::filesystem::path root_;
};

using TextTable = std::map<std::string, std::vector<std::string>>;

TEST_F(GameHelperDataTest, ReadsATableByResourcePath) {
    Write("texts", R"({"开始": ["开始", "スタート", "시작", "Start"]})");
    TextTable table = GameHelper::ReadDataServiceRequest<TextTable>("Datas/texts");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table["开始"][3], "Start");
}

TEST_F(GameHelperDataTest, FailuresNameTheTableAndWhatWentWrong) {
    // The second comma is the twelfth byte, counting from one, and that is the position the error
    // must report.
    Write("bad", R"({"a": ["x",, "y"]})");
    // Well-formed JSON of the wrong shape: the table type wants a list of strings under each key,
    // not a single string.
    Write("wrong", R"({"a": "x"})");
    EXPECT_THAT(ErrorOf<TextTable>("Datas/missing"), HasSubstr("Datas/missing: resource not found"));
    EXPECT_THAT(ErrorOf<TextTable>("Datas/bad"), HasSubstr("Datas/bad: malformed JSON at byte 12"));
    EXPECT_THAT(ErrorOf<TextTable>("Datas/wrong"), HasSubstr("Datas/wrong: unexpected value"));
}

TEST(GameHelperNumberTest, FloatToIntConversionsRoundTheirWayAndSaturate) {
    struct Case {
        float value;
        int trunc, ceil, floor;
    };
    const Case cases[] = {
        {2.5f, 2, 3, 2},
        {-2.5f, -2, -2, -3},
        {7.0f, 7, 7, 7},
        {3.0e9f, INT_MAX, INT_MAX, INT_MAX},
        {-3.0e9f, INT_MIN, INT_MIN, INT_MIN},
        {std::nanf(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GameHelper::TruncToInt(c.value), c.trunc);
        EXPECT_EQ(GameHelper::CeilToInt(c.value), c.ceil);
        EXPECT_EQ(GameHelper::FloorToInt(c.value), c.floor);
    }
}

}  // namespace
}  // namespace game
