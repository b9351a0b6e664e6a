// Feeds arbitrary bytes to the JSON layer: the record reader (wire and lenient members), the
// dynamic accessors and the writer. Any exception other than JsonReadError, a crash, a leak, undefined
// behaviour, or a record that does not survive a write and a read again is a finding.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/json/JsonValue.hpp"
#include "engine/json/JsonWriter.hpp"

namespace fuzzwire {

struct Skin {
    std::string id;
    bool owned = false;
    std::optional<int> rank;
    bool operator==(const Skin&) const = default;
};
ZK_JSON_RECORD(Skin, id, owned, rank);

struct Stats {
    int hp = 0;
    float speed = 0.0f;
    double rating = 0.0;
    std::int64_t xp = 0;
    std::uint8_t tier = 0;
    std::uint64_t big = 0;
    bool operator==(const Stats&) const = default;
};
ZK_JSON_RECORD(Stats, hp, speed, rating, xp, tier, big);

bool SameShared(const std::shared_ptr<Stats>& a, const std::shared_ptr<Stats>& b) {
    return (a == nullptr) == (b == nullptr) && (a == nullptr || *a == *b);
}

struct Hero {
    std::string id;
    int level = 1;
    std::optional<std::string> nickname;
    std::vector<Skin> skins;
    Stats stats;
    std::map<std::string, int> prices;
    std::unordered_map<std::string, Skin> byId;
    std::vector<std::shared_ptr<Stats>> history;
    std::shared_ptr<Stats> best;
    std::vector<bool> flags;
    std::vector<std::vector<double>> grid;
    std::vector<Hero> allies;  // recursive, bounded by the parser's depth limit

    bool operator==(const Hero& other) const {
        if (history.size() != other.history.size() || !SameShared(best, other.best)) return false;
        for (std::size_t i = 0; i < history.size(); ++i) {
            if (!SameShared(history[i], other.history[i])) return false;
        }
        return id == other.id && level == other.level && nickname == other.nickname && skins == other.skins &&
               stats == other.stats && prices == other.prices && byId == other.byId && flags == other.flags &&
               grid == other.grid && allies == other.allies;
    }
};
ZK_JSON_RECORD(Hero, id, level, nickname, skins, stats, prices, byId, history, best, flags, grid, allies);

struct Loose {
    int level = 0;
    std::int64_t xp = 0;
    std::uint16_t small = 0;
    float ratio = 0.0f;
    bool active = false;
    std::string code;
    std::vector<int> counts;
    bool operator==(const Loose&) const = default;
};
constexpr auto DescribeJson(engine::json::Of<Loose>) {
    using engine::json::Lenient;
    using engine::json::Member;
    return engine::json::Members(Member("level", &Loose::level, Lenient), Member("xp", &Loose::xp, Lenient),
                                 Member("small", &Loose::small, Lenient), Member("ratio", &Loose::ratio, Lenient),
                                 Member("active", &Loose::active, Lenient), Member("code", &Loose::code, Lenient),
                                 Member("counts", &Loose::counts, Lenient));
}

}  // namespace fuzzwire

namespace {

using engine::json::JsonReadError;
using engine::json::JsonValue;

template <typename F>
void Quietly(F&& read) {
    try {
        read();
    } catch (const JsonReadError&) {
        // Refusing bad input is the expected outcome.
    }
}

// Reads, writes and reads again: what was read must survive unchanged.
template <typename T>
void RoundTrip(const nlohmann::json& document) {
    T first;
    try {
        first = engine::json::ReadRecord<T>(document);
    } catch (const JsonReadError&) {
        return;
    }
    T second = engine::json::ReadRecord<T>(engine::json::WriteRecordText(first));
    if (!(second == first)) __builtin_trap();
}

// The member accessors; most of them refuse any one member, and a refusal (an exception) is slow
// under the sanitizers, so each member gets two of them, picked by its name.
using Probe = void (*)(const JsonValue&, const std::string&);
constexpr Probe kProbes[] = {
    [](const JsonValue& v, const std::string& k) { (void)v.GetString(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetInt(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetInt64(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetDouble(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetBool(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetObject(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetArray(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.FindString(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.FindInt(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.FindBool(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.FindArray(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.FindRecord<fuzzwire::Stats>(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetRecord<std::map<std::string, std::string>>(k); },
    [](const JsonValue& v, const std::string& k) { (void)v.GetRecord<std::vector<fuzzwire::Skin>>(k); },
};
constexpr std::size_t kProbeCount = sizeof(kProbes) / sizeof(kProbes[0]);

// Walks the whole document: the typed read that fits each value, and two probes per member.
void Explore(const JsonValue& value) {
    if (value.IsString()) (void)value.AsString();
    if (value.IsBool()) (void)value.AsBool();
    if (value.IsNumber()) {
        (void)value.AsDouble();
        Quietly([&] { (void)value.AsInt(); });
        Quietly([&] { (void)value.AsInt64(); });
    }
    if (value.IsArray()) {
        for (const JsonValue& element : value.Elements()) Explore(element);
        return;
    }
    if (!value.IsObject()) return;
    for (const std::string& key : value.Keys()) {
        (void)value.Has(key);
        std::size_t pick = std::hash<std::string>{}(key);
        Quietly([&] { kProbes[pick % kProbeCount](value, key); });
        Quietly([&] { kProbes[(pick / kProbeCount) % kProbeCount](value, key); });
        if (auto member = value.Find(key)) Explore(*member);
    }
    Quietly([&] { (void)value.Read<fuzzwire::Skin>(); });
}

// The writer takes the document's members and gives back text that parses to the same document.
void Rewrite(const nlohmann::json& document) {
    if (!document.is_object()) return;
    engine::json::JsonWriter writer;
    for (auto it = document.begin(); it != document.end(); ++it) writer.AddJson(it.key(), it.value());
    nlohmann::json again = engine::json::ParseJson(writer.ToString());
    if (again != document) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The text entry point once; the rest work on the parsed document (each refusal costs a throw).
    std::string error;
    fuzzwire::Hero hero;
    bool read = engine::json::TryReadRecord(text, hero, error);
    if (read != error.empty()) __builtin_trap();
    nlohmann::json document;
    try {
        document = engine::json::ParseJson(text);
    } catch (const JsonReadError&) {
        return 0;  // not JSON: nothing more to try
    }
    RoundTrip<fuzzwire::Hero>(document);
    RoundTrip<fuzzwire::Loose>(document);
    RoundTrip<std::vector<fuzzwire::Skin>>(document);
    Explore(JsonValue(document));
    Rewrite(document);
    return 0;
}
