#include "engine/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// How many damaged copies of a store are kept beside it: the first one and the latest after it.
constexpr int kKeptCopies = 5;

// The name of the n-th damaged copy (from 1): <file>.corrupt, then <file>.corrupt.2 and on.
std::filesystem::path CopyName(const std::filesystem::path& file, int n) {
    return WithSuffix(file, n == 1 ? ".corrupt" : (".corrupt." + std::to_string(n)).c_str());
}

// Renames a file with its companions; false (nothing moved) when the file itself could not be moved.
bool MoveWithCompanions(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::error_code& ec) {
    std::filesystem::rename(from, to, ec);
    if (ec) return false;
    std::error_code sideError;
    for (const char* suffix : kCompanions) {
        const std::filesystem::path side = WithSuffix(from, suffix);
        if (std::filesystem::exists(side, sideError))
            std::filesystem::rename(side, WithSuffix(to, suffix), sideError);
    }
    return true;
}

// Moves a file that SQLite cannot use out of the way with its companions, keeping it for inspection, and
// returns the copy's name; none when it could not be moved. An earlier copy is never overwritten: each
// damage takes the next number, and once kKeptCopies exist the oldest after the first makes room (the
// later ones move down a number), so the first damaged save and the latest ones stay.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file) {
    std::error_code ec;
    int slot = 1;
    while (slot <= kKeptCopies && std::filesystem::exists(CopyName(file, slot), ec)) ++slot;
    if (slot > kKeptCopies) {
        std::filesystem::remove(CopyName(file, 2), ec);
        for (const char* suffix : kCompanions)
            std::filesystem::remove(WithSuffix(CopyName(file, 2), suffix), ec);
        for (int n = 3; n <= kKeptCopies; ++n)
            MoveWithCompanions(CopyName(file, n), CopyName(file, n - 1), ec);
        slot = kKeptCopies;
    }
    const std::filesystem::path aside = CopyName(file, slot);
    if (!MoveWithCompanions(file, aside, ec)) {
        Log::Error("Settings store: cannot move {} aside: {}", file.string(), ec.message());
        return std::nullopt;
    }
    return aside;
}

// Which of the file's companions exist now.
std::vector<std::filesystem::path> ExistingCompanions(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const char* suffix : kCompanions) {
        if (std::filesystem::exists(WithSuffix(file, suffix), ec)) found.push_back(WithSuffix(file, suffix));
    }
    return found;
}

// Removes the companions SQLite made beside a file it could not write (those not in `before`): they hold
// nothing of ours, and a stale journal left beside the file would be applied to whatever file comes next.
void RemoveNewCompanions(const std::filesystem::path& file,
                         const std::vector<std::filesystem::path>& before) {
    std::error_code ec;
    for (const std::filesystem::path& side : ExistingCompanions(file)) {
        if (std::find(before.begin(), before.end(), side) == before.end()) std::filesystem::remove(side, ec);
    }
}

// True for the result codes that say the file is not a store we can read; a lock, a permission, a full
// disk or a failing device leave the file alone.
bool IsDamage(int error) {
    switch (error & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:
        case SQLITE_MISMATCH:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_CONSTRAINT:
            return true;
        default:
            return false;
    }
}

// The first problem SQLite's integrity check finds: empty when the file is intact, none when the check
// could not run at all. The quick check is not enough: it misses rows out of key order, where a write
// of an existing key adds a second row and a later read still finds the old one. The store is small, so
// the whole check costs little at open.
std::optional<std::string> IntegrityCheck(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<std::string> problem;
    if (sqlite3_step(check) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::string_view line = text ? text : "unknown damage";
        // The first problem comes after a line naming the database.
        if (line.starts_with("***") && line.find('\n') != std::string_view::npos)
            line.remove_prefix(line.find('\n') + 1);
        problem = line == "ok" ? "" : std::string(line);
    }
    sqlite3_finalize(check);
    return problem;
}

