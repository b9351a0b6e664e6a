#include "engine/PreferenceStore.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/Log.hpp"

namespace engine {

namespace {

// Long enough to ride out another process's short write, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 200;
// A write still locked out after the busy time-out is tried again after these pauses (each attempt waits up
// to the busy time-out again): under a second in all before the write is given up and logged as lost.
constexpr int kRetryPausesMs[] = {25, 50, 100};

bool IsLockedOut(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('string', 'int', 'float')),"
    " value"  // no declared type: each value keeps the storage class it was bound with
    ") WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

const char* TypeName(PreferenceType type) {
    switch (type) {
        case PreferenceType::String: return "string";
        case PreferenceType::Int: return "int";
        case PreferenceType::Float: return "float";
    }
    return "string";
}

std::optional<PreferenceType> ParseType(std::string_view name) {
    if (name == "string") return PreferenceType::String;
    if (name == "int") return PreferenceType::Int;
    if (name == "float") return PreferenceType::Float;
    return std::nullopt;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    int bytes = sqlite3_column_bytes(stmt, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)};
}

// Binds text by pointer and length; the view outlives the statement's step. A null data pointer
// (an empty view) would bind SQL NULL, so it binds "" instead.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), nullptr, SQLITE_UTF8);
}

bool IsCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string general = sqlite3_errstr(rc);
    if (text != general) text += " (" + general + ")";
    return text;
}

// Log lines are single lines; SQLite's integrity report is not.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) text.replace(at, 1, "; ");
    return text;
}

// Runs one statement to completion, handing each row to onRow. Returns the SQLite result code.
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (onRow) onRow(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Resets a reused statement when the operation ends, whatever path it leaves by.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : m_Stmt(stmt) {}
    ~ResetOnExit() {
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* m_Stmt;
};

std::int32_t SaturateToInt(double value) {
    double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

// Copies the bad file (and its write-ahead log, if any) to "<path>.corrupt-<unix-time>", then removes the
// originals so a fresh database can be created in their place. False when no copy could be made.
bool KeepCorruptCopy(const std::string& path, std::string& copy, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    copy = base;
    for (int n = 1; fs::exists(copy, ec) || fs::exists(copy + "-wal", ec); ++n) copy = base + "-" + std::to_string(n);

    for (const char* suffix : {"", "-wal"}) {
        std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        if (!fs::copy_file(from, copy + suffix, ec)) {
            error = "copying '" + from + "' failed: " + ec.message();
            return false;
        }
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
    return true;
}

}  // namespace

struct PreferenceStore::Row {
    std::optional<PreferenceType> type;
    int storage = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& path) {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);

    std::string reason;
    OpenResult result = store->Open(path, reason);
    if (result == OpenResult::Ok) return store;

    if (result == OpenResult::Failed) {
        Log::Error("[prefs] could not open the preferences file '" + path + "': " + reason +
                   "; using in-memory preferences for this run");
        store->OpenMemoryDatabase();
        return store;
    }

    std::string copy;
    std::string error;
    if (!KeepCorruptCopy(path, copy, error)) {
        Log::Error("[prefs] the preferences file '" + path + "' is corrupt (" + reason +
                   ") and no copy of it could be kept (" + error +
                   "); leaving it untouched and using in-memory preferences for this run");
        store->OpenMemoryDatabase();
        return store;
    }
    Log::Error("[prefs] the preferences file '" + path + "' is corrupt (" + reason + "); kept it as '" + copy +
               "' and started with empty preferences");

    std::string again;
    if (store->Open(path, again) != OpenResult::Ok) {
        Log::Error("[prefs] could not create a new preferences file at '" + path + "': " + again +
                   "; using in-memory preferences for this run");
        store->OpenMemoryDatabase();
    }
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore());
    store->OpenMemoryDatabase();
    return store;
}

PreferenceStore::~PreferenceStore() { Close(); }

