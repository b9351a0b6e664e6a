/*
 * Checks that preferences keep their values and types, in memory and in an SQLite file, and that
 * the static facade and the application settings built around them behave. Tests of a store write
 * through it, close and reopen it where it has a file, and then read back with defaults that
 * differ from what was written, so a lost value shows. The file tests go behind the store's back
 * with raw connections, overwritten bytes and a forked writer, then compare the logged errors with
 * what is left on disk. Facade and application settings are static, so their fixtures put them
 * back after each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::Log;
using engine::LogType;
using engine::NetworkReachability;
using engine::PreferenceStore;
using engine::PreferenceType;
using engine::Preferences;

// A fresh folder under the test temp dir, removed with everything in it at the end.
class TempFolder {
public:
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a zero byte.
    // If it fails, the path stays empty and Ok() is false; tests check that before using the
    // folder.
    TempFolder() {
        std::string pattern = testing::TempDir() + "zk-prefs-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) m_Path = buffer.data();
    }
    // Uses the overload with an error code, so a failed removal does not throw out of a
    // destructor.
    ~TempFolder() {
        std::error_code ec;
        if (!m_Path.empty()) fs::remove_all(m_Path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] bool Ok() const { return !m_Path.empty(); }
    // Only builds the path; nothing is created on disk.
    [[nodiscard]] std::string File(const std::string& name) const { return (fs::path(m_Path) / name).string(); }
    [[nodiscard]] const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Records the engine log while alive.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string text;
    };
    // Messages logged before this point are missed. Tests rely on that: they prepare a bad file
    // first and start the capture just before the call they check.
    LogCapture() {
        m_Token = Log::OnMessage.Add(
            [this](const std::string& text, const std::string&, LogType type) { m_Lines.push_back({type, text}); });
    }
    // The handler holds a pointer to this object, so it has to go before the object does. The same
    // pointer is why copying is ruled out.
    ~LogCapture() { Log::OnMessage.Remove(m_Token); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Leaves out the other log types and keeps the order of arrival, so errors[0] is the first
    // error since the capture began.
    [[nodiscard]] std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& line : m_Lines)
            if (line.type == LogType::Error) out.push_back(line.text);
        return out;
    }

private:
    engine::EventToken m_Token = 0;
    std::vector<Line> m_Lines;
};

// Binary mode keeps the bytes exact for comparing a file with its copy. A file that cannot be
// opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so no tail of a longer old file is left.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in folder whose names start with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name. The full
        // path is returned, ready for ReadBytes.
        if (name.rfind(prefix, 0) == 0) out.push_back(entry.path().string());
    }
    return out;
}

// Runs SQL on a file through a separate raw connection; returns the first column of the first row.
std::string RawQuery(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    // The file is created if it is absent, which MakeWrongShape needs. If opening fails, the
    // result is an empty string.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            // Steps until no row is left, so statements without rows, such as CREATE and INSERT,
            // run as well. The text belongs to the statement and is copied before the next step.
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (result.empty() && sqlite3_column_text(stmt, 0))
                    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
        }
        // Has to come before the close, because sqlite3_close refuses a connection that still has
        // statements. A null statement is allowed here.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Compares bits, since == calls 0.0 and -0.0 equal and a NaN unequal to itself. Any two NaNs count
// as the same, whatever their payload.
bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// ---- The store's behaviour, on both kinds of store ----

enum class Backend { Memory, File };
// Found by GoogleTest through the argument's type, so a failure names the backend instead of
// printing a number.
void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::Memory ? "in memory" : "file"); }

class PreferenceStoreTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Folder.Ok());
        Reopen();
    }
    // A file store is closed and opened again, so every check also reads back from disk.
    void Reopen() {
        // A memory store keeps its content only while it is open, so it is made once and then
        // kept; closing it would lose what the test has just written.
        if (GetParam() == Backend::Memory) {
            if (!m_Store) m_Store = PreferenceStore::OpenInMemory();
            return;
        }
        // Closes the old connection first. Without this line the new store would be opened while
        // the old one still had the file open.
        m_Store.reset();
        m_Store = PreferenceStore::OpenFile(m_Folder.File("prefs.db"));
    }
    PreferenceStore& Store() { return *m_Store; }

    // Members are destroyed in reverse order: the store closes first, while the log is still
    // captured, and the folder is removed last.
    TempFolder m_Folder;
    LogCapture m_Log;
    std::unique_ptr<PreferenceStore> m_Store;
};

// The suffix becomes part of the test name, which may not contain spaces, so the text from PrintTo
// cannot be used for it.
INSTANTIATE_TEST_SUITE_P(Backends, PreferenceStoreTest, testing::Values(Backend::Memory, Backend::File),
                         [](const testing::TestParamInfo<Backend>& p) {
                             return p.param == Backend::Memory ? "InMemory" : "File";
                         });

TEST_P(PreferenceStoreTest, StringsRoundTrip) {
    const std::vector<std::string> values = {
        "",
        "hello",
        "two\nlines\tand a tab",
        "unicode: \xC5\xBC\xC3\xB3\xC5\x82w \xF0\x9F\x90\xA2",
        std::string(100000, 'x'),
        R"({"json": [1, 2, "three"]})",
    };
    // Everything is written before the single Reopen, so the values must also not overwrite each
    // other.
    for (std::size_t i = 0; i < values.size(); ++i) Store().SetString("s" + std::to_string(i), values[i]);
    Reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string key = "s" + std::to_string(i);
        // The first value is empty, so reading it with a default that is not empty shows that a
        // stored empty string is different from an absent key.
        EXPECT_EQ(Store().GetString(key, "default"), values[i]) << key;
        EXPECT_EQ(Store().TypeOf(key), PreferenceType::String) << key;
    }
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_P(PreferenceStoreTest, IntsRoundTrip) {
    // Both ends of the 32-bit range are included, where a narrower type or a wrong sign would
    // show.
    const std::vector<std::int32_t> values = {0, 1, -1, 42, std::numeric_limits<std::int32_t>::max(),
                                              std::numeric_limits<std::int32_t>::min()};
    for (std::size_t i = 0; i < values.size(); ++i) Store().SetInt("i" + std::to_string(i), values[i]);
    Reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string key = "i" + std::to_string(i);
        // The default is not among the values, so a lost key cannot pass for a stored one.
        EXPECT_EQ(Store().GetInt(key, 12345), values[i]) << key;
        EXPECT_EQ(Store().TypeOf(key), PreferenceType::Int) << key;
    }
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_P(PreferenceStoreTest, FloatsRoundTripBitForBit) {
    using L = std::numeric_limits<float>;
    // Includes values that a decimal text or a plain comparison would easily lose: negative zero,
    // the smallest denormal, the infinities and NaN.
    const std::vector<float> values = {0.0f, -0.0f, 1.5f, 0.1f, -273.15f, L::max(), L::lowest(), L::min(),
                                       L::denorm_min(), L::infinity(), -L::infinity(), L::quiet_NaN()};
    for (std::size_t i = 0; i < values.size(); ++i) Store().SetFloat("f" + std::to_string(i), values[i]);
    Reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string key = "f" + std::to_string(i);
        float read = Store().GetFloat(key, 99.0f);
        // Goes through SameFloat because the list holds NaN and both zeros.
        EXPECT_TRUE(SameFloat(read, values[i])) << key << ": wrote " << values[i] << ", read " << read;
        EXPECT_EQ(Store().TypeOf(key), PreferenceType::Float) << key;
    }
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_P(PreferenceStoreTest, AbsentKeysGiveTheDefaults) {
    // One key exists, so the checks run on a store that is not empty and the near misses in
    // spelling below have something to miss.
    Store().SetInt("present", 1);
    EXPECT_FALSE(Store().HasKey("absent"));
    // An absent key has no type at all, which sets it apart from a key holding an empty or zero
    // value.
    EXPECT_EQ(Store().TypeOf("absent"), std::nullopt);
    EXPECT_EQ(Store().GetString("absent"), "");
    EXPECT_EQ(Store().GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(Store().GetInt("absent"), 0);
    EXPECT_EQ(Store().GetInt("absent", -7), -7);
    EXPECT_EQ(Store().GetFloat("absent"), 0.0f);
    EXPECT_EQ(Store().GetFloat("absent", 2.5f), 2.5f);
    // Keys are exact: no case folding, no trimming.
    EXPECT_FALSE(Store().HasKey("Present"));
    EXPECT_FALSE(Store().HasKey("present "));
}

TEST_P(PreferenceStoreTest, HasKeyDeleteKeyAndDeleteAll) {
    Store().SetString("name", "Zed");
    Store().SetInt("level", 3);
    Store().SetFloat("volume", 0.5f);
    for (const char* key : {"name", "level", "volume"}) EXPECT_TRUE(Store().HasKey(key)) << key;

    Store().DeleteKey("level");
    Store().DeleteKey("never-set");  // not an error
    // Reopening shows that the deletion reached the file and not only the open store.
    Reopen();
    EXPECT_FALSE(Store().HasKey("level"));
    EXPECT_EQ(Store().GetInt("level", 9), 9);
    EXPECT_TRUE(Store().HasKey("name"));
    EXPECT_TRUE(Store().HasKey("volume"));

    Store().DeleteAll();
    // The same check for DeleteAll: nothing may come back from disk.
    Reopen();
    for (const char* key : {"name", "level", "volume"}) EXPECT_FALSE(Store().HasKey(key)) << key;

    Store().SetInt("level", 4);  // still usable after DeleteAll
    EXPECT_EQ(Store().GetInt("level"), 4);
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_P(PreferenceStoreTest, SettingUnderAnotherTypeReplacesValueAndType) {
    Store().SetInt("k", 5);
    Store().SetString("k", "five");
    // A key has one entry, whatever its type, so the int must be gone after the string is set,
    // also on disk.
    Reopen();
    EXPECT_EQ(Store().TypeOf("k"), PreferenceType::String);
    EXPECT_EQ(Store().GetString("k"), "five");
    // The string neither counts as an int nor lets the old 5 through, so the default comes back.
    EXPECT_EQ(Store().GetInt("k", -1), -1);
    Store().SetFloat("k", 5.5f);
    EXPECT_EQ(Store().TypeOf("k"), PreferenceType::Float);
    EXPECT_EQ(Store().GetString("k", "none"), "none");
}

// One row of the table: what is stored, how it is read and what should come out. The value fields
// of types not involved are filled with 0 or an empty string and are not looked at.
struct CrossRead {
    const char* name;
    PreferenceType stored;
    std::int32_t intValue;
    float floatValue;
    const char* stringValue;
    PreferenceType readAs;
    // The expected result, in the field of readAs.
    std::int32_t expectInt;
    float expectFloat;
    const char* expectString;
};

TEST_P(PreferenceStoreTest, CrossTypeReadsFollowTheDocumentedRules) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // Converting a NaN or an out-of-range float to an integer with a plain cast is undefined in
    // C++, so the store has to handle these cases itself.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using T = PreferenceType;
    // Defaults used for every read: int 77, float 7.5, string "dflt".
    const std::vector<CrossRead> cases = {
        {"float truncates to int", T::Float, 0, 3.9f, "", T::Int, 3, 0, ""},
        {"negative float truncates toward zero", T::Float, 0, -3.9f, "", T::Int, -3, 0, ""},
        {"huge float saturates", T::Float, 0, 1e10f, "", T::Int, kMax, 0, ""},
        {"huge negative float saturates", T::Float, 0, -1e10f, "", T::Int, kMin, 0, ""},
        {"NaN float as int gives default", T::Float, 0, nan, "", T::Int, 77, 0, ""},
        {"int as float", T::Int, -12, 0, "", T::Float, 0, -12.0f, ""},
        {"large int as nearest float", T::Int, kMax, 0, "", T::Float, 0, 2147483648.0f, ""},
        {"int as string gives default", T::Int, 5, 0, "", T::String, 0, 0, "dflt"},
        {"float as string gives default", T::Float, 0, 1.5f, "", T::String, 0, 0, "dflt"},
        {"numeric string as int gives default", T::String, 0, 0, "12", T::Int, 77, 0, ""},
        {"numeric string as float gives default", T::String, 0, 0, "1.5", T::Float, 0, 7.5f, ""},
    };
    // The row's name is also its key, so names have to be unique or a later row would overwrite an
    // earlier one.
    for (const auto& c : cases) {
        switch (c.stored) {
            case T::Int: Store().SetInt(c.name, c.intValue); break;
            case T::Float: Store().SetFloat(c.name, c.floatValue); break;
            case T::String: Store().SetString(c.name, c.stringValue); break;
        }
    }
    Reopen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key exists even where the read gives the default: the default then means "wrong
        // type", not "absent".
        EXPECT_TRUE(Store().HasKey(c.name));
        switch (c.readAs) {
            case T::Int: EXPECT_EQ(Store().GetInt(c.name, 77), c.expectInt); break;
            // A float has 24 significant bits, so the largest int, 2147483647, is read as the
            // nearest float, 2147483648.
            case T::Float: EXPECT_TRUE(SameFloat(Store().GetFloat(c.name, 7.5f), c.expectFloat)); break;
            // Numbers are not turned into text, so the expected result for both number types is
            // the default.
            case T::String: EXPECT_EQ(Store().GetString(c.name, "dflt"), c.expectString); break;
        }
    }
}

TEST_P(PreferenceStoreTest, KeysAndValuesWithQuotesAndSqlRoundTripUnchanged) {
    // Each text would change the meaning of a statement pasted together from strings; bound as a
    // parameter, it is plain data. The list ends with an empty text, which has to work as a key
    // too.
    const std::vector<std::string> texts = {
        "it's",
        "\"double quoted\"",
        "'; DROP TABLE prefs; --",
        "x'); DELETE FROM prefs WHERE ('1'='1",
        "\" OR 1=1 --",
        "?1",
        ":name @name $name",
        "%_ wildcards *",
        "back\\slash",
        "",
    };
    // Written before the odd texts: if one of them ran as SQL and dropped or emptied the table,
    // this value would be gone.
    Store().SetInt("canary", 1);
    for (const auto& text : texts) {
        Store().SetString(text, text);              // as key and as value
        Store().SetString("value-of:" + text, text);
    }
    Reopen();
    EXPECT_EQ(Store().GetInt("canary"), 1);
    for (const auto& text : texts) {
        EXPECT_TRUE(Store().HasKey(text)) << text;
        // Two checks in one: the key finds its own entry, and the value is unchanged. The default
        // "missing" keeps the empty text from passing by accident.
        EXPECT_EQ(Store().GetString(text, "missing"), text);
        EXPECT_EQ(Store().GetString("value-of:" + text, "missing"), text);
    }
    // Deleting by an SQL-looking key removes exactly that key.
    Store().DeleteKey("x'); DELETE FROM prefs WHERE ('1'='1");
    EXPECT_FALSE(Store().HasKey("x'); DELETE FROM prefs WHERE ('1'='1"));
    // Another odd key and the canary are still there, so the DELETE inside the key was not carried
    // out.
    EXPECT_TRUE(Store().HasKey("it's"));
    EXPECT_EQ(Store().GetInt("canary"), 1);
    EXPECT_TRUE(m_Log.Errors().empty());
}

// ---- File storage ----

class PreferenceFileTest : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(m_Folder.Ok()); }
    TempFolder m_Folder;
};

TEST_F(PreferenceFileTest, FileIsInWalModeAndSurvivesReopen) {
    std::string path = m_Folder.File("sub/folder/prefs.db");  // missing parent folders are created
    {
        // The inner block closes the store before the file is looked at from outside.
        auto store = PreferenceStore::OpenFile(path);
        EXPECT_FALSE(store->IsInMemory());
        EXPECT_EQ(store->Path(), path);
        store->SetString("player.name", "Ada");
        store->SetInt("player.level", 12);
        store->SetFloat("audio.volume", 0.75f);
    }
    // WAL mode is recorded in the file itself, so a separate connection sees it without setting
    // it.
    EXPECT_EQ(RawQuery(path, "PRAGMA journal_mode"), "wal");
    auto store = PreferenceStore::OpenFile(path);
    EXPECT_EQ(store->GetString("player.name"), "Ada");
    EXPECT_EQ(store->GetInt("player.level"), 12);
    EXPECT_EQ(store->GetFloat("audio.volume"), 0.75f);
}

enum class WriterEnd { ExitWithoutClosing, KilledBySignal };
void PrintTo(WriterEnd end, std::ostream* out) {
    *out << (end == WriterEnd::ExitWithoutClosing ? "exit without closing" : "killed by signal");
}

// Both ends skip the destructor of the store: one process leaves by itself, the other is killed
// while it still holds the file open.
class PreferenceKilledWriterTest : public testing::TestWithParam<WriterEnd> {};

INSTANTIATE_TEST_SUITE_P(Ends, PreferenceKilledWriterTest,
                         testing::Values(WriterEnd::ExitWithoutClosing, WriterEnd::KilledBySignal),
                         [](const testing::TestParamInfo<WriterEnd>& p) {
                             return p.param == WriterEnd::ExitWithoutClosing ? "ExitWithoutClosing"
                                                                                : "KilledBySignal";
                         });

TEST_P(PreferenceKilledWriterTest, LosesNothingAlreadySet) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("prefs.db");
    constexpr int kKeys = 200;

    int fds[2];
    // The pipe tells the parent when the last value has been set, so the kill cannot come in the
    // middle of the writing.
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer: never returns into the test framework.
        close(fds[0]);
        // Opened after the fork, because an SQLite connection must not be carried from one process
        // into another.
        auto store = PreferenceStore::OpenFile(path);
        for (int i = 0; i < kKeys; ++i) {
            store->SetInt("int." + std::to_string(i), i * 3);
            store->SetFloat("float." + std::to_string(i), static_cast<float>(i) + 0.25f);
            store->SetString("string." + std::to_string(i), "value " + std::to_string(i));
        }
        char done = 'k';
        // The byte goes out only after the last set has returned. _exit skips destructors, so the
        // store is not closed and the child's copy of the folder object does not delete the files
        // the parent is about to read.
        if (write(fds[1], &done, 1) != 1) _exit(2);
        if (GetParam() == WriterEnd::ExitWithoutClosing) _exit(0);
        for (;;) pause();  // held open until the parent kills it
    }

    // With the parent's own writing end closed, a child that dies early makes the read return 0
    // instead of waiting for ever.
    close(fds[1]);
    char report = 0;
    // Waits for the writer; the result is checked only after the child has been dealt with.
    ssize_t got = read(fds[0], &report, 1);
    close(fds[0]);
    // Comes before the checks and before waitpid: the child is in an endless pause, so waiting for
    // it first would hang, and a failed check would leave it running.
    if (GetParam() == WriterEnd::KilledBySignal) kill(child, SIGKILL);
    int status = 0;
    // Once this returns the process is gone, and with it its locks on the database.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the writer died before reporting";
    ASSERT_EQ(report, 'k');
    if (GetParam() == WriterEnd::KilledBySignal) {
        // Makes sure that the writer ended the intended way; otherwise the case would prove
        // nothing about a kill.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
    }
    // The writer never closed the database: what it set is still in the write-ahead log.
    EXPECT_TRUE(fs::exists(path + "-wal"));

    LogCapture log;
    auto store = PreferenceStore::OpenFile(path);
    EXPECT_FALSE(store->IsInMemory());
    for (int i = 0; i < kKeys; ++i) {
        std::string n = std::to_string(i);
        // For i = 7 this expects 21, 7.25 and "value 7". Quarters are exact in binary, so the
        // floats can be compared with ==. The first loss ends the test instead of filling the
        // output.
        ASSERT_EQ(store->GetInt("int." + n, -1), i * 3) << n;
        ASSERT_EQ(store->GetFloat("float." + n, -1.0f), static_cast<float>(i) + 0.25f) << n;
        ASSERT_EQ(store->GetString("string." + n), "value " + n) << n;
    }
    EXPECT_TRUE(log.Errors().empty());
}

// Writes a bad file at path in one of several ways.
struct CorruptCase {
    const char* name;
    // A plain function pointer, so each way of spoiling the file gets nothing but the path.
    void (*make)(const std::string& path);
};

void MakeGarbage(const std::string& path) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string bytes(4096, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    WriteBytes(path, bytes);
}

void MakeText(const std::string& path) { WriteBytes(path, "these are not the preferences you are looking for\n"); }

// A proper SQLite file whose prefs table has other columns than the store expects: opening it
// works, and only a look at the table shows that it is unusable.
void MakeWrongShape(const std::string& path) {
    RawQuery(path, "CREATE TABLE prefs (name TEXT, data BLOB)");
    RawQuery(path, "INSERT INTO prefs VALUES ('volume', x'00ff')");
}

void MakeDamagedPages(const std::string& path) {
    {
        // The block closes the store, so the main file holds the data before it is read and
        // overwritten; the 500 values of 100 characters fill enough pages to damage.
        auto store = PreferenceStore::OpenFile(path);
        for (int i = 0; i < 500; ++i) store->SetString("key." + std::to_string(i), std::string(100, 'v'));
    }
    // A valid header, but the table's pages overwritten (the store checkpointed everything on close).
    std::string bytes = ReadBytes(path);
    // A failed check leaves only this function, not the test that called it; the test asks for
    // fatal failures itself.
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // Overwrites bytes 4096 to 12287 and leaves the first 4096, so the file still looks like a
    // database at its start.
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(path, bytes);
}

void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }

class PreferenceCorruptFileTest : public testing::TestWithParam<CorruptCase> {};

INSTANTIATE_TEST_SUITE_P(Kinds, PreferenceCorruptFileTest,
                         testing::Values(CorruptCase{"GarbageBytes", MakeGarbage}, CorruptCase{"NotSqlite", MakeText},
                                         CorruptCase{"WrongTableShape", MakeWrongShape},
                                         CorruptCase{"DamagedPages", MakeDamagedPages}),
                         [](const testing::TestParamInfo<CorruptCase>& p) { return p.param.name; });

TEST_P(PreferenceCorruptFileTest, IsLoggedKeptAsCopyAndReplacedByAnEmptyStore) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("prefs.db");
    GetParam().make(path);
    // Stops here if the helper failed, since there would be no properly damaged file to test with.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // Taken before the store opens the file, because opening replaces what is at this path.
    const std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());

    // Begins after the file has been made, since one of the helpers opens a store of its own.
    LogCapture log;
    auto store = PreferenceStore::OpenFile(path);

    auto errors = log.Errors();
    // The damage is reported once, although it may be noticed at different stages of opening for
    // different kinds of file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[prefs]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("corrupt"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];

    // The end of the name is chosen by the store, so the copy is looked up by the start of its
    // name.
    auto copies = FilesStartingWith(folder.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(copies.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not thousands of raw
    // bytes.
    EXPECT_TRUE(ReadBytes(copies[0]) == original) << "the copy differs from the bad file";
    EXPECT_NE(errors[0].find(copies[0]), std::string::npos) << "the log names the copy: " << errors[0];

    // A fresh, working store at the original path.
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_EQ(store->Path(), path);
    // "volume" is in the file of the wrong shape and "key.1" in the damaged one: neither may be
    // carried over into the new store.
    EXPECT_FALSE(store->HasKey("volume"));
    EXPECT_FALSE(store->HasKey("key.1"));
    store->SetFloat("volume", 0.25f);
    // Closed before reopening, so the value has to come from the file.
    store.reset();
    store = PreferenceStore::OpenFile(path);
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);
    // Still only the first error: the replacement file opens without a complaint.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PreferenceFileTest, SecondCorruptionInTheSameSecondKeepsBothCopies) {
    const std::string path = m_Folder.File("prefs.db");
    LogCapture log;
    MakeText(path);
    // Closes the new store at once, so that its file can be overwritten with the next bad one.
    PreferenceStore::OpenFile(path).reset();
    MakeGarbage(path);
    auto store = PreferenceStore::OpenFile(path);
    // Both copies are made within moments, so a name built only from the time in seconds could
    // repeat and the second would replace the first.
    EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "prefs.db.corrupt-").size(), 2u);
    EXPECT_EQ(log.Errors().size(), 2u);
}

struct UnusablePath {
    const char* name;
    // Gets the folder and not just a path, so a case can first put something in the way.
    std::string (*make)(const TempFolder& folder);
};

void PrintTo(const UnusablePath& c, std::ostream* out) { *out << c.name; }

class PreferenceUnusablePathTest : public testing::TestWithParam<UnusablePath> {};

// In the first case the path is an existing folder; in the second its parent is a regular file, so
// the parent folder cannot be created either.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PreferenceUnusablePathTest,
    testing::Values(UnusablePath{"IsAFolder", [](const TempFolder& f) { return f.Path(); }},
                    UnusablePath{"UnderAFile",
                                 [](const TempFolder& f) {
                                     WriteBytes(f.File("plain"), "x");
                                     return f.File("plain/prefs.db");
                                 }}),
    [](const testing::TestParamInfo<UnusablePath>& p) { return p.param.name; });

TEST_P(PreferenceUnusablePathTest, FallsBackToMemoryWithALogLine) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string path = GetParam().make(folder);
    LogCapture log;
    auto store = PreferenceStore::OpenFile(path);
    // The caller gets a store even when the path is of no use, so it needs no null check after
    // OpenFile.
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->IsInMemory());
    auto errors = log.Errors();
    // One line has to tell the whole story: the path that failed and the in-memory store used
    // instead, whose values end with the process.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[prefs]"), std::string::npos);
    EXPECT_NE(errors[0].find(path), std::string::npos);
    EXPECT_NE(errors[0].find("in-memory"), std::string::npos);
    // Nothing was moved aside: the path was never a bad database.
    EXPECT_TRUE(FilesStartingWith(folder.Path(), "prefs.db.corrupt-").empty());
    // The replacement takes values like any other store.
    store->SetInt("works", 1);
    EXPECT_EQ(store->GetInt("works"), 1);
}

TEST_F(PreferenceFileTest, FailingWriteIsLoggedNotThrown) {
    const std::string path = m_Folder.File("prefs.db");
    auto store = PreferenceStore::OpenFile(path);
    store->SetInt("before", 1);

    // Another connection holds the write lock past the store's busy time-out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until its first write, and
    // the store would not be blocked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    // Both calls return normally after giving up, so the log is the only sign that a change was
    // lost.
    EXPECT_NO_THROW(store->SetInt("during", 2));
    EXPECT_NO_THROW(store->DeleteKey("before"));
    // Releases the lock, so the checks below can show that the store recovers without being
    // reopened.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("[prefs] could not store 'during'"), std::string::npos) << errors[0];
    // The message gives the number of attempts, so the lock was not given up after one busy
    // time-out.
    EXPECT_NE(errors[0].find("after 4 attempts; the change is lost"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("[prefs] could not delete 'before'"), std::string::npos) << errors[1];
    // The failed writes changed nothing, and the store works once the lock is gone.
    EXPECT_FALSE(store->HasKey("during"));
    // The value set before the lock is still there because its deletion failed as well.
    EXPECT_EQ(store->GetInt("before"), 1);
    store->SetInt("after", 3);
    EXPECT_EQ(store->GetInt("after"), 3);
}

TEST_F(PreferenceFileTest, AWriteLockedOutPastTheBusyTimeOutIsTriedAgainAndKept) {
    const std::string path = m_Folder.File("prefs.db");
    auto store = PreferenceStore::OpenFile(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other process lets go a little after the store's 200 ms busy time-out has run out once.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // At 250 ms the first attempt has failed at 200 ms and a later one is waiting, so that
        // attempt gets the lock. Released before 200 ms, the busy time-out alone would be enough
        // and no retry would be tested.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    LogCapture log;
    store->SetInt("during", 2);
    // The thread still uses the connection until its rollback is done, so it has to end before the
    // connection is closed.
    release.join();
    sqlite3_close(other);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(store->GetInt("during"), 2);
    // Reads through a second store on the same file, which shows that the value was really written
    // there.
    EXPECT_EQ(PreferenceStore::OpenFile(path)->GetInt("during"), 2);
}

// ---- The static facade ----

class PreferencesFacadeTest : public testing::Test {
protected:
    // The store behind the facade is static. Going back to a memory store keeps keys from reaching
    // the next test and closes any file store still in use.
    void TearDown() override { Preferences::Use(nullptr); }
};

TEST_F(PreferencesFacadeTest, StartsWithAnInMemoryStore) {
    EXPECT_TRUE(Preferences::Store().IsInMemory());
    Preferences::SetString("name", "Kai");
    Preferences::SetInt("coins", 250);
    Preferences::SetFloat("sensitivity", 1.25f);
    EXPECT_EQ(Preferences::GetString("name"), "Kai");
    EXPECT_EQ(Preferences::GetInt("coins"), 250);
    EXPECT_EQ(Preferences::GetFloat("sensitivity"), 1.25f);
    // The facade follows the same rule as the store: a string read as an int gives the default.
    EXPECT_EQ(Preferences::GetInt("name", 4), 4);
    EXPECT_EQ(Preferences::GetString("absent", "d"), "d");
    EXPECT_TRUE(Preferences::HasKey("coins"));
    Preferences::DeleteKey("coins");
    EXPECT_FALSE(Preferences::HasKey("coins"));
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("name"));
}

TEST_F(PreferencesFacadeTest, UseInstallsTheStoreAndNullGoesBackToMemory) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.File("prefs.db");
    Preferences::Use(PreferenceStore::OpenFile(path));
    // The store passed in is the one now in use, not a copy of its values.
    EXPECT_EQ(Preferences::Store().Path(), path);
    Preferences::SetInt("coins", 99);
    Preferences::Save();

    Preferences::Use(nullptr);  // closes the file store
    EXPECT_TRUE(Preferences::Store().IsInMemory());
    // The new memory store starts empty; the values of the file store are not taken along.
    EXPECT_FALSE(Preferences::HasKey("coins"));
    // The value is still in the file after the facade has let go of it, so changing stores loses
    // nothing.
    EXPECT_EQ(PreferenceStore::OpenFile(path)->GetInt("coins"), 99);
}

// ---- Application ----

class ApplicationTest : public testing::Test {
protected:
    // These settings are static, so they go back to the values that other tests expect to find at
    // their start, whatever the order of the tests.
    void TearDown() override {
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        Application::SetVersion("2.4.3");
        Application::SetPersistentDataPath("");
    }
};

TEST_F(ApplicationTest, ReachabilityIsASettingWithLanByDefault) {
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // Starts with the two values that differ from the default, so a setter without effect is
    // noticed.
    for (auto value : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                       NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Application::SetInternetReachability(value);
        EXPECT_EQ(Application::InternetReachability(), value);
    }
}

TEST_F(ApplicationTest, VersionAndPlatform) {
    EXPECT_EQ(Application::Version(), "2.4.3");
    Application::SetVersion("3.0.0-test");
    EXPECT_EQ(Application::Version(), "3.0.0-test");
    EXPECT_EQ(Application::Platform(), "Linux");
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        // The old value is copied, because the pointer from getenv may become invalid once the
        // variable is changed. No value means that it was not set, which is different from being
        // set to nothing.
        if (const char* old = std::getenv(name)) m_Old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (m_Old) setenv(m_Name, m_Old->c_str(), 1);
        else unsetenv(m_Name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass literals.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST_F(ApplicationTest, DataPathFollowsXdgThenHomeAndIsCreated) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string xdg = folder.File("xdg");
    const std::string home = folder.File("home");
    struct Case {
        const char* name;
        // No value stands for a variable that is not set at all.
        std::optional<std::string> xdgValue;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME set", xdg, xdg + "/zentrik"},
        {"XDG_DATA_HOME unset", std::nullopt, home + "/.local/share/zentrik"},
        {"relative XDG_DATA_HOME is ignored", std::string("relative/dir"), home + "/.local/share/zentrik"},
    };
    // Set for the whole test, so the cases that fall back to HOME end up in the temp folder and
    // not in the real home folder.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so each case starts from the outer environment again.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
        // The XDG rules ask for absolute paths, so the relative value counts as not set and the
        // path falls back to the one under HOME.
        EXPECT_EQ(Application::PersistentDataPath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }

    const std::string custom = folder.File("custom/data");
    Application::SetPersistentDataPath(custom);
    // A path set by hand wins over both variables and is used as given, without the added
    // application folder. Its missing parent is created as well.
    EXPECT_EQ(Application::PersistentDataPath(), custom);
    EXPECT_TRUE(fs::is_directory(custom));
}

TEST_F(ApplicationTest, DataPathThatCannotBeCreatedIsLogged) {
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    WriteBytes(folder.File("plain"), "x");
    // A folder cannot be created below a regular file, whatever the user's rights, so this also
    // fails for root.
    const std::string blocked = folder.File("plain/data");  // under a regular file
    Application::SetPersistentDataPath(blocked);
    // Starts after the path has been set, so the error it records comes from asking for the path.
    LogCapture log;
    // The path is returned even though the folder could not be created; only the log tells the
    // caller so.
    EXPECT_EQ(Application::PersistentDataPath(), blocked);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[application]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(blocked), std::string::npos) << errors[0];
}

TEST_F(ApplicationTest, QuitAsksTheRunningEngine) {
    // Quit is static and gets no engine passed to it: constructing one is enough for the call to
    // find it.
    engine::Engine running;
    EXPECT_FALSE(running.QuitRequested());
    Application::Quit();
    EXPECT_TRUE(running.QuitRequested());
    EXPECT_TRUE(Application::IsQuitting());
}

TEST_F(ApplicationTest, QuitWithoutAnEngineOnlyRecordsIt) {
    // The engine of the test before has to be gone; if one were still current, this would test the
    // other case again.
    ASSERT_EQ(engine::Engine::TryCurrent(), nullptr);
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitting());
}

}  // namespace