// What is wrong with the file's schema: empty when it holds our table alone, as we make it (another
// table shape, an index or a trigger would change what a write does).
std::string SchemaProblem(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &select, nullptr) !=
        SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    constexpr std::string_view kTable =
        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
    std::string problem;
    int rows = 0;
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = [&](int column) {
            auto value = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
            return std::string_view(value ? value : "");
        };
        ++rows;
        if (problem.empty() && (text(0) != "table" || text(1) != "settings" || text(2) != kTable)) {
            problem =
                "unexpected " + std::string(text(0)) + " \"" + std::string(text(1)) + "\" in the schema";
        }
    }
    if (rc != SQLITE_DONE) problem = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    if (problem.empty() && rows != 1) problem = "no settings table";
    return problem;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file,
                                                   std::string_view withoutFile) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::vector<std::filesystem::path> companions = ExistingCompanions(file);
    std::string reason = "unknown error";
    for (int attempt = 0; attempt < 2; ++attempt) {
        int error = SQLITE_OK;
        if (sqlite3* db = OpenFile(file, error, reason)) {
            std::unique_ptr<SettingsStore> store(new SettingsStore(db, file));
            std::optional<std::string> problem = IntegrityCheck(db);
            if (problem && problem->empty()) problem = SchemaProblem(db);
            if (problem && problem->empty() && store->Load()) {
                // A file that reads but takes no write would lose every change of the run, silently.
                if (store->ProveWritable(error, reason)) return store;
                if (!IsDamage(error)) {
                    Log::Error("Settings store: cannot write {}: {}; {}", file.string(), reason, withoutFile);
                    std::unordered_map<std::string, Value> values = std::move(store->values_);
                    store->CloseDatabase();
                    RemoveNewCompanions(file, companions);
                    return InMemory(std::move(values), "cannot write " + file.string() + ": " + reason);
                }
                problem = reason;  // damage only a write meets
            } else {
                error = sqlite3_extended_errcode(db);
            }
            if (problem && (!problem->empty() || IsDamage(error))) {
                // The file reads as a database but is damaged: keep what can still be read.
                if (store->Salvage(problem->empty() ? sqlite3_errmsg(db) : *problem)) return store;
                return InMemory(std::move(store->values_),
                                "cannot replace the damaged " + file.string() + " with a fresh file");
            }
            reason = problem ? std::string("cannot read it: ") + sqlite3_errmsg(db)
                             : std::string("cannot check it: ") + sqlite3_errmsg(db);
            store->CloseDatabase();
        }
        // Only a file that is not a database (or a damaged one) is set aside; a locked or
        // unwritable file is left alone.
        if (attempt > 0 || !IsDamage(error)) break;
        std::optional<std::filesystem::path> aside = SetAside(file);
        if (!aside) break;
        Log::Error("Settings store: unreadable file kept as {}", aside->string());
    }
    Log::Error("Settings store: cannot open {}: {}; {}", file.string(), reason, withoutFile);
    RemoveNewCompanions(file, companions);
    return InMemory({}, "cannot open " + file.string() + ": " + reason);
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || !SetUp(db)) {
        Log::Error("Settings store: cannot open a memory database: {}",
                   db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        db = nullptr;
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(db, {}));
    if (db && !store->Load()) {
        Log::Error("Settings store: cannot read a memory database: {}", sqlite3_errmsg(db));
        store->CloseDatabase();
    }
    return store;
}

// A memory-only store holding the values (a file's keys when the file cannot take them), standing in for
// the file that the problem names.
std::unique_ptr<SettingsStore> SettingsStore::InMemory(std::unordered_map<std::string, Value> values,
                                                       std::string problem) {
    std::unique_ptr<SettingsStore> store = OpenInMemory();
    for (auto& [key, value] : values) store->Put(key, std::move(value));
    store->writeProblem_ = std::move(problem);
    return store;
}

SettingsStore::SettingsStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

SettingsStore::~SettingsStore() {
    Flush();
    CloseDatabase();
}

