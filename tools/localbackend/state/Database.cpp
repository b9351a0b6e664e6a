/*
 * Wraps one SQLite connection: opening and configuring it, caching prepared statements, binding
 * values, stepping through rows and nesting transactions. SQL text goes through Prepare, which
 * hands back the same statement for the same text, and failures leave as DatabaseError. A depth
 * counter makes the outermost transaction a real one and the inner ones savepoints, so each Begin
 * must be matched by one Commit or Abort.
 */
#include "localbackend/state/Database.hpp"

#include <filesystem>
#include <system_error>

namespace localbackend {

namespace {

// Another process holding the file (a backend left running) makes us wait this long before a statement fails.
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kFileName = "state.db";

}  // namespace

std::string ResultRow::Text(int column) const {
    // The type is checked before the value is fetched, because fetching it as text may convert it.
    // Both branches take the length from SQLite, so zero bytes inside a salt or key survive.
    if (sqlite3_column_type(m_Statement, column) == SQLITE_BLOB) {
        const void* bytes = sqlite3_column_blob(m_Statement, column);
        if (!bytes) return {};
        return {static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(m_Statement, column))};
    }
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(m_Statement, column))};
}

std::shared_ptr<Database> Database::Open(const std::string& folder) {
    // Owned from the start, so that the destructor closes the handle if a later step throws.
    std::shared_ptr<Database> db(new Database());
    std::string target = ":memory:";
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw DatabaseError("[state] cannot create the data folder '" + folder + "': " + ec.message());
        db->m_Path = (std::filesystem::path(folder) / kFileName).string();
        target = db->m_Path;
    }
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(target.c_str(), &db->m_Db, flags, nullptr);
    if (rc != SQLITE_OK) db->Fail("cannot open '" + target + "'", rc);
    sqlite3_busy_timeout(db->m_Db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db->m_Db, 1);
    // Reading the schema first tells a file that is not a database apart, before anything is written to it.
    db->Run("SELECT count(*) FROM sqlite_master");
    if (!folder.empty()) {
        // Write-ahead logging needs a file, so the in-memory database skips it. With it, NORMAL
        // syncs less often: a power cut may lose the latest commits but does not corrupt the file.
        db->Run("PRAGMA journal_mode=WAL");
        db->Run("PRAGMA synchronous=NORMAL");
    }
    // SQLite keeps this setting per connection, so it is made at every open.
    db->Run("PRAGMA foreign_keys=ON");
    return db;
}

Database::~Database() {
    // Statements go first, since a connection closed with statements left would linger until they
    // are finalized.
    for (auto& [sql, statement] : m_Statements) sqlite3_finalize(statement);
    sqlite3_close_v2(m_Db);
}

void Database::Fail(const std::string& what, int rc) const {
    // There is no handle to ask when SQLite could not even allocate one; the result code then
    // supplies the text.
    std::string reason = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
    throw DatabaseError("[state] " + what + ": " + reason);
}

// The cache owns the statement, so callers must not finalize it. Values belong in parameters: SQL
// with values written into it would add an entry per value.
sqlite3_stmt* Database::Prepare(std::string_view sql) {
    auto it = m_Statements.find(sql);
    if (it != m_Statements.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(m_Db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                                nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail("cannot prepare \"" + std::string(sql) + "\"", rc);
    }
    m_Statements.emplace(std::string(sql), statement);
    return statement;
}

bool Database::Step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Fail always throws, so no return is needed after it.
    Fail(std::string("\"") + sqlite3_sql(statement) + "\" failed", rc);
}

void Database::Run(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(m_Db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    std::string reason = message ? message : sqlite3_errstr(rc);
    // SQLite allocated the message, so it is freed here, after the copy and before the throw.
    sqlite3_free(message);
    throw DatabaseError(std::string("[state] \"") + sql + "\" failed: " + reason);
}

void Database::Begin() {
    // IMMEDIATE takes the write lock at once, so a lookup followed by an insert cannot lose the
    // lock in between. Savepoints may share a name because SQLite picks the most recent one. The
    // depth grows only after success.
    Run(m_Depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
    ++m_Depth;
}

void Database::Commit() {
    --m_Depth;
    try {
        Run(m_Depth == 0 ? "COMMIT" : "RELEASE nested");
    } catch (...) {
        // Restores the depth so that Abort picks the statement for the same level. Abort has then
        // closed that level, so the caller must not abort it again after the exception.
        ++m_Depth;
        Abort();
        throw;
    }
}

void Database::Abort() noexcept {
    --m_Depth;
    // ROLLBACK TO undoes the changes but keeps the savepoint open, hence the RELEASE. The result
    // is ignored because SQLite may already have rolled back by itself after an error.
    const char* sql = m_Depth == 0 ? "ROLLBACK" : "ROLLBACK TO nested; RELEASE nested";
    sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr);
}

void Database::Bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    sqlite3_bind_int64(statement, index, value);
}

void Database::Bind(sqlite3_stmt* statement, int index, double value) { sqlite3_bind_double(statement, index, value); }

void Database::Bind(sqlite3_stmt* statement, int index, std::string_view value) {
    // A null data pointer would bind SQL NULL; an empty text stays a text.
    sqlite3_bind_text64(statement, index, value.data() ? value.data() : "", value.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void Database::Bind(sqlite3_stmt* statement, int index, std::nullopt_t) { sqlite3_bind_null(statement, index); }

void Database::Bind(sqlite3_stmt* statement, int index, Blob value) {
    // As with texts, an empty blob must not turn into NULL: Accounts reads a NULL salt as an
    // account without a password.
    sqlite3_bind_blob64(statement, index, value.bytes.data() ? value.bytes.data() : "", value.bytes.size(),
                        SQLITE_TRANSIENT);
}

}  // namespace localbackend