PreferenceStore::OpenResult PreferenceStore::Open(const std::string& path, std::string& reason) {
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(m_Db, rc);
        Close();
        return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    }
    OpenResult result = Configure(true, reason);
    if (result != OpenResult::Ok) {
        Close();
        return result;
    }
    m_Path = path;
    return OpenResult::Ok;
}

void PreferenceStore::OpenMemoryDatabase() {
    Close();
    int rc = sqlite3_open_v2(":memory:", &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string reason;
    if (rc != SQLITE_OK) reason = Describe(m_Db, rc);
    else if (Configure(false, reason) == OpenResult::Ok) return;
    // Only when SQLite cannot even allocate a database: every operation then does nothing.
    Log::Error("[prefs] could not create in-memory preferences: " + reason + "; preferences are not kept");
    Close();
}

PreferenceStore::OpenResult PreferenceStore::Configure(bool file, std::string& reason) {
    sqlite3_extended_result_codes(m_Db, 1);
    sqlite3_busy_timeout(m_Db, kBusyTimeoutMs);
    // The file is outside our control: no schema tricks, no writes that could corrupt it further.
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));

    auto fail = [&](int rc) {
        reason = Describe(m_Db, rc);
        return IsCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
    };

    if (file) {
        // The first read of the file: "not a database" and damaged pages show up here.
        std::string check;
        int rc = Query(m_Db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
        if (rc != SQLITE_OK) return fail(rc);
        if (check != "ok") {
            reason = "integrity check failed: " + OneLine(check);
            return OpenResult::Corrupt;
        }
    }

    // An existing table must be ours: key (the primary key), type, value. Checked before anything is written,
    // so that a bad file is kept exactly as it was found.
    int columns = 0;
    bool shaped = true;
    int rc = Query(m_Db, "SELECT name, pk FROM pragma_table_info('prefs')", [&](sqlite3_stmt* s) {
        std::string name = ColumnText(s, 0);
        bool primary = sqlite3_column_int(s, 1) != 0;
        ++columns;
        if (!((name == "key" && primary) || (name == "type" && !primary) || (name == "value" && !primary)))
            shaped = false;
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (columns != 0 && (columns != 3 || !shaped)) {
        reason = "the table 'prefs' has the wrong shape";
        return OpenResult::Corrupt;
    }

    if (file) {
        std::string mode;
        rc = Query(m_Db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
        if (rc != SQLITE_OK) return fail(rc);
        if (mode != "wal")
            Log::Warning("[prefs] the preferences file could not switch to WAL mode (journal mode is '" + mode + "')");
        rc = Query(m_Db, "PRAGMA synchronous = NORMAL");
        if (rc != SQLITE_OK) return fail(rc);
    }
    if (columns == 0) {
        rc = Query(m_Db, kCreateTable);
        if (rc != SQLITE_OK) return fail(rc);
    }

    for (auto [stmt, sql] : {std::pair{&m_Upsert, kUpsert}, std::pair{&m_Select, kSelect},
                             std::pair{&m_Delete, kDelete}, std::pair{&m_DeleteAll, kDeleteAll}}) {
        rc = sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return OpenResult::Ok;
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** stmt : {&m_Upsert, &m_Select, &m_Delete, &m_DeleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (m_Db) sqlite3_close_v2(m_Db);
    m_Db = nullptr;
    m_Path.clear();
}

void PreferenceStore::RunWrite(sqlite3_stmt* stmt, const char* what, std::optional<std::string_view> key) {
    // Autocommit: the statement is its own transaction, durable once step returns. Another process holding
    // the file past the busy time-out gets a few more chances before the write is given up.
    int rc = sqlite3_step(stmt);
    int attempts = 1;
    for (int pauseMs : kRetryPausesMs) {
        if (!IsLockedOut(rc)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        sqlite3_reset(stmt);  // keeps the bindings
        rc = sqlite3_step(stmt);
        ++attempts;
    }
    if (rc == SQLITE_DONE) return;
    std::string line = "[prefs] could not ";
    line += what;
    if (key) {
        line += " '";
        line += *key;
        line += "'";
    }
    line += ": " + Describe(m_Db, rc);
    if (IsLockedOut(rc)) line += " after " + std::to_string(attempts) + " attempts; the change is lost";
    Log::Error(line);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!m_Upsert) return;
    ResetOnExit reset(m_Upsert);
    BindText(m_Upsert, 1, key);
    BindText(m_Upsert, 2, TypeName(PreferenceType::String));
    BindText(m_Upsert, 3, value);
    RunWrite(m_Upsert, "store", key);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    if (!m_Upsert) return;
    ResetOnExit reset(m_Upsert);
    BindText(m_Upsert, 1, key);
    BindText(m_Upsert, 2, TypeName(PreferenceType::Int));
    sqlite3_bind_int64(m_Upsert, 3, value);
    RunWrite(m_Upsert, "store", key);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!m_Upsert) return;
    ResetOnExit reset(m_Upsert);
    BindText(m_Upsert, 1, key);
    BindText(m_Upsert, 2, TypeName(PreferenceType::Float));
    // SQLite keeps no NaN in a REAL: it is stored as NULL and read back as NaN.
    if (std::isnan(value)) sqlite3_bind_null(m_Upsert, 3);
    else sqlite3_bind_double(m_Upsert, 3, static_cast<double>(value));
    RunWrite(m_Upsert, "store", key);
}

std::optional<PreferenceStore::Row> PreferenceStore::Read(std::string_view key) const {
    if (!m_Select) return std::nullopt;
    ResetOnExit reset(m_Select);
    BindText(m_Select, 1, key);
    int rc = sqlite3_step(m_Select);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("[prefs] could not read '" + std::string(key) + "': " + Describe(m_Db, rc));
        return std::nullopt;
    }
    Row row;
    row.type = ParseType(ColumnText(m_Select, 0));
    row.storage = sqlite3_column_type(m_Select, 1);
    if (row.storage == SQLITE_INTEGER) row.integer = sqlite3_column_int64(m_Select, 1);
    else if (row.storage == SQLITE_FLOAT) row.real = sqlite3_column_double(m_Select, 1);
    else if (row.storage == SQLITE_TEXT) row.text = ColumnText(m_Select, 1);
    return row;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto row = Read(key);
    if (!row || row->type != PreferenceType::String || row->storage != SQLITE_TEXT) return std::string(defaultValue);
    return std::move(row->text);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto row = Read(key);
    if (!row) return defaultValue;
    if (row->type == PreferenceType::Int && row->storage == SQLITE_INTEGER)
        return SaturateToInt(static_cast<double>(row->integer));
    if (row->type == PreferenceType::Float && row->storage == SQLITE_FLOAT) return SaturateToInt(row->real);
    return defaultValue;  // a string, a NaN float, or a value of an unknown type
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto row = Read(key);
    if (!row) return defaultValue;
    if (row->type == PreferenceType::Float) {
        if (row->storage == SQLITE_FLOAT) return static_cast<float>(row->real);
        if (row->storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    }
    if (row->type == PreferenceType::Int && row->storage == SQLITE_INTEGER) return static_cast<float>(row->integer);
    return defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

std::optional<PreferenceType> PreferenceStore::TypeOf(std::string_view key) const {
    auto row = Read(key);
    return row ? row->type : std::nullopt;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (!m_Delete) return;
    ResetOnExit reset(m_Delete);
    BindText(m_Delete, 1, key);
    RunWrite(m_Delete, "delete", key);
}

void PreferenceStore::DeleteAll() {
    if (!m_DeleteAll) return;
    ResetOnExit reset(m_DeleteAll);
    RunWrite(m_DeleteAll, "delete all preferences", std::nullopt);
}

}  // namespace engine
