#pragma once
// The stateful mode's storage: one SQLite connection shared by every store. A database in the backend's data
// folder is opened in WAL mode with synchronous=NORMAL, so every committed change survives the process being
// killed between two requests; without a folder it lives in memory (tests where persistence is not the point).
//
//   db->Transact([&] {                      // BEGIN IMMEDIATE ... COMMIT, serialised with every other use
//       db->Exec("UPDATE t SET n = n - ?1 WHERE user = ?2", price, user);
//       if (short) throw Refused(...);      // any exception rolls the whole transaction back
//   });
//
// Transactions nest on one thread (an inner Transact joins the outer one), so a store's operation can run alone
// or as a part of a larger grant. Every call may come from any thread; one runs at a time.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace localbackend {

// The database could not be opened or a statement failed: the backend's own fault (500), never the client's.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes bound as a BLOB (salts, keys): never read as text.
struct Blob {
    std::string_view bytes;
};

// One result row; columns count from 0. Text also reads a BLOB's bytes.
class ResultRow {
public:
    explicit ResultRow(sqlite3_stmt* statement) : m_Statement(statement) {}
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_Statement, column); }
    double Real(int column) const { return sqlite3_column_double(m_Statement, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_Statement, column) == SQLITE_NULL; }
    std::string Text(int column) const;

private:
    sqlite3_stmt* m_Statement;
};

class Database {
public:
    // The file "state.db" in `folder` (created when missing); an empty folder gives a private in-memory database.
    // Throws DatabaseError when the file cannot be opened or is not a database (nothing is replaced: the
    // players' state is never thrown away to make room).
    static std::shared_ptr<Database> Open(const std::string& folder);
    static std::shared_ptr<Database> InMemory() { return Open(""); }

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The file written to; empty in memory.
    const std::string& Path() const { return m_Path; }

    // Runs f in one transaction; a throw (a refusal or a failure) rolls back every change f made, then
    // propagates. Returns what f returns.
    template <typename F>
    auto Transact(F&& f) -> std::invoke_result_t<F&> {
        std::lock_guard lock(m_Mutex);
        Begin();
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            try {
                f();
            } catch (...) {
                Abort();
                throw;
            }
            Commit();
        } else {
            std::optional<std::invoke_result_t<F&>> result;
            try {
                result.emplace(f());
            } catch (...) {
                Abort();
                throw;
            }
            Commit();
            return std::move(*result);
        }
    }

    // Runs one statement with its parameters bound in order (?1, ?2, ...); returns the rows it changed.
    template <typename... Args>
    std::int64_t Exec(std::string_view sql, const Args&... args) {
        std::lock_guard lock(m_Mutex);
        Statement statement(*this, sql);
        BindAll(statement.Get(), args...);
        while (Step(statement.Get())) {
        }
        return sqlite3_changes64(m_Db);
    }

    // Runs one query, handing each row to onRow (in order).
    template <typename OnRow, typename... Args>
    void Query(std::string_view sql, OnRow&& onRow, const Args&... args) {
        std::lock_guard lock(m_Mutex);
        Statement statement(*this, sql);
        BindAll(statement.Get(), args...);
        while (Step(statement.Get())) onRow(ResultRow(statement.Get()));
    }

    // The first column of the first row as an integer or a text, or none.
    template <typename... Args>
    std::optional<std::int64_t> QueryInt(std::string_view sql, const Args&... args) {
        std::optional<std::int64_t> value;
        Query(sql, [&value](const ResultRow& row) { if (!value && !row.IsNull(0)) value = row.Int(0); }, args...);
        return value;
    }
    template <typename... Args>
    std::optional<std::string> QueryText(std::string_view sql, const Args&... args) {
        std::optional<std::string> value;
        Query(sql, [&value](const ResultRow& row) { if (!value && !row.IsNull(0)) value = row.Text(0); }, args...);
        return value;
    }

private:
    Database() = default;

    // A prepared statement from the cache, reset and unbound when the use ends.
    class Statement {
    public:
        Statement(Database& db, std::string_view sql) : m_Statement(db.Prepare(sql)) {}
        ~Statement() {
            sqlite3_reset(m_Statement);
            sqlite3_clear_bindings(m_Statement);
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* Get() const { return m_Statement; }

    private:
        sqlite3_stmt* m_Statement;
    };

    sqlite3_stmt* Prepare(std::string_view sql);
    // One step: true with a row, false when done; throws DatabaseError on a failure.
    bool Step(sqlite3_stmt* statement);
    void Run(const char* sql);
    // BEGIN IMMEDIATE, or a savepoint inside an open transaction.
    void Begin();
    // COMMIT or RELEASE; a failed commit rolls back and throws.
    void Commit();
    // ROLLBACK, or back to the savepoint; never throws.
    void Abort() noexcept;
    [[noreturn]] void Fail(const std::string& what, int rc) const;

    static void Bind(sqlite3_stmt* statement, int index, std::int64_t value);
    static void Bind(sqlite3_stmt* statement, int index, double value);
    static void Bind(sqlite3_stmt* statement, int index, std::string_view value);
    static void Bind(sqlite3_stmt* statement, int index, std::nullopt_t);
    static void Bind(sqlite3_stmt* statement, int index, Blob value);
    static void Bind(sqlite3_stmt* statement, int index, const std::string& value) {
        Bind(statement, index, std::string_view(value));
    }
    static void Bind(sqlite3_stmt* statement, int index, const char* value) {
        Bind(statement, index, std::string_view(value));
    }
    static void Bind(sqlite3_stmt* statement, int index, bool value) {
        Bind(statement, index, std::int64_t{value ? 1 : 0});
    }
    template <typename T>
        requires std::is_integral_v<T>
    static void Bind(sqlite3_stmt* statement, int index, T value) {
        Bind(statement, index, static_cast<std::int64_t>(value));
    }
    template <typename T>
    static void Bind(sqlite3_stmt* statement, int index, const std::optional<T>& value) {
        if (value)
            Bind(statement, index, *value);
        else
            Bind(statement, index, std::nullopt);
    }
    template <typename... Args>
    static void BindAll([[maybe_unused]] sqlite3_stmt* statement, const Args&... args) {
        int index = 0;
        (Bind(statement, ++index, args), ...);
    }

    sqlite3* m_Db = nullptr;
    std::string m_Path;
    std::recursive_mutex m_Mutex;
    int m_Depth = 0;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_Statements;
};

}  // namespace localbackend
