#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The persistent key-value settings store of the game, kept in one SQLite file.
///
/// Each key holds one typed value: a 32-bit int, a float or a text. Reading a key as another type
/// than the one it holds returns the caller's default (an int is not read as a float, nor a text as
/// a number). The whole store is read into memory when opened; writes change that copy, so reads
/// never touch the file and see every write at once. Flush commits every
/// pending change in one transaction, so after a crash the file holds either all of a batch or none
/// of it. Destruction flushes. Keys holding a NUL byte are refused with an error line. Main thread only.
///
/// Damage never costs more than the damaged rows: the file is checked when it opens; a file that
/// cannot be read as a store is set aside (renamed with a ".corrupt" suffix) and the store starts
/// empty; a damaged file that still reads is set aside and its readable keys move to a fresh file; a
/// flush that fails on a damaged file sets it aside and writes the whole in-memory store to a fresh
/// file. Each of these says so in one error line.
class SettingsStore {
public:
    /// Opens (or creates) the store in the file; never null: an unusable file gives an empty store
    /// that lives in memory only, after an error line.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);
    /// A store that lives in memory only (tests, headless runs); Flush keeps nothing on disk.
    static std::unique_ptr<SettingsStore> OpenInMemory();

    /// Flushes pending writes and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The int under key, or def when absent or of another type.
    int GetInt(const std::string& key, int def = 0);
    /// Stores an int under key (replacing a value of any type).
    void SetInt(const std::string& key, int value);
    /// The float under key, or def when absent or of another type.
    float GetFloat(const std::string& key, float def = 0.0f);
    /// Stores a float under key (replacing a value of any type).
    void SetFloat(const std::string& key, float value);
    /// The text under key, or def when absent or of another type.
    std::string GetString(const std::string& key, const std::string& def = "");
    /// Stores a text under key (replacing a value of any type).
    void SetString(const std::string& key, const std::string& value);
    /// True when key holds a value of any type.
    bool HasKey(const std::string& key);
    /// Removes key (nothing happens when it is absent).
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();
    /// Commits every pending change in one transaction; returns false (after an error line) when the
    /// commit failed, in which case the changes stay pending. Costs nothing when nothing is pending.
    bool Flush();
    /// Number of changes waiting for the next Flush (a key written twice counts once).
    size_t PendingCount() const;
    /// The file behind the store (empty for an in-memory store).
    const std::filesystem::path& File() const;

private:
    /// A stored value of one of the three kinds.
    using Value = std::variant<int, float, std::string>;

    SettingsStore(sqlite3* db, std::filesystem::path file);
    static sqlite3* OpenFile(const std::filesystem::path& file, int& error);
    static bool SetUp(sqlite3* db);
    static std::unique_ptr<SettingsStore> InMemory(std::unordered_map<std::string, Value> values);
    bool ReadRows(const char* sql);
    bool Prepare();
    bool Load();
    bool Salvage(const std::string& problem);
    bool StartFreshFile();
    void CloseDatabase();
    static bool Refused(const std::string& key);
    const Value* Find(const std::string& key) const;
    void Put(const std::string& key, Value value);
    bool Commit();
    bool Exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::unordered_map<std::string, Value> values_;  // committed values with pending changes applied
    std::unordered_set<std::string> dirty_;          // keys changed since the last flush
    bool clearPending_ = false;                      // DeleteAll since the last flush
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

}  // namespace engine
