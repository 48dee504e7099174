/*
 * Exercises the settings store in memory and against SQLite files that are reopened, corrupted,
 * locked, removed, made read-only or killed in mid-write. The fixture gives each file test its own
 * folder and a path in it. The usual course is to let one store go out of scope, which flushes
 * what is pending and closes the file, and then read the result through a second store. Damage and
 * locks come from behind the store's back, through Patch or a separate sqlite3 connection. A
 * LogCapture has to exist before the call whose messages it checks. The last test forks a writer
 * that reports its progress over a pipe.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/fmt/fmt.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "tests/engine/store/ReadOnlyFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class SettingsStoreFile : public ::testing::Test {
protected:
    // The process id keeps parallel test processes apart and the static counter keeps tests within
    // one process apart: process 4242 gets redoubt_store_4242_0, then redoubt_store_4242_1.
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("redoubt_store_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so a folder left by a run that died before TearDown
        // is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Only the path is set here. A test that wants a damaged or foreign file can therefore
        // create it before the first Open.
        file_ = dir_ / "settings.db";
    }
    void TearDown() override {
        // An immutable file cannot be unlinked, not even by root, so the attribute has to go
        // before the folder does. MakeWritable returns early when the file does not exist, so
        // tests that never created it pass through here too.
        testsupport::MakeWritable(file_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path file_;
};

// Passing a distinctive default to each getter tells "absent or of another type" from a stored
// value.
TEST(SettingsStore, EachTypeReadsBackAndOtherTypesGiveTheDefault) {
    auto store = SettingsStore::OpenInMemory();
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", 101), 101);
    EXPECT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("missing", "0"), "0");
    EXPECT_EQ(store->GetString("missing"), "");

    store->SetInt("i", -7);
    // 0.1f has no exact binary form, yet the check below is for equality: the same float has to
    // come back, not a near one.
    store->SetFloat("f", 0.1f);
    store->SetString("s", "[1003]");
    EXPECT_EQ(store->GetInt("i"), -7);
    EXPECT_EQ(store->GetFloat("f"), 0.1f);
    EXPECT_EQ(store->GetString("s"), "[1003]");
    // A key holds one typed value; another type reads as the default.
    EXPECT_EQ(store->GetFloat("i", 9.0f), 9.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    // No conversion takes place: a stored 0.1f read as an int gives the default 3, not a truncated
    // 0.
    EXPECT_EQ(store->GetInt("f", 3), 3);
    EXPECT_EQ(store->GetInt("s", 4), 4);
    // Writing another type replaces the value.
    store->SetString("i", "text");
    EXPECT_EQ(store->GetInt("i", 5), 5);
    EXPECT_EQ(store->GetString("i"), "text");
}

TEST(SettingsStore, HasDeleteAndDeleteAll) {
    auto store = SettingsStore::OpenInMemory();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    EXPECT_TRUE(store->HasKey("a"));
    store->DeleteKey("a");
    // Deleting an absent key has to be harmless.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
    // Flushing first makes "b" a written value, so DeleteAll is tested on more than pending
    // changes.
    ASSERT_TRUE(store->Flush());
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Flush());
    // Asked again after the second flush, because writing "c" must not bring "b" back.
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("c"), 3);
    EXPECT_EQ(store->PendingCount(), 0u);
}

// PendingCount shows whether a setter queued work: repeating a flushed value leaves it at 0, while
// a real change raises it.
TEST_F(SettingsStoreFile, AnUnchangedValueIsNotWrittenAgain) {
    {
        auto store = SettingsStore::Open(file_);
        store->SetInt("a", 1);
        store->SetString("s", "x");
        ASSERT_TRUE(store->Flush());
        store->SetInt("a", 1);
        store->SetString("s", "x");
        EXPECT_EQ(store->PendingCount(), 0u);
        // 1.0f equals the stored 1 as a number, but the type is part of the value, so it counts as
        // one pending change.
        store->SetFloat("a", 1.0f);  // another type is a change
        EXPECT_EQ(store->PendingCount(), 1u);
        // After a delete-all the same value is a change: the file's copy goes with the rest.
        store->DeleteAll();
        store->SetString("s", "x");
        ASSERT_TRUE(store->Flush());
    }
    auto store = SettingsStore::Open(file_);
    EXPECT_EQ(store->GetString("s"), "x");
    // The unflushed float written to "a" has to vanish along with the flushed int; neither may
    // reach the file after the delete-all.
    EXPECT_FALSE(store->HasKey("a"));
}

TEST_F(SettingsStoreFile, ValuesSurviveReopeningAndDestructionFlushes) {
    // Serves as both key and value. The quote and the SQL text would break a statement built by
    // joining strings, and the newline and the three-byte UTF-8 character have to come back byte
    // for byte.
    const std::string awkward = "'; DROP TABLE settings; --\"\n\xe5\xbc\xb9";
    {
        auto store = SettingsStore::Open(file_);
        store->SetInt("PPKey_UserLevel", 12);
        store->SetInt("min", INT32_MIN);
        // Nine significant digits are enough to identify a float, so this literal names exactly
        // one value and can be compared for equality after reopening.
        store->SetFloat("sensitivity", 0.333333343f);
        store->SetString("PPKey_UnlockedWeaponIds", "[1003,1004]");
        store->SetString("empty", "");
        store->SetString(awkward, awkward);
        store->SetInt("gone", 1);
        ASSERT_TRUE(store->Flush());
        // The row is already in the file by now, so the destructor has to carry out a deletion as
        // well as the write of "late".
        store->DeleteKey("gone");
        store->SetInt("late", 5);  // not flushed: the destructor does it
    }
    auto store = SettingsStore::Open(file_);
    EXPECT_EQ(store->GetInt("PPKey_UserLevel"), 12);
    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_EQ(store->GetFloat("sensitivity"), 0.333333343f);
    EXPECT_EQ(store->GetString("PPKey_UnlockedWeaponIds"), "[1003,1004]");
    EXPECT_TRUE(store->HasKey("empty"));
    // The default "x" would show up if an empty string were taken for a missing key.
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_EQ(store->GetString(awkward), awkward);
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("late"), 5);
}

TEST_F(SettingsStoreFile, DeleteAllReachesTheFile) {
    {
        auto store = SettingsStore::Open(file_);
        store->SetInt("a", 1);
        store->SetString("b", "x");
        ASSERT_TRUE(store->Flush());
        // The delete and the new key go out in the same flush: the old rows must go and "fresh"
        // must stay.
        store->DeleteAll();
        store->SetInt("fresh", 2);
        ASSERT_TRUE(store->Flush());
    }
    auto store = SettingsStore::Open(file_);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("fresh"), 2);
}

TEST_F(SettingsStoreFile, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    // 4096 bytes of 'x' lack the header string that starts an SQLite database, so the file cannot
    // be read as one.
    const std::string garbage(4096, 'x');
    std::ofstream(file_, std::ios::binary) << garbage;
    LogCapture capture;
    {
        auto store = SettingsStore::Open(file_);
        EXPECT_GE(capture.Count(LogLevel::Error), 1u);
        EXPECT_FALSE(store->HasKey("anything"));
        store->SetInt("after", 3);
        ASSERT_TRUE(store->Flush());
    }
    fs::path aside = file_;
    aside += ".corrupt";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside, std::ios::binary);
    // The copy set aside has to match the damaged file byte for byte, so nothing may be written to
    // it on the way.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), garbage);
    EXPECT_EQ(SettingsStore::Open(file_)->GetInt("after"), 3);  // the new file works
}

// Each damage keeps its own copy: the first one stays under ".corrupt" whatever comes later, the later
// ones are numbered, and once five are kept the oldest after the first makes room.
TEST_F(SettingsStoreFile, ADamagedCopyIsNeverOverwrittenByALaterOne) {
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto copy = [&](int n) {
        fs::path name = file_;
        // Copy 1 has no number: n = 1 gives settings.db.corrupt and n = 3 gives
        // settings.db.corrupt.3.
        name += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        return name;
    };
    // Each damage has its own letter, 'a' for 0 up to 'g' for 6, so a copy's content tells which
    // damage it came from.
    auto garbage = [](int damage) { return std::string(4096, static_cast<char>('a' + damage)); };
    for (int damage = 0; damage < 7; ++damage) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << garbage(damage);
        LogCapture capture;
        // The temporary store dies at the end of this statement, which flushes "run" and closes
        // the file before the next round overwrites it.
        SettingsStore::Open(file_)->SetInt("run", damage);
        // Damages 0 to 4 fill copies 1 to 5. Damages 5 and 6 land in copy 5 again, after the older
        // numbered copies have moved down by one.
        const int newest = std::min(damage + 1, 5);
        EXPECT_TRUE(capture.Contains("kept as " + copy(newest).string(), LogLevel::Error)) << damage;
        EXPECT_EQ(read(copy(newest)), garbage(damage)) << damage;
        EXPECT_EQ(read(copy(1)), garbage(0)) << damage;
    }
    // Kept: the first damage, then the latest four (damages 3 to 6), in order.
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(read(copy(n)), garbage(n + 1)) << n;
    // Seven damages leave five copies. Copy 2 now holds damage 3 and copy 5 holds damage 6;
    // damages 1 and 2 were dropped.
    EXPECT_FALSE(fs::exists(copy(6)));
    EXPECT_EQ(SettingsStore::Open(file_)->GetInt("run", -1), 6);
}

TEST_F(SettingsStoreFile, UnusableLocationFallsBackToMemory) {
    // A regular file stands where the path needs a folder, so nothing can be created below it,
    // whatever the user's rights.
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    LogCapture capture;
    auto store = SettingsStore::Open(dir_ / "plain" / "settings.db");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(store->WriteProblem().starts_with("cannot open " + (dir_ / "plain" / "settings.db").string()))
        << store->WriteProblem();
    store->SetInt("k", 4);
    EXPECT_EQ(store->GetInt("k"), 4);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "plain"));  // nothing was set aside
}

TEST_F(SettingsStoreFile, AFailedFlushIsRetriedAtTheNextAndSaidOncePerCause) {
    auto store = SettingsStore::Open(file_);
    store->SetInt("k", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing any data, which blocks the
    // store's flush until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture capture;
        // Another writer holds the lock past the busy timeout, twice: one line for the one cause.
        EXPECT_FALSE(store->Flush());
        // The batch grows between the two failures, yet the cause is the same, so the log must
        // still hold a single line.
        store->SetInt("j", 2);
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(
            capture.Contains("flush failed: " + file_.string() + ": database is locked", LogLevel::Error));
    }
    // Both "k" and "j" are still queued: a failed flush may not drop its batch.
    EXPECT_EQ(store->PendingCount(), 2u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(store->WriteProblem().empty());
    // Closing the first store makes the next checks depend on what is in the file.
    store.reset();
    auto reopened = SettingsStore::Open(file_);
    EXPECT_EQ(reopened->GetInt("k"), 1);
    EXPECT_EQ(reopened->GetInt("j"), 2);
}

// A batch flushed to a file removed from under the store would reach no file the next run reads: the
// flush fails (once said), and what SQLite kept beside the path goes with the store.
TEST_F(SettingsStoreFile, AFileRemovedWhileOpenFailsTheFlushAndLeavesNoJournal) {
    auto store = SettingsStore::Open(file_);
    store->SetInt("k", 1);
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(fs::exists(dir_ / "settings.db-wal"));
    // Removing the name does not invalidate descriptors already open on it, so SQLite could go on
    // writing to a file nobody can reach. The store has to notice this by itself.
    fs::remove(file_);
    LogCapture capture;
    store->SetInt("k", 2);
    EXPECT_FALSE(store->Flush());
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains("removed or replaced", LogLevel::Error));
    EXPECT_EQ(store->PendingCount(), 1u);
    // The store has to be gone before the folder is checked, since its side files are in use while
    // it is open.
    store.reset();
    EXPECT_TRUE(fs::is_empty(dir_)) << "no -wal or -shm is left for the next file of that name";
}

// A file that opens but takes no write is found at open, not at the first save: the store keeps what the
// file held in memory, names the file and the reason, and leaves no journal of its own beside it.
TEST_F(SettingsStoreFile, AFileThatTakesNoWriteIsFoundAtOpen) {
    {
        auto store = SettingsStore::Open(file_);
        store->SetInt("DiamondCount", 500);
    }
    // Taken once the first store has closed, as the reference for the byte comparison at the end.
    const std::string bytes = [&] {
        std::ifstream in(file_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // The skip leaves only the test body. TearDown still runs and undoes whatever part of
    // MakeReadOnly took effect.
    if (!testsupport::MakeReadOnly(file_)) GTEST_SKIP() << "cannot make a file read-only here";
    {
        LogCapture capture;
        auto store = SettingsStore::Open(file_);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains(
            "cannot write " + file_.string() + ": attempt to write a readonly database", LogLevel::Error));
        EXPECT_EQ(store->WriteProblem(),
                  "cannot write " + file_.string() + ": attempt to write a readonly database");
        EXPECT_EQ(store->GetInt("DiamondCount"), 500);
        store->SetInt("DiamondCount", 0);  // lives in memory only
    }
    testsupport::MakeWritable(file_);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
    // The exact list rules out -wal and -shm files and a .corrupt copy as well: a file that only
    // refuses writes is not treated as damaged.
    EXPECT_EQ(left, std::vector<std::string>{"settings.db"});
    std::ifstream in(file_, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
}

// The lock is already held when the store opens, so the problem must be known without any flush,
// while the stored value stays readable.
TEST_F(SettingsStoreFile, AFileLockedByAnotherWriterAtOpenIsAProblemToo) {
    { SettingsStore::Open(file_)->SetInt("k", 1); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto store = SettingsStore::Open(file_);
    EXPECT_EQ(store->WriteProblem(), "cannot write " + file_.string() + ": database is locked");
    EXPECT_EQ(store->GetInt("k"), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A new Open after the lock is released reports no problem, so the condition does not stick to
    // the file.
    EXPECT_TRUE(SettingsStore::Open(file_)->WriteProblem().empty());
}

// Overwrites bytes of a closed store's file in place.
void Patch(const fs::path& file, std::streamoff offset, const std::string& bytes) {
    // Opening for both input and output keeps the existing content, where output alone would
    // truncate it. The file must already exist, and bytes holding a NUL need a string built with
    // an explicit length.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Asks SQLite itself, over a separate connection, for its verdict on the file. A sound database
// yields the single row "ok". With several problem rows the last one is returned, and if no row
// arrives the initial "cannot open" stays.
std::string QuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA quick_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Zero tells sqlite3_exec to go on; any other value would abort the query.
                return 0;
            },
            &result, nullptr);
    }
    // Runs after a failed open too, since sqlite3_open normally hands back a handle that still has
    // to be closed.
    sqlite3_close(db);
    return result;
}

TEST_F(SettingsStoreFile, DamageFoundAtOpenMovesTheReadableKeysToAFreshFile) {
    {
        auto store = SettingsStore::Open(file_);
        for (int i = 0; i < 20; ++i) store->SetInt(fmt::format("k{}", i), i);
        store->SetString("profile", "{\"Coins\":12}");
    }
    // One byte of the table's page header (its fragment count) is wrong; a full scan still reads.
    Patch(file_, 4096 + 7, "\x30");
    // Confirms that the patch did damage the file; otherwise the rest would pass without testing
    // recovery. Offset 4096 + 7 = 4103 is byte 7 of the second page, with pages of 4096 bytes.
    ASSERT_NE(QuickCheck(file_), "ok");
    {
        LogCapture capture;
        auto store = SettingsStore::Open(file_);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        // 21 is the 20 numbered keys plus "profile".
        EXPECT_TRUE(capture.Contains("21 readable keys moved to a fresh file", LogLevel::Error));
        EXPECT_EQ(store->GetInt("k19", -1), 19);
        // The rescued keys are already in the fresh file, not waiting for a later flush.
        EXPECT_EQ(store->PendingCount(), 0u);
        store->SetInt("after", 7);
        ASSERT_TRUE(store->Flush());
    }
    EXPECT_TRUE(fs::exists(dir_ / "settings.db.corrupt"));
    EXPECT_EQ(QuickCheck(file_), "ok");
    auto reopened = SettingsStore::Open(file_);
    // The default -1 keeps a lost key apart from the stored value 0.
    EXPECT_EQ(reopened->GetInt("k0", -1), 0);
    EXPECT_EQ(reopened->GetString("profile"), "{\"Coins\":12}");
    EXPECT_EQ(reopened->GetInt("after", -1), 7);
}

TEST_F(SettingsStoreFile, RowsOutOfKeyOrderAreDamageSoAWriteStillReadsBack) {
    {
        auto store = SettingsStore::Open(file_);
        store->SetString("akey", "old");
        store->SetString("bkey", "b");
        store->SetString("ckey", "c");
    }
    // The middle key's first byte changes in place: every row still reads, but not in key order, which
    // the quick check does not see. A write of "akey" would then add a second row behind the old one.
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The read handle is closed before the same file is patched.
    in.close();
    const size_t at = bytes.find("bkey");
    ASSERT_NE(at, std::string::npos);
    // "bkey" becomes "0key". '0' sorts before 'a', yet the row still sits between "akey" and
    // "ckey", which breaks the order that key lookups rely on.
    Patch(file_, static_cast<std::streamoff>(at), "0");
    // Establishes the premise that quick_check passes, so the store has to detect the wrong order
    // by other means.
    ASSERT_EQ(QuickCheck(file_), "ok");
    {
        LogCapture capture;
        auto store = SettingsStore::Open(file_);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
        EXPECT_EQ(store->GetString("akey"), "old");
        store->SetString("akey", "new");
        ASSERT_TRUE(store->Flush());
    }
    auto reopened = SettingsStore::Open(file_);
    EXPECT_EQ(reopened->GetString("akey"), "new");
    // The altered key is kept under its new name with its value, as it is a readable row like the
    // others.
    EXPECT_EQ(reopened->GetString("0key"), "b");
}

TEST_F(SettingsStoreFile, AHeaderSQLiteRefusesIsSetAsideAndTheStoreStaysOnTheFile) {
    SettingsStore::Open(file_)->SetInt("old", 1);
    Patch(file_, 44, "\xf6\xf6\xf6\xf6");  // schema format number: "unsupported file format"
    {
        LogCapture capture;
        auto store = SettingsStore::Open(file_);
        EXPECT_TRUE(capture.Contains("unreadable file kept as", LogLevel::Error));
        // A store that had fallen back to memory would also accept the write below; the path and
        // the later reopening show that it is still on the file.
        EXPECT_EQ(store->File(), file_);
        store->SetInt("new", 2);
    }
    EXPECT_TRUE(fs::exists(dir_ / "settings.db.corrupt"));
    EXPECT_EQ(SettingsStore::Open(file_)->GetInt("new", -1), 2);
}

// The first schema has no unique key, so writing a key twice could leave two rows. The second has
// the key, but its trigger deletes each inserted row other than 'old', so a write would succeed
// and then vanish.
TEST_F(SettingsStoreFile, AFileWithAnotherSchemaMovesItsKeysToAFreshFile) {
    // Files that read as a store but would not keep what a flush writes.
    const char* schemas[] = {
        "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES ('old', 5);",
        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO settings VALUES ('old', 5);"
        "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings WHERE key <> 'old'; END;",
    };
    for (const char* schema : schemas) {
        // Each schema starts in an empty folder, so neither the database nor a .corrupt copy
        // carries over from the previous one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << schema;
        sqlite3_close(db);
        {
            LogCapture capture;
            auto store = SettingsStore::Open(file_);
            EXPECT_TRUE(capture.Contains("readable keys moved to a fresh file", LogLevel::Error)) << schema;
            store->SetInt("new", 6);
            ASSERT_TRUE(store->Flush());
            // Overwrites the flushed 6 and leaves the write to the destructor. Reading 7 later
            // shows that the fresh table replaces a key's row.
            store->SetInt("new", 7);
        }
        auto reopened = SettingsStore::Open(file_);
        EXPECT_EQ(reopened->GetInt("old", -1), 5) << schema;
        EXPECT_EQ(reopened->GetInt("new", -1), 7) << schema;
    }
}

TEST_F(SettingsStoreFile, FlushOnAFileDamagedWhileOpenWritesTheWholeStoreToAFreshFile) {
    {
        auto store = SettingsStore::Open(file_);
        for (int i = 0; i < 200; ++i) store->SetString(fmt::format("k{}", i), std::string(100, 'a'));
        ASSERT_TRUE(store->Flush());
        // Dropping every even key empties about half of some 20,000 bytes of values, so whole
        // pages become free.
        for (int i = 0; i < 200; i += 2) store->DeleteKey(fmt::format("k{}", i));
    }  // leaves pages on the free list
    auto store = SettingsStore::Open(file_);
    store->SetInt("level", 3);
    ASSERT_TRUE(store->Flush());
    {
        // Another connection checkpoints the log into the file (so the store reads its pages afresh)...
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
        // TRUNCATE copies the logged pages into the main file and empties the log. Without it a
        // newer copy of the header page in the log could hide the patch that follows.
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    // ...and the free list's first page now points past the end of the file: only a write looks there.
    Patch(file_, 32, std::string("\x7f\xff\xff\xff", 4));
    // 20,000 bytes need about five pages of 4096, so this write has to ask for free pages and runs
    // into the patched header field.
    store->SetString("big", std::string(20000, 'b'));
    {
        LogCapture capture;
        // The flush still succeeds, because the store holds all values in memory and can write
        // them out anew.
        EXPECT_TRUE(store->Flush());
        EXPECT_TRUE(capture.Contains("the whole store was written to a fresh file", LogLevel::Error));
    }
    EXPECT_EQ(store->PendingCount(), 0u);
    store->SetInt("later", 4);
    EXPECT_TRUE(store->Flush());
    store.reset();
    EXPECT_TRUE(fs::exists(dir_ / "settings.db.corrupt"));
    auto reopened = SettingsStore::Open(file_);
    EXPECT_EQ(reopened->GetInt("level", -1), 3);
    EXPECT_EQ(reopened->GetString("k1"), std::string(100, 'a'));
    // k0 was deleted and k1 kept, so the rewritten file must reflect the deletions as well as the
    // values.
    EXPECT_FALSE(reopened->HasKey("k0"));
    EXPECT_EQ(reopened->GetString("big").size(), 20000u);
    EXPECT_EQ(reopened->GetInt("later", -1), 4);
}

TEST_F(SettingsStoreFile, KeyHoldingANulIsRefused) {
    // The explicit length 3 matters: built from the pointer alone, the string would stop at the
    // NUL and be just "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = SettingsStore::Open(file_);
        store->SetInt("a", 1);
        LogCapture capture;
        store->SetInt(withNul, 2);
        store->SetString(withNul, "x");
        EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
        EXPECT_FALSE(store->HasKey(withNul));
    }
    EXPECT_EQ(SettingsStore::Open(file_)->GetInt("a"), 1);  // the cut key did not land on "a"
}

// The child writes batches forever: every key gets the generation number, then a flush, then the
// generation is reported on the pipe.
[[noreturn]] void WriteBatchesForever(const fs::path& file, int keys, int reportFd) {
    auto store = SettingsStore::Open(file);
    // Goes on from the generation found in the file, so the numbers keep rising over successive
    // kills instead of restarting at 1.
    int generation = store->GetInt("k0", 0);
    for (;;) {
        ++generation;
        for (int i = 0; i < keys; ++i) {
            store->SetInt(fmt::format("k{}", i), generation);
            store->SetString(fmt::format("s{}", i), std::to_string(generation));
        }
        // _exit ends the forked child without running destructors or exit handlers inherited from
        // the test process. Codes 3 and 4 tell a failed flush from a failed report.
        if (!store->Flush()) ::_exit(3);
        // Sent only after Flush has succeeded, so a reported generation has to be in the file. A
        // write this small to a pipe is atomic, so the reader never sees half a number.
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(4);
    }
}

TEST_F(SettingsStoreFile, KilledWriterLeavesWholeBatches) {
    constexpr int kKeys = 300;
    // A fixed seed repeats the same batch counts and delays in each run, though the exact moment
    // of the kill still depends on scheduling.
    std::mt19937 rng(20240205);
    int lastSeen = 0;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Log::SetConsoleEnabled(false);
            WriteBatchesForever(file_, kKeys, fds[1]);
        }
        ::close(fds[1]);
        int wanted = std::uniform_int_distribution<int>(2, 6)(rng), reported = 0, generation = 0;
        // The parent has closed its own write end, so if the child dies early, read returns 0 and
        // the loop ends instead of hanging.
        while (reported < wanted && ::read(fds[0], &generation, sizeof generation) == sizeof generation)
            ++reported;
        ASSERT_EQ(reported, wanted) << "the writer stopped early";
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));  // land anywhere in a batch
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The writer must have died by the signal; a normal exit means that it hit one of its own
        // error paths.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        // Drains the reports sent between the last counted one and the kill. At end of file read
        // leaves generation alone, so it holds the last number reported.
        while (::read(fds[0], &generation, sizeof generation) == sizeof generation) {
        }
        ::close(fds[0]);

        auto store = SettingsStore::Open(file_);
        int stored = store->GetInt("k0", -1);
        // Every batch reported as flushed is there; the one in flight may or may not be.
        EXPECT_GE(stored, generation);
        // The kill can fall between a finished flush and its report: with 7 as the last report,
        // the file may hold 7 or 8, but never more.
        EXPECT_LE(stored, generation + 1);
        // At least two new batches were reported this round, so the stored number must have passed
        // that of the round before.
        EXPECT_GT(stored, lastSeen);
        // All 600 values must carry the same generation; a single different one would mean that
        // part of a batch was written.
        for (int i = 0; i < kKeys; ++i) {
            ASSERT_EQ(store->GetInt(fmt::format("k{}", i), -1), stored) << "key " << i << " round " << round;
            ASSERT_EQ(store->GetString(fmt::format("s{}", i)), std::to_string(stored));
        }
        lastSeen = stored;
    }
}

}  // namespace
}  // namespace engine
