/*
 * Tests the mapping between JSON and C++ structs in both directions. A struct is described either
 * by ZK_JSON_RECORD, which uses the field names as JSON names, or by a DescribeJson function that
 * can rename members and mark them Lenient or Strict. ReadRecord starts from the struct's defaults
 * and changes what the JSON gives, or throws an error that names the path to the bad member;
 * WriteRecord and WriteRecordText go the other way. Two tables hold the member rules, with a text
 * and either the edits to a default record or the exact message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "WireRecords.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"

// A record in the global namespace, and one nested in a class of another namespace.
struct GlobalRecord {
    int count = 0;
};
ZK_JSON_RECORD(GlobalRecord, count);

namespace outer::inner {
struct Holder {
    struct Nested {
        std::string name;
    };
    Nested nested;
};
// Used at namespace level with the qualified name, and before Holder, which has a member of this
// type.
ZK_JSON_RECORD(Holder::Nested, name);
ZK_JSON_RECORD(Holder, nested);
}  // namespace outer::inner

namespace {

using engine::json::JsonReadError;
using engine::json::ReadRecord;
using engine::json::TryReadRecord;
using engine::json::WriteRecord;
using engine::json::WriteRecordText;
using zk::wiretest::HeroData;
using zk::wiretest::RosterData;
using zk::wiretest::SkinData;
using zk::wiretest::StatsData;

// A record with no members still reads (and ignores whatever it is given).
struct EmptyRecord {};
ZK_JSON_RECORD(EmptyRecord);

// Hand-written member list: a JSON name that is a C++ keyword, and lenient members.
struct LooseData {
    std::string kind;
    int level = 9;
    std::int64_t xp = 0;
    double ratio = 0.25;
    bool active = true;
    std::string code;
    std::vector<int> counts;
    std::uint8_t tier = 0;
};
// Found by argument-dependent lookup through the template argument LooseData, so it has to sit in
// the same namespace as the struct. The parameter has no name because only its type matters.
constexpr auto DescribeJson(engine::json::Of<LooseData>) {
    using engine::json::Lenient;
    using engine::json::Member;
    // A Member without a third argument follows the plain wire rules. Lenient on a list reaches
    // its elements, so counts takes "1" and 2.9.
    return engine::json::Members(Member("class", &LooseData::kind), Member("level", &LooseData::level, Lenient),
                                 Member("xp", &LooseData::xp, Lenient), Member("ratio", &LooseData::ratio, Lenient),
                                 Member("active", &LooseData::active, Lenient),
                                 Member("code", &LooseData::code, Lenient),
                                 Member("counts", &LooseData::counts, Lenient), Member("tier", &LooseData::tier));
}

// Members of every other supported kind.
struct KindsData {
    // A vector of bool packs its elements and hands out proxies, not bool references, so it cannot
    // be filled like the other lists.
    std::vector<bool> flags;
    std::unordered_map<std::string, double> weights;
    // Here a null element stays a null pointer in its place, while in a list of plain records it
    // becomes a default record.
    std::vector<std::shared_ptr<StatsData>> history;
    std::optional<StatsData> best;
    // The record cannot be changed through this pointer, so it must be filled before it is stored
    // here.
    std::shared_ptr<const SkinData> frozen;
    // Keeps the JSON under it as it is, nested nulls included.
    nlohmann::json extra;
    // A byte-sized type that has to act as a number, not as a character: 200 is written as 200.
    std::uint8_t tier = 0;
    std::uint64_t big = 0;
    std::int16_t delta = 0;
    std::vector<std::vector<int>> grid;
};
// A field missing from this list would be neither read nor written.
ZK_JSON_RECORD(KindsData, flags, weights, history, best, frozen, extra, tier, big, delta, grid);

// ---- The member rules, one row each: the text, and either the record it reads as or the exact error.

struct RuleCase {
    const char* name;
    const char* text;
    // May be left null: in a row without an error, that means the record equals its defaults.
    std::function<void(HeroData&)> expect;  // applied to a default HeroData to make the expected record
    const char* error = nullptr;            // the expected what(), when the read fails
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name << ": " << c.text; }

class MemberRules : public testing::TestWithParam<RuleCase> {};

TEST_P(MemberRules, ReadsAsExpected) {
    const RuleCase& c = GetParam();
    if (c.error != nullptr) {
        try {
            HeroData hero = ReadRecord<HeroData>(c.text);
            FAIL() << "read without error: " << WriteRecordText(hero);
        } catch (const JsonReadError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
            // The text itself was valid JSON, so the error has a path but no byte offset.
            EXPECT_FALSE(error.Offset().has_value());
        }
        return;
    }
    HeroData expected;
    // Calling an empty std::function would throw, hence the test.
    if (c.expect) c.expect(expected);
    EXPECT_EQ(ReadRecord<HeroData>(c.text), expected);
}

// Some rows lean on HeroData's defaults, among them scores [1,2] and stats {7, 2.0}. Null does
// different things by type: a string, list or map becomes empty, a nested record becomes a default
// StatsData, a shared pointer becomes null, and a number or bool keeps its default. Inside a list
// of numbers there is no default to keep, so a null element becomes 0.
const RuleCase kRuleCases[] = {
    // Absent, extra, empty.
    {"EmptyObjectKeepsEveryDefault", R"({})", nullptr},
    {"AbsentMembersKeepDefaults", R"({"id":"h1","level":4})",
     [](HeroData& h) {
         h.id = "h1";
         h.level = 4;
     }},
    {"ExtraMembersAreIgnored", R"({"id":"h1","unknown":{"deep":[1,{"x":null}]},"Level":77,"other":"s"})",
     [](HeroData& h) { h.id = "h1"; }},
    {"MemberNamesAreExactAndCaseSensitive", R"({"ID":"x","Id":"y","level ":3})", nullptr},
    {"EmptyStringIsEmpty", R"({"id":""})", [](HeroData& h) { h.id.clear(); }},
    {"EmptyListIsEmpty", R"({"scores":[]})", [](HeroData& h) { h.scores.clear(); }},
    {"EmptyMapIsEmpty", R"({"prices":{}})", nullptr},
    // Null.
    {"NullStringReadsEmpty", R"({"id":null})", [](HeroData& h) { h.id.clear(); }},
    {"NullListReadsEmpty", R"({"scores":null,"skins":null})", [](HeroData& h) { h.scores.clear(); }},
    {"NullMapReadsEmpty", R"({"prices":null,"skinById":null})", nullptr},
    {"NullNestedRecordReadsDefaultConstructed", R"({"stats":null})", [](HeroData& h) { h.stats = StatsData{}; }},
    {"AbsentNestedRecordKeepsOuterDefault", R"({"id":"h"})", [](HeroData& h) { h.id = "h"; }},
    {"NullSharedRecordIsNull", R"({"shared":null})", nullptr},
    {"NullNumberOrBoolKeepsTheDefault", R"({"level":null,"xp":null,"power":null,"active":null})", nullptr},
    {"NullElementOfNumberListIsZero", R"({"scores":[4,null]})", [](HeroData& h) { h.scores = {4, 0}; }},
    // Nested records and lists.
    {"NestedRecordTakesItsOwnDefaultsForAbsentMembers", R"({"stats":{"hp":5}})",
     [](HeroData& h) {
         // speed comes from StatsData's own default, 1.5. The 2.0 that HeroData gives its stats
         // survives when the member is absent, not when it is present with gaps.
         h.stats = StatsData{5, 1.5};
     }},
    {"ListOfRecords", R"({"skins":[{"id":"red","owned":true},{},{"id":"blue","extra":1}]})",
     [](HeroData& h) {
         h.skins = {{"red", true}, {"", false}, {"blue", false}};
     }},
    {"NullElementOfRecordListIsDefaultRecord", R"({"skins":[null,{"id":"a"}]})",
     [](HeroData& h) {
         h.skins = {{}, {"a", false}};
     }},
    {"ListOfScalarsReplacesDefault", R"({"scores":[5,6,7],"tags":["a",""]})",
     [](HeroData& h) {
         // Replaces the default [1,2]; the elements are not appended to it.
         h.scores = {5, 6, 7};
         h.tags = {"a", ""};
     }},
    {"MapOfScalarsAndOfRecords", R"({"prices":{"gold":5,"gem":0},"skinById":{"r":{"id":"red"}}})",
     [](HeroData& h) {
         h.prices = {{"gem", 0}, {"gold", 5}};
         h.skinById = {{"r", SkinData{"red", false}}};
     }},
    {"SharedRecordIsMade", R"({"shared":{"hp":3}})",
     [](HeroData& h) {
         // The expected and the read record own separate StatsData objects, so HeroData's == has
         // to compare what the pointers lead to.
         h.shared = std::make_shared<StatsData>(StatsData{3, 1.5});
     }},
    // Wrong JSON types.
    {"StringGivenNumberFails", R"({"id":5})", nullptr, "id: expected string, got number"},
    {"StringGivenObjectFails", R"({"id":{}})", nullptr, "id: expected string, got object"},
    {"NumberGivenStringFails", R"({"level":"3"})", nullptr, "level: expected number, got string"},
    {"NumberGivenBoolFails", R"({"level":true})", nullptr, "level: expected number, got boolean"},
    {"BoolGivenNumberFails", R"({"active":1})", nullptr, "active: expected boolean, got number"},
    {"BoolGivenStringFails", R"({"active":"true"})", nullptr, "active: expected boolean, got string"},
    {"ListGivenObjectFails", R"({"skins":{}})", nullptr, "skins: expected array, got object"},
    {"ListGivenStringFails", R"({"scores":"1,2"})", nullptr, "scores: expected array, got string"},
    {"RecordGivenArrayFails", R"({"stats":[]})", nullptr, "stats: expected object, got array"},
    {"RecordGivenStringFails", R"({"stats":"x"})", nullptr, "stats: expected object, got string"},
    {"MapGivenArrayFails", R"({"prices":[1]})", nullptr, "prices: expected object, got array"},
    {"OptionalGivenWrongTypeFails", R"({"nickname":7})", nullptr, "nickname: expected string, got number"},
    {"SharedGivenWrongTypeFails", R"({"shared":1})", nullptr, "shared: expected object, got number"},
    {"ListElementOfWrongTypeFails", R"({"scores":[1,"2"]})", nullptr, "scores[1]: expected number, got string"},
    {"NestedMemberOfWrongTypeFails", R"({"skins":[{},{"owned":"yes"}]})", nullptr,
     "skins[1].owned: expected boolean, got string"},
    {"MapValueOfWrongTypeFails", R"({"prices":{"gold":"x"}})", nullptr,
     R"(prices["gold"]: expected number, got string)"},
    {"MapRecordMemberOfWrongTypeFails", R"({"skinById":{"a b":{"id":3}}})", nullptr,
     R"(skinById["a b"].id: expected string, got number)"},
    // Numbers.
    {"IntegralFloatIntoIntReads", R"({"level":3.0,"xp":1e18})",
     [](HeroData& h) {
         h.level = 3;
         // 1e18 is parsed as a double but still lands exactly, as a double can hold 10^18 without
         // rounding.
         h.xp = 1000000000000000000;
     }},
    {"FractionIntoIntTruncatesTowardZero", R"({"level":2.9,"xp":-2.9,"scores":[0.000001,-0.5]})",
     [](HeroData& h) {
         h.level = 2;
         // Toward zero, not down: -2.9 gives -2, where rounding down would give -3.
         h.xp = -2;
         h.scores = {0, 0};
     }},
    {"FractionOutOfRangeStillFails", R"({"level":2147483648.5})", nullptr,
     "level: 2147483648.5 is out of range (-2147483648 to 2147483647)"},
    {"NumericStringIntoIntStillFails", R"({"level":"3"})", nullptr, "level: expected number, got string"},
    {"IntLimitsRead", R"({"level":-2147483648,"xp":9223372036854775807})",
     [](HeroData& h) {
         // Written this way because 2147483648 does not fit an int, so the direct literal would
         // have a wider type.
         h.level = -2147483647 - 1;
         h.xp = 9223372036854775807;
     }},
    {"IntAboveRangeFails", R"({"level":2147483648})", nullptr,
     "level: 2147483648 is out of range (-2147483648 to 2147483647)"},
    {"IntBelowRangeFails", R"({"level":-2147483649})", nullptr,
     "level: -2147483649 is out of range (-2147483648 to 2147483647)"},
    {"Int64AboveRangeFails", R"({"xp":9223372036854775808})", nullptr,
     "xp: 9223372036854775808 is out of range (-9223372036854775808 to 9223372036854775807)"},
    {"FloatAboveInt64RangeFails", R"({"xp":9.3e18})", nullptr,
     "xp: 9.3e+18 is out of range (-9223372036854775808 to 9223372036854775807)"},
    {"IntegersIntoFloatAndDouble", R"({"power":2,"rating":-7})",
     [](HeroData& h) {
         h.power = 2.0f;
         h.rating = -7.0;
     }},
    {"FloatsIntoFloatAndDouble", R"({"power":0.1,"rating":1e300})",
     [](HeroData& h) {
         // 0.1 is narrowed to the nearest float. A value beyond about 3.4e38 has no float, so 1e39
         // in the next row fails, while rating, a double, takes 1e300.
         h.power = 0.1f;
         h.rating = 1e300;
     }},
    {"FloatBeyondFloatRangeFails", R"({"power":1e39})", nullptr, "power: 1e+39 is out of range for a float"},
    {"BoolsReadTrueAndFalse", R"({"active":false})", [](HeroData& h) { h.active = false; }},
};

INSTANTIATE_TEST_SUITE_P(JsonRecord, MemberRules, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& row) { return std::string(row.param.name); });

// ---- Optional members.

TEST(JsonRecordOptional, TellsAbsentAndNullTextFromEmptyText) {
    EXPECT_EQ(ReadRecord<HeroData>(R"({})").nickname, std::nullopt);
    EXPECT_EQ(ReadRecord<HeroData>(R"({"nickname":null})").nickname, std::nullopt);
    EXPECT_EQ(ReadRecord<HeroData>(R"({"nickname":""})").nickname, std::optional<std::string>(""));
    EXPECT_EQ(ReadRecord<HeroData>(R"({"nickname":"Ace"})").nickname, std::optional<std::string>("Ace"));
    // The plain string cannot tell null from empty; that is what the optional is for.
    EXPECT_EQ(ReadRecord<HeroData>(R"({"id":null})").id, "");
}

TEST(JsonRecordOptional, OptionalNumberAndRecord) {
    EXPECT_EQ(ReadRecord<HeroData>(R"({"rank":0})").rank, std::optional<int>(0));
    EXPECT_EQ(ReadRecord<HeroData>(R"({"rank":null})").rank, std::nullopt);
    EXPECT_EQ(ReadRecord<KindsData>(R"({"best":null})").best, std::nullopt);
    // An empty object makes a record with defaults, while null, as above, leaves the optional
    // empty.
    EXPECT_EQ(ReadRecord<KindsData>(R"({"best":{}})").best, std::optional<StatsData>(StatsData{}));
}

// ---- Paths in messages.

TEST(JsonRecordErrors, MessageNamesTheMemberPath) {
    const char* text = R"({"owner":"me","heroes":[{"id":"a"},{"id":"b"},{"id":"c","level":"high"}]})";
    try {
        (void)ReadRecord<RosterData>(text);
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        // what() is the path, a colon and the detail. List positions count from 0, so the third
        // hero is [2].
        EXPECT_STREQ(error.what(), "heroes[2].level: expected number, got string");
        EXPECT_EQ(error.Path(), "heroes[2].level");
        EXPECT_EQ(error.Detail(), "expected number, got string");
    }
    try {
        (void)ReadRecord<RosterData>(R"({"heroes":[{"skinById":{"x":{"owned":0}}}]})");
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        // A map key stands quoted in brackets, which sets it apart from a member name and from a
        // list position.
        EXPECT_EQ(error.Path(), R"(heroes[0].skinById["x"].owned)");
    }
    // A root that is not an object, and an error inside a list at the root.
    try {
        (void)ReadRecord<HeroData>("[1]");
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), "(root): expected object, got array");
        EXPECT_EQ(error.Path(), "");
    }
    try {
        (void)ReadRecord<std::vector<SkinData>>(R"([{"id":"a"},{"id":2}])");
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), "[1].id: expected string, got number");
    }
}

TEST(JsonRecordErrors, NullRootFailsUnlessTheTypeCanHoldNothing) {
    // Stricter than for a member: a null stats reads as a default record, but a null document is
    // refused.
    EXPECT_THROW((void)ReadRecord<HeroData>("null"), JsonReadError);
    EXPECT_THROW((void)ReadRecord<std::vector<SkinData>>("null"), JsonReadError);
    // These two types have an empty state of their own, which null maps to.
    EXPECT_EQ(ReadRecord<std::optional<SkinData>>("null"), std::nullopt);
    EXPECT_EQ(ReadRecord<std::shared_ptr<SkinData>>("null"), nullptr);
}

TEST(JsonRecordErrors, TryReadRecordReportsWithoutThrowing) {
    HeroData hero;
    hero.id = "kept";
    // Starts with old text to show that a failed call replaces it and a successful one clears it.
    std::string error = "stale";
    EXPECT_FALSE(TryReadRecord(R"({"id":"x","level":"3"})", hero, error));
    EXPECT_EQ(error, "level: expected number, got string");
    // id came first in the text and was valid, so a read straight into hero would have changed it.
    // New values reach the caller's record once the whole read has succeeded.
    EXPECT_EQ(hero.id, "kept");  // untouched on failure
    EXPECT_FALSE(TryReadRecord("<html>", hero, error));
    EXPECT_EQ(error.rfind("not valid JSON at offset 0: ", 0), 0U) << error;
    EXPECT_TRUE(TryReadRecord(R"({"id":"x"})", hero, error));
    EXPECT_EQ(hero.id, "x");
    EXPECT_EQ(error, "");
    // A parsed document takes the same path, never nlohmann's implicit conversion to text.
    EXPECT_FALSE(TryReadRecord(nlohmann::json::parse(R"({"level":[]})"), hero, error));
    EXPECT_EQ(error, "level: expected number, got array");
    EXPECT_TRUE(TryReadRecord<HeroData>(nlohmann::json::parse(R"({"id":"y"})"), hero, error));
    EXPECT_EQ(hero.id, "y");
}

template <typename Document>
concept ReadableDocument = requires(const Document& document) {
    ReadRecord<SkinData>(document);
};
static_assert(ReadableDocument<nlohmann::json> && ReadableDocument<std::string>);
// ordered_json is a different type from json, and by default it converts to std::string without a
// cast, so the text overload could take it by accident. This stops the build if it does.
static_assert(!ReadableDocument<nlohmann::ordered_json>, "an ordered_json must not pass for text");

// ---- Entry points and kinds of members.

TEST(JsonRecordRead, FromTextStringAndParsedDocument) {
    std::string text = R"({"id":"s","owned":true})";
    EXPECT_EQ(ReadRecord<SkinData>(text), (SkinData{"s", true}));
    EXPECT_EQ(ReadRecord<SkinData>(R"({"id":"s"})"), (SkinData{"s", false}));
    nlohmann::json document = nlohmann::json::parse(text);
    EXPECT_EQ(ReadRecord<SkinData>(document), (SkinData{"s", true}));
    // A map can be the root type without a description. The extra parentheses keep the comma in
    // the template arguments from splitting the macro's arguments.
    EXPECT_EQ((ReadRecord<std::map<std::string, int>>(R"({"a":1,"b":2})")),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
}

TEST(JsonRecordRead, RecordsInAnyNamespace) {
    EXPECT_EQ(ReadRecord<GlobalRecord>(R"({"count":3})").count, 3);
    EXPECT_EQ(ReadRecord<outer::inner::Holder>(R"({"nested":{"name":"n"}})").nested.name, "n");
    EXPECT_EQ(WriteRecordText(outer::inner::Holder{{"n"}}), R"({"nested":{"name":"n"}})");
    EXPECT_EQ(WriteRecordText(ReadRecord<EmptyRecord>(R"({"x":1})")), "{}");
}

TEST(JsonRecordRead, EveryOtherKindOfMember) {
    // tier, big and delta sit exactly at a limit of their types: 255, 2^64 - 1 and -32768.
    KindsData kinds = ReadRecord<KindsData>(R"({
        "flags":[true,false,true], "weights":{"a":0.5,"b":2}, "history":[{"hp":1},null,{}],
        "best":{"hp":9}, "frozen":{"id":"f"}, "extra":{"any":[1,"two",null]},
        "tier":255, "big":18446744073709551615, "delta":-32768, "grid":[[1,2],[],null,[3]]})");
    EXPECT_EQ(kinds.flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(kinds.weights, (std::unordered_map<std::string, double>{{"a", 0.5}, {"b", 2.0}}));
    ASSERT_EQ(kinds.history.size(), 3U);
    ASSERT_NE(kinds.history[0], nullptr);
    EXPECT_EQ(kinds.history[0]->hp, 1);
    EXPECT_EQ(kinds.history[1], nullptr);
    ASSERT_NE(kinds.history[2], nullptr);
    EXPECT_EQ(*kinds.history[2], StatsData{});
    EXPECT_EQ(kinds.best, std::optional<StatsData>(StatsData{9, 1.5}));
    ASSERT_NE(kinds.frozen, nullptr);
    EXPECT_EQ(kinds.frozen->id, "f");
    EXPECT_EQ(kinds.extra, nlohmann::json::parse(R"({"any":[1,"two",null]})"));
    EXPECT_EQ(kinds.tier, 255);
    EXPECT_EQ(kinds.big, 18446744073709551615ULL);
    EXPECT_EQ(kinds.delta, -32768);
    // The null row reads as an empty list and keeps its place, so [3] stays fourth.
    EXPECT_EQ(kinds.grid, (std::vector<std::vector<int>>{{1, 2}, {}, {}, {3}}));
}

TEST(JsonRecordRead, SmallAndUnsignedIntegersCheckTheirRange) {
    EXPECT_THROW((void)ReadRecord<KindsData>(R"({"tier":256})"), JsonReadError);
    // Must be refused, not wrapped round to 255.
    EXPECT_THROW((void)ReadRecord<KindsData>(R"({"tier":-1})"), JsonReadError);
    EXPECT_THROW((void)ReadRecord<KindsData>(R"({"big":-1})"), JsonReadError);
    // This double is exactly 2^64, one past the largest value. The limit 2^64 - 1 itself rounds to
    // 2^64 as a double, so a plain <= test in doubles would let it through.
    EXPECT_THROW((void)ReadRecord<KindsData>(R"({"big":1.8446744073709552e19})"), JsonReadError);
    EXPECT_THROW((void)ReadRecord<KindsData>(R"({"delta":32768})"), JsonReadError);
    // Above the int64 maximum of about 9.22e18 but within uint64, and exact as a double.
    EXPECT_EQ(ReadRecord<KindsData>(R"({"big":1e19})").big, 10000000000000000000ULL);
    try {
        (void)ReadRecord<KindsData>(R"({"tier":300})");
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), "tier: 300 is out of range (0 to 255)");
    }
}

// ---- Lenient members (and a JSON name that is not the field's name).

struct LenientCase {
    const char* name;
    const char* text;
    // Must be set in each row without an error, even if it does nothing, because the test calls it
    // with no check for empty.
    std::function<void(LooseData&)> expect;
    const char* error = nullptr;
};

std::ostream& operator<<(std::ostream& os, const LenientCase& c) { return os << c.name << ": " << c.text; }

class LenientMembers : public testing::TestWithParam<LenientCase> {};

TEST_P(LenientMembers, ReadAsExpected) {
    const LenientCase& c = GetParam();
    if (c.error != nullptr) {
        try {
            (void)ReadRecord<LooseData>(c.text);
            FAIL() << "read without error";
        } catch (const JsonReadError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        return;
    }
    LooseData expected;
    c.expect(expected);
    LooseData read = ReadRecord<LooseData>(c.text);
    // LooseData declares no ==, so the two are compared as JSON text. That covers the eight
    // fields, as DescribeJson lists them all.
    EXPECT_EQ(WriteRecordText(read), WriteRecordText(expected));
}

// Lenient lets numbers come from strings and strings from numbers or bools, but a string must be a
// number from end to end: " 1", "ten" and "nan" fail. Range checks still hold, and 3e9 appears as
// 3000000000.0 since it was parsed as a double. Members without Lenient, such as tier and class,
// keep refusing other types.
const LenientCase kLenientCases[] = {
    {"RenamedMember", R"({"class":"tank"})", [](LooseData& d) { d.kind = "tank"; }},
    {"FractionsTruncateTowardZero", R"({"level":2.7,"xp":-2.7})",
     [](LooseData& d) {
         d.level = 2;
         d.xp = -2;
     }},
    {"NumericStringsReadAsNumbers", R"({"level":"42","xp":"-7","ratio":"0.5","counts":["1",2.9]})",
     [](LooseData& d) {
         d.level = 42;
         d.xp = -7;
         d.ratio = 0.5;
         d.counts = {1, 2};
     }},
    {"FractionalStringTruncates", R"({"level":"3.9"})", [](LooseData& d) { d.level = 3; }},
    {"NullKeepsTheDefault", R"({"level":null,"ratio":null,"active":null})", [](LooseData&) {}},
    {"NumberIntoStringIsItsText", R"({"code":123,"class":"x"})",
     [](LooseData& d) {
         d.code = "123";
         d.kind = "x";
     }},
    {"BoolIntoStringIsItsText", R"({"code":false})", [](LooseData& d) { d.code = "false"; }},
    {"NonNumericStringStillFails", R"({"level":"ten"})", nullptr,
     R"(level: expected number, got string "ten" that is not a number)"},
    {"PaddedStringStillFails", R"({"level":" 1"})", nullptr,
     R"(level: expected number, got string " 1" that is not a number)"},
    {"NanStringStillFails", R"({"ratio":"nan"})", nullptr,
     R"(ratio: expected number, got string "nan" that is not a number)"},
    {"OutOfRangeStillFails", R"({"level":3e9})", nullptr,
     "level: 3000000000.0 is out of range (-2147483648 to 2147483647)"},
    {"BoolStillOnlyTrueOrFalse", R"({"active":1})", nullptr, "active: expected boolean, got number"},
    {"WireMemberBesideLenientOnesTakesNoStrings", R"({"tier":"1"})", nullptr, "tier: expected number, got string"},
    {"WireStringMemberRefusesNumbers", R"({"class":1})", nullptr, "class: expected string, got number"},
};

INSTANTIATE_TEST_SUITE_P(JsonRecord, LenientMembers, testing::ValuesIn(kLenientCases),
                         [](const testing::TestParamInfo<LenientCase>& row) { return std::string(row.param.name); });

// ---- Strict members refuse what the wire rules forgive.

struct StrictData {
    // Under the wire rules null would keep this 9; Strict makes it an error.
    int level = 9;
    bool active = true;
    std::vector<int> counts;
};
constexpr auto DescribeJson(engine::json::Of<StrictData>) {
    using engine::json::Member;
    using engine::json::Strict;
    // Strict on a list reaches its elements as well, hence the message for counts[1].
    return engine::json::Members(Member("level", &StrictData::level, Strict),
                                 Member("active", &StrictData::active, Strict),
                                 Member("counts", &StrictData::counts, Strict));
}

TEST(JsonRecordStrict, RefusesFractionsAndNullNumbersAndBools) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"level":2.5})", "level: expected an integer, got 2.5"},
        {R"({"level":null})", "level: expected number, got null"},
        {R"({"active":null})", "active: expected boolean, got null"},
        {R"({"counts":[1,0.5]})", "counts[1]: expected an integer, got 0.5"},
    };
    for (const auto& [text, message] : cases) {
        try {
            (void)ReadRecord<StrictData>(text);
            // ADD_FAILURE records the failure and goes on to the next case; FAIL would leave the
            // test here.
            ADD_FAILURE() << text << " read without error";
        } catch (const JsonReadError& error) {
            EXPECT_STREQ(error.what(), message) << text;
        }
    }
    // Strict looks at the value, not at how it is written: 3.0 has no fraction, so it is an
    // integer.
    EXPECT_EQ(ReadRecord<StrictData>(R"({"level":3.0})").level, 3);
}

// ---- Writing.

HeroData FullHero() {
    HeroData hero;
    hero.id = "h\"1\n";
    hero.level = -3;
    hero.xp = 9007199254740993;  // above 2^53: must stay an integer, not pass through a double
    hero.power = 0.1f;
    // Has no short decimal form, so it comes back equal only if enough digits are written.
    hero.rating = 1.0 / 3.0;
    hero.active = false;
    // Present but empty, which must not come back as absent.
    hero.nickname = "";
    hero.rank = 2;
    hero.skins = {{"red", true}, {"héros ✓", false}};
    // The default is [1,2], so the empty list has to be written as []. Left out, it would read
    // back as [1,2].
    hero.scores = {};
    hero.tags = {"a", "b"};
    hero.prices = {{"gold", 10}};
    hero.skinById = {{"k", {"blue", true}}};
    hero.stats = {0, -0.5};
    hero.shared = std::make_shared<StatsData>(StatsData{4, 8.25});
    return hero;
}

TEST(JsonRecordWrite, RoundTripsThroughText) {
    HeroData hero = FullHero();
    std::string text = WriteRecordText(hero);
    EXPECT_EQ(ReadRecord<HeroData>(text), hero) << text;
    HeroData plain;
    EXPECT_EQ(ReadRecord<HeroData>(WriteRecordText(plain)), plain);
    RosterData roster{{hero, plain}, "me"};
    RosterData again = ReadRecord<RosterData>(WriteRecordText(roster));
    EXPECT_EQ(again.heroes, roster.heroes);
    EXPECT_EQ(again.owner, "me");
}

TEST(JsonRecordWrite, LeavesOutEmptyOptionalsAndNullSharedRecords) {
    HeroData hero;
    nlohmann::json written = WriteRecord(hero);
    // Leaving the name out is enough, since an absent member reads back as an empty optional.
    EXPECT_FALSE(written.contains("nickname"));
    EXPECT_FALSE(written.contains("rank"));
    EXPECT_FALSE(written.contains("shared"));
    EXPECT_EQ(written["scores"], nlohmann::json::parse("[1,2]"));
    EXPECT_EQ(written["stats"], nlohmann::json::parse(R"({"hp":7,"speed":2.0})"));
    hero.nickname = "";
    EXPECT_EQ(WriteRecord(hero)["nickname"], "");
    KindsData kinds;
    kinds.history = {nullptr};
    // Inside a list the null is written, since leaving it out would shift the elements after it.
    EXPECT_EQ(WriteRecord(kinds)["history"], nlohmann::json::parse("[null]"));
}

TEST(JsonRecordWrite, NumbersKeepTheirKindAndShortestText) {
    HeroData hero = FullHero();
    nlohmann::json written = WriteRecord(hero);
    EXPECT_TRUE(written["xp"].is_number_integer());
    EXPECT_EQ(written["xp"].get<std::int64_t>(), 9007199254740993);
    // Widened to a double first, 0.1f would print as 0.10000000149011612.
    EXPECT_EQ(written["power"].dump(), "0.1");
    // nlohmann::json sorts object keys, so the text is alphabetical, not in field order. best and
    // frozen are empty and left out, while extra holds a JSON null, which is a value and is
    // written.
    EXPECT_EQ(WriteRecordText(KindsData{{}, {}, {}, {}, {}, nullptr, 200, 18446744073709551615ULL, -5, {}}),
              R"({"big":18446744073709551615,"delta":-5,"extra":null,"flags":[],"grid":[],"history":[],)"
              R"("tier":200,"weights":{}})");
}

}  // namespace