// True when the path no longer names the file the store has open (it was removed, renamed or replaced).
bool SettingsStore::FileMoved() const {
    int moved = 0;
    return db_ && !file_.empty() &&
           sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void SettingsStore::CloseDatabase() {
    const bool moved = FileMoved();
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    // The journal SQLite leaves beside a path that is no longer our file belongs to no file there, and
    // would be applied to the next file made under that name.
    if (moved) {
        std::error_code ec;
        for (const char* suffix : kCompanions) std::filesystem::remove(WithSuffix(file_, suffix), ec);
    }
}

// Opens the file and makes sure it is a store with our table; null (with the error code and the reason)
// when it is not usable.
sqlite3* SettingsStore::OpenFile(const std::filesystem::path& file, int& error, std::string& reason) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = rc;
        reason = db ? sqlite3_errmsg(db) : "no memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps a committed batch whole across a crash; FULL syncs each commit so it also survives
    // a power cut once Flush has returned.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK || !SetUp(db)) {
        error = sqlite3_extended_errcode(db);
        reason = std::string("not a usable store: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool SettingsStore::SetUp(sqlite3* db) {
    return sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads the rows the query yields into memory, keeping a value already read; false when the scan
// stopped early.
bool SettingsStore::ReadRows(const char* sql) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &select, nullptr) != SQLITE_OK) return false;
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        if (key.find('\0') != std::string::npos) continue;  // never written by us; unreadable as a key
        switch (sqlite3_column_type(select, 1)) {
            case SQLITE_INTEGER:
                values_.try_emplace(key, static_cast<int>(sqlite3_column_int64(select, 1)));
                break;
            case SQLITE_FLOAT:
                values_.try_emplace(key, static_cast<float>(sqlite3_column_double(select, 1)));
                break;
            case SQLITE_TEXT: {
                auto value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                values_.try_emplace(key, std::string(value ? value : "",
                                                     static_cast<size_t>(sqlite3_column_bytes(select, 1))));
                break;
            }
            default:
                break;  // blobs and nulls are not ours; leave them unread
        }
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE;
}

bool SettingsStore::Prepare() {
    return sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1,
                              &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr) == SQLITE_OK;
}

// Reads every row into memory and prepares the write statements.
bool SettingsStore::Load() {
    return ReadRows("SELECT key, value FROM settings") && Prepare();
}

// Commits a transaction that sets the header's user version to the value it holds: it changes nothing,
// but goes through the lock, the journal and the sync as every flush will. False with the error code and
// the reason when the file takes no write.
bool SettingsStore::ProveWritable(int& error, std::string& reason) {
    int version = 0;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
        version = sqlite3_column_int(read, 0);
    }
    sqlite3_finalize(read);
    const std::string rewrite = "PRAGMA user_version = " + std::to_string(version);
    if (Exec("BEGIN IMMEDIATE") && Exec(rewrite.c_str()) && Exec("COMMIT")) return true;
    error = sqlite3_extended_errcode(db_);
    reason = sqlite3_errmsg(db_);
    Exec("ROLLBACK");
    return false;
}

// Keeps every row of the damaged file that still reads, then sets the file aside and writes them to a
// fresh one. False (the rows kept in memory) when no fresh file could be made.
bool SettingsStore::Salvage(const std::string& problem) {
    values_.clear();
    // A scan stops at the first damaged page; the reverse scan reaches the rows past it.
    ReadRows("SELECT key, value FROM settings ORDER BY key");
    ReadRows("SELECT key, value FROM settings ORDER BY key DESC");
    std::optional<std::filesystem::path> aside = StartFreshFile();
    if (!aside) {
        Log::Error("Settings store: {} is damaged ({}); {} readable keys kept in memory only", file_.string(),
                   problem, values_.size());
        return false;
    }
    Log::Error(
        "Settings store: {} is damaged ({}); {} readable keys moved to a fresh file, the damaged one "
        "kept as {}",
        file_.string(), problem, values_.size(), aside->string());
    return true;
}

// Sets the current file aside and writes every value in memory to a fresh file in its place; the name
// the damaged file is kept under, none when no fresh file could be made.
std::optional<std::filesystem::path> SettingsStore::StartFreshFile() {
    CloseDatabase();
    int error = SQLITE_OK;
    std::string reason;
    std::optional<std::filesystem::path> aside = SetAside(file_);
    if (!aside || !(db_ = OpenFile(file_, error, reason)) || !Prepare()) {
        CloseDatabase();
        return std::nullopt;
    }
    clearPending_ = false;
    dirty_.clear();
    for (const auto& entry : values_) dirty_.insert(entry.first);
    if (!Commit()) {
        Exec("ROLLBACK");
        CloseDatabase();
        return std::nullopt;
    }
    dirty_.clear();
    return aside;
}

