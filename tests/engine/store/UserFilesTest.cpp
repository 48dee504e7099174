/*
 * Runs a UserFiles store against a real temporary folder. The tests write, read and delete by
 * plain file name, then look at the disk directly to confirm what the return values claim. Names
 * that would leave the folder, and names reserved for the settings database, have to be refused
 * with one logged error per call. The fixture gives every test its own root, and each test builds
 * its store on a "data" folder below it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "engine/core/Log.h"
#include "engine/store/UserFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates parallel test processes, and the static counter separates tests
        // within one process.
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("redoubt_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Clears leftovers from an earlier process with the same id. The root is not created here,
        // so the store has to create both it and "data".
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(UserFilesTest, TextAndBytesRoundTripInACreatedFolder) {
    UserFiles files(root_ / "data");
    EXPECT_TRUE(fs::is_directory(root_ / "data"));
    EXPECT_FALSE(files.Exists("init_a20210702_3.dat"));
    EXPECT_FALSE(files.ReadText("init_a20210702_3.dat").has_value());

    ASSERT_TRUE(files.WriteText("init_a20210702_3.dat", "eyJhIjoxfQ=="));
    EXPECT_TRUE(files.Exists("init_a20210702_3.dat"));
    EXPECT_EQ(files.ReadText("init_a20210702_3.dat"), "eyJhIjoxfQ==");
    ASSERT_TRUE(files.WriteText("init_a20210702_3.dat", "short"));  // replaces, no leftover tail
    EXPECT_EQ(files.ReadText("init_a20210702_3.dat"), "short");

    // Zero bytes, a newline and 0xff would expose text-mode conversion or a read that stops at the
    // first zero.
    const std::vector<uint8_t> bytes = {0, 1, 0xff, '\n', 0};
    ASSERT_TRUE(files.WriteBytes("blob", bytes));
    EXPECT_EQ(files.ReadBytes("blob"), bytes);
    ASSERT_TRUE(files.WriteText("empty", ""));
    EXPECT_EQ(files.ReadText("empty"), "");

    EXPECT_TRUE(files.Delete("blob"));
    EXPECT_FALSE(files.Exists("blob"));
    EXPECT_FALSE(files.Delete("blob"));
    EXPECT_FALSE(files.ReadBytes("blob").has_value());
    // Only the named files remain: no temporary files are left behind.
    int count = 0;
    // Adding a bool counts 1 per regular file. The two expected are the init file and "empty",
    // since "blob" was deleted.
    for (const auto& entry : fs::directory_iterator(root_ / "data")) count += entry.is_regular_file();
    EXPECT_EQ(count, 2);
}

TEST_F(UserFilesTest, NamesThatLeaveTheFolderAreRefused) {
    UserFiles files(root_ / "data");
    fs::create_directories(root_);
    for (const char* name : {"", ".", "..", "../outside", "sub/file", "sub\\file", "/etc/passwd", "..\\x"}) {
        LogCapture capture;
        EXPECT_FALSE(files.WriteText(name, "x")) << name;
        EXPECT_FALSE(files.ReadText(name).has_value()) << name;
        EXPECT_FALSE(files.Exists(name)) << name;
        EXPECT_FALSE(files.Delete(name)) << name;
        // One error for each of the four calls above; the capture is new for every name.
        EXPECT_EQ(capture.Count(LogLevel::Error), 4u) << name;
    }
    // This is where "../outside" would have landed, one level above the store's folder.
    EXPECT_FALSE(fs::exists(root_ / "outside"));
    // Two dots are refused as a whole name or a path step, not as part of a longer name.
    EXPECT_TRUE(UserFiles::IsValidName("..hidden"));
    EXPECT_TRUE(UserFiles::IsValidName("a..b.json"));
}

TEST_F(UserFilesTest, TheSettingsStoreFilesAreReserved) {
    UserFiles files(root_ / "data", {"settings.db"});
    for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal",
                             "settings.db.corrupt", "settings.db.corrupt-wal", "settings.db.corrupt-shm",
                             "settings.db.corrupt.2", "settings.db.corrupt.12-wal"}) {
        LogCapture capture;
        EXPECT_FALSE(files.WriteText(name, "x")) << name;
        EXPECT_FALSE(files.ReadText(name).has_value()) << name;
        EXPECT_FALSE(files.Delete(name)) << name;
        EXPECT_EQ(capture.Count(LogLevel::Error), 3u) << name;
        EXPECT_FALSE(fs::exists(root_ / "data" / name)) << name;
    }
    // Near misses stay usable: after "settings.db.corrupt." only a number is reserved, so "2" is
    // refused above while "2x" and "old" are written.
    for (const char* name : {"settings.db.bak", "settings.dbx", "my-settings.db", "settings",
                             "settings.db.corrupt.", "settings.db.corrupt.2x", "settings.db.corrupt.old"}) {
        EXPECT_TRUE(files.WriteText(name, "x")) << name;
    }
}

TEST_F(UserFilesTest, WriteIntoAMissingFolderFailsCleanly) {
    UserFiles files(root_ / "data");
    // The constructor created the folder, so it has to be removed afterwards to make the write
    // fail.
    fs::remove_all(root_ / "data");
    LogCapture capture;
    EXPECT_FALSE(files.WriteText("cfg", "x"));
    EXPECT_GE(capture.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace engine
