#pragma once
// A typed key-value preference store (string, 32-bit int, float) on an SQLite database.
//
// Each value remembers the type it was stored with. Reading a key under another type:
//   - GetInt of a float key gives the float truncated toward zero (saturated to the int range; NaN gives the default),
//   - GetFloat of an int key gives the int as a float,
//   - GetString of an int or float key gives the default,
//   - GetInt or GetFloat of a string key gives the default.
// HasKey is true whatever the type; a Set under a new type replaces the old value and its type.
//
// A file store runs in WAL mode with synchronous=NORMAL and writes every Set and Delete through in its own
// transaction, so a process that is killed loses nothing it had already set. Failures never throw: they are
// written to the engine log as "[prefs] ..." lines and the store keeps working. Use it from the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PreferenceType { String, Int, Float };

class PreferenceStore {
public:
    // Opens (or creates) the store at path, creating missing parent folders. A corrupt file is logged, copied
    // beside itself as "<name>.corrupt-<unix-time>" and replaced by an empty store; when no file can be used
    // the store lives in memory for this run (also logged). Never returns nullptr.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::string& path);
    // A private in-memory store, for unit tests.
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);

    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    [[nodiscard]] bool HasKey(std::string_view key) const;
    // The type the key was stored with; nothing when it is absent (or its stored type is unknown).
    [[nodiscard]] std::optional<PreferenceType> TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // The file the store writes to; empty for an in-memory store.
    [[nodiscard]] const std::string& Path() const { return m_Path; }
    [[nodiscard]] bool IsInMemory() const { return m_Path.empty(); }

private:
    struct Row;
    enum class OpenResult { Ok, Corrupt, Failed };

    PreferenceStore() = default;
    OpenResult Open(const std::string& path, std::string& reason);
    OpenResult Configure(bool file, std::string& reason);
    void OpenMemoryDatabase();
    void Close();

    [[nodiscard]] std::optional<Row> Read(std::string_view key) const;
    void RunWrite(sqlite3_stmt* stmt, const char* what, std::optional<std::string_view> key);

    sqlite3* m_Db = nullptr;
    std::string m_Path;
    // Prepared once and reused; each is reset after every use.
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    sqlite3_stmt* m_DeleteAll = nullptr;
};

}  // namespace engine