// NUL cannot be stored in a key: the file's text would end there and land on another key.
bool SettingsStore::Refused(const std::string& key) {
    if (key.find('\0') == std::string::npos) return false;
    Log::Error("Settings store: refused a key holding a NUL byte: \"{}\"", key.substr(0, key.find('\0')));
    return true;
}

const SettingsStore::Value* SettingsStore::Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// A value equal to the one the key holds changes nothing, so it is not written again: a save that writes
// every key it owns costs only the keys that changed.
void SettingsStore::Put(const std::string& key, Value value) {
    if (Refused(key)) return;
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(key, std::move(value));
    } else if (it->second == value) {
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_.insert(key);
}

int SettingsStore::GetInt(const std::string& key, int def) {
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Put(key, value);
}

float SettingsStore::GetFloat(const std::string& key, float def) {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : def;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : def;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

bool SettingsStore::HasKey(const std::string& key) {
    return Find(key) != nullptr;
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) > 0) dirty_.insert(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    clearPending_ = true;
}

size_t SettingsStore::PendingCount() const {
    return dirty_.size() + (clearPending_ ? 1 : 0);
}

const std::filesystem::path& SettingsStore::File() const {
    return file_;
}

const std::string& SettingsStore::WriteProblem() const {
    return writeProblem_;
}

bool SettingsStore::Flush() {
    if (dirty_.empty() && !clearPending_) return true;
    if (!db_) return false;
    // A batch committed to a file that is no longer at the path would reach no file the next run reads.
    if (FileMoved()) {
        FlushFailed(SQLITE_READONLY_DBMOVED, "the file was removed or replaced while the store had it open");
        return false;
    }
    if (Commit()) {
        dirty_.clear();
        clearPending_ = false;
        flushFailure_ = SQLITE_OK;
        return true;
    }
    const int error = sqlite3_extended_errcode(db_);
    const std::string cause = sqlite3_errmsg(db_);
    Exec("ROLLBACK");
    if (file_.empty() || !IsDamage(error)) {
        FlushFailed(error, cause);
        return false;
    }
    // The file itself is damaged, so no later flush would succeed either: the memory copy is whole.
    std::optional<std::filesystem::path> aside = StartFreshFile();
    if (!aside) {
        Log::Error("Settings store: cannot replace the damaged {}; settings live in memory only",
                   file_.string());
        writeProblem_ = "cannot replace the damaged " + file_.string() + " with a fresh file";
        return false;
    }
    Log::Error(
        "Settings store: {} is damaged; the whole store was written to a fresh file, the damaged one "
        "kept as {}",
        file_.string(), aside->string());
    flushFailure_ = SQLITE_OK;
    return true;
}

// A failed flush is said once per cause: the changes stay pending and every later flush tries them again,
// quietly until it gets through or fails for another reason.
void SettingsStore::FlushFailed(int error, const std::string& cause) {
    if (error == flushFailure_) return;
    flushFailure_ = error;
    Log::Error("Settings store: flush failed: {}: {}; the changes stay pending for the next flush",
               file_.empty() ? std::string("memory store") : file_.string(), cause);
}

bool SettingsStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes every pending change inside one transaction; the caller rolls back on failure.
bool SettingsStore::Commit() {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (clearPending_ && !Exec("DELETE FROM settings")) return false;
    for (const std::string& key : dirty_) {
        const Value* v = Find(key);
        sqlite3_stmt* stmt = v ? upsert_ : remove_;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (v) {
            if (auto i = std::get_if<int>(v)) {
                sqlite3_bind_int(stmt, 2, *i);
            } else if (auto f = std::get_if<float>(v)) {
                sqlite3_bind_double(stmt, 2, *f);
            } else {
                const std::string& s = std::get<std::string>(*v);
                sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) return false;
    }
    return Exec("COMMIT");
}

}  // namespace engine
