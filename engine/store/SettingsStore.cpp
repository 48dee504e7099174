#include "engine/store/SettingsStore.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Moves a file that SQLite cannot use out of the way, keeping it for inspection.
void SetAside(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Settings store: cannot move {} aside: {}", file.string(), ec.message());
        return;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
    }
    Log::Error("Settings store: unreadable file kept as {}", aside.string());
}

bool IsUnreadable(int error) {
    return error == SQLITE_NOTADB || error == SQLITE_CORRUPT;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int error = SQLITE_OK;
        if (sqlite3* db = OpenFile(file, error)) {
            std::unique_ptr<SettingsStore> store(new SettingsStore(db, file));
            if (store->Load(error)) return store;
        }
        // Only a file that is not a database (or a damaged one) is set aside; a locked or
        // unwritable file is left alone.
        if (attempt > 0 || !IsUnreadable(error)) break;
        SetAside(file);
    }
    Log::Error("Settings store: cannot open {}; settings live in memory only", file.string());
    return OpenInMemory();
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
    int error = SQLITE_OK;
    if (db) store->Load(error);
    return store;
}

SettingsStore::SettingsStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

SettingsStore::~SettingsStore() {
    Flush();
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    sqlite3_close(db_);
}

// Opens the file and makes sure it is a store with our table; null when it is not usable.
sqlite3* SettingsStore::OpenFile(const std::filesystem::path& file, int& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = rc;
        Log::Error("Settings store: cannot open {}: {}", file.string(),
                   db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps a committed batch whole across a crash; FULL syncs each commit so it also survives
    // a power cut once Flush has returned.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK || !SetUp(db)) {
        error = sqlite3_errcode(db);
        Log::Error("Settings store: {} is not a usable store: {}", file.string(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool SettingsStore::SetUp(sqlite3* db) {
    return sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads every row into memory and prepares the write statements; closes the database on failure.
bool SettingsStore::Load(int& error) {
    sqlite3_stmt* select = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &select, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key = text ? text : "";
        switch (sqlite3_column_type(select, 1)) {
            case SQLITE_INTEGER:
                values_[key] = static_cast<int>(sqlite3_column_int64(select, 1));
                break;
            case SQLITE_FLOAT:
                values_[key] = static_cast<float>(sqlite3_column_double(select, 1));
                break;
            case SQLITE_TEXT: {
                auto value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                values_[key] = std::string(value, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
                break;
            }
            default:
                break;  // blobs and nulls are not ours; leave them unread
        }
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(select);
    ok = ok &&
         sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &upsert_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr) == SQLITE_OK;
    if (!ok) {
        error = sqlite3_errcode(db_);
        Log::Error("Settings store: cannot read {}: {}", file_.string(), sqlite3_errmsg(db_));
        sqlite3_finalize(upsert_);
        sqlite3_finalize(remove_);
        upsert_ = remove_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        values_.clear();
    }
    return ok;
}

const SettingsStore::Value* SettingsStore::Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::Put(const std::string& key, Value value) {
    values_[key] = std::move(value);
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

bool SettingsStore::Flush() {
    if (dirty_.empty() && !clearPending_) return true;
    if (!db_) return false;
    if (!Commit()) {
        Log::Error("Settings store: flush failed: {}", sqlite3_errmsg(db_));
        Exec("ROLLBACK");
        return false;
    }
    dirty_.clear();
    clearPending_ = false;
    return true;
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
