/*
 * Feeds bytes to a DownloadHandlerFile by hand and reads the target file back after the handler
 * has gone out of scope. Calling CompleteContent marks a download as finished; a handler destroyed
 * without it counts as aborted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/DownloadHandlerFile.h"

namespace game {
namespace {

class DownloadHandlerFileTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string Read() {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("redoubt-dl-" + std::to_string(::getpid()));
    std::filesystem::path file_ = root_ / "sub" / "file.bin";
};

TEST_F(DownloadHandlerFileTest, WritesFromTheStartAndReportsProgress) {
    std::filesystem::create_directories(file_.parent_path());
    std::ofstream(file_) << "0123456789";
    {
        DownloadHandlerFile handler(file_.string());
        EXPECT_EQ(handler.GetProgress(), 0.0f);
        // Null data is refused even with a length, and the contents check at the end shows it
        // wrote nothing.
        EXPECT_FALSE(handler.ReceiveData(nullptr, 3));
        handler.ReceiveContentLength(8);
        EXPECT_TRUE(handler.ReceiveData("abcd", 4));
        EXPECT_FLOAT_EQ(handler.GetProgress(), 0.5f);
        EXPECT_TRUE(handler.ReceiveData("efghij", 6));
        // Ten bytes arrived where 8 were announced. The length grows to 10, so progress ends at
        // 1.0 and not at 10/8 = 1.25.
        EXPECT_EQ(handler.contentLength(), 10);
        EXPECT_FLOAT_EQ(handler.GetProgress(), 1.0f);
        handler.CompleteContent();
    }
    EXPECT_EQ(Read(), "abcdefghij");
}

TEST_F(DownloadHandlerFileTest, AbortRemovesThePartialFileOnlyWhenAsked) {
    {
        DownloadHandlerFile handler(file_.string());
        handler.removeFileOnAbort = true;
        handler.ReceiveData("ab", 2);
    }
    EXPECT_FALSE(std::filesystem::exists(file_));
    {
        // The test creates no folder, so the handler makes "sub" itself. With the flag left at its
        // default, the partial file stays.
        DownloadHandlerFile handler(file_.string());
        handler.ReceiveData("ab", 2);
    }
    EXPECT_EQ(Read(), "ab");
}

}  // namespace
}  // namespace game
