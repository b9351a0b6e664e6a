/*
 * Checks the read-only JSON view against one parsed frame, both for reads that succeed and for the
 * exact text of reads that fail. Each view refers to a node of a document owned by the test, so
 * the document has to outlive the views taken from it. Getters lead from a view to a member view
 * or a plain value, and the path collected on the way ends up in the error message. The failing
 * reads are rows of a table run by one parameterized test, while the successful ones share a
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "WireRecords.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonValue.hpp"

namespace {

using engine::json::JsonReadError;
using engine::json::JsonValue;
using engine::json::ParseJson;
using zk::wiretest::HeroData;
using zk::wiretest::SkinData;

// Only an lvalue document is accepted, so the owner has to be a named object that lives longer
// than its views, as m_Document, document and list do below.
static_assert(!std::is_constructible_v<JsonValue, nlohmann::json&&>, "a view of a temporary would dangle");

// The values are picked for their edges. 9007199254740993 is 2^53 + 1, which a double cannot hold,
// so reading it exactly shows that the integer never went through floating point. "text" holds
// digits but is a string, "whole" is a float without a fraction, and the third hero has a level of
// the wrong type. Many expected messages below quote these values, so a change here has to be
// carried over to them.
const char* const kFrame = R"({
    "route": "hero.list", "seq": 7, "big": 9007199254740993, "ok": true, "ratio": 0.5, "whole": 4.0,
    "note": null, "empty": "", "text": "12",
    "response": {"heroes": [{"id": "a", "level": 2}, {"id": "b"}, {"id": "c", "level": "high"}],
                 "owner": {"name": "me"}}
})";

class JsonValueFrame : public testing::Test {
protected:
    // Has to stay above m_Frame: members are initialized in declaration order, and the view is
    // built from this document.
    nlohmann::json m_Document = ParseJson(kFrame);
    JsonValue m_Frame{m_Document};
};

TEST_F(JsonValueFrame, ReadsRequiredMembers) {
    EXPECT_EQ(m_Frame.GetString("route"), "hero.list");
    EXPECT_EQ(m_Frame.GetString("empty"), "");
    EXPECT_EQ(m_Frame.GetInt("seq"), 7);
    // 4.0 is stored as a float, yet it reads as an int because nothing is lost. The 0.5 under
    // "ratio" is refused in the failure table.
    EXPECT_EQ(m_Frame.GetInt("whole"), 4);
    EXPECT_EQ(m_Frame.GetInt64("big"), 9007199254740993);
    EXPECT_TRUE(m_Frame.GetBool("ok"));
    EXPECT_DOUBLE_EQ(m_Frame.GetDouble("ratio"), 0.5);
    EXPECT_DOUBLE_EQ(m_Frame.GetDouble("seq"), 7.0);
    JsonValue response = m_Frame.GetObject("response");
    // The root adds nothing to a path, so the first member has no leading dot. Deeper steps add
    // ".name" or "[index]", which gives response.heroes[1] below.
    EXPECT_EQ(response.Path(), "response");
    JsonValue heroes = response.GetArray("heroes");
    ASSERT_EQ(heroes.Size(), 3U);
    EXPECT_EQ(heroes.At(1).GetString("id"), "b");
    EXPECT_EQ(heroes.At(1).Path(), "response.heroes[1]");
    EXPECT_EQ(m_Frame.Get("response").GetObject("owner").GetString("name"), "me");
    EXPECT_EQ(m_Frame.Get("text").AsString(), "12");
}

// The Find family gives an empty optional for a missing key and for null, so a caller can't tell
// the two apart. A value of the wrong type is not treated as absent: it throws, as the
// FindOfWrongType row shows.
TEST_F(JsonValueFrame, HasAndFindTreatNullAsAbsent) {
    EXPECT_TRUE(m_Frame.Has("route"));
    EXPECT_TRUE(m_Frame.Has("empty"));
    EXPECT_FALSE(m_Frame.Has("note"));
    EXPECT_FALSE(m_Frame.Has("missing"));
    EXPECT_FALSE(m_Frame.Get("route").Has("x"));  // not an object: false, no throw
    EXPECT_EQ(m_Frame.FindString("route"), std::optional<std::string>("hero.list"));
    // An empty string is a value, so it must not be folded into the absent case.
    EXPECT_EQ(m_Frame.FindString("empty"), std::optional<std::string>(""));
    EXPECT_EQ(m_Frame.FindString("note"), std::nullopt);
    EXPECT_EQ(m_Frame.FindString("missing"), std::nullopt);
    EXPECT_EQ(m_Frame.FindInt("seq"), std::optional<int>(7));
    EXPECT_EQ(m_Frame.FindInt("missing"), std::nullopt);
    EXPECT_EQ(m_Frame.FindInt64("big"), std::optional<std::int64_t>(9007199254740993));
    EXPECT_EQ(m_Frame.FindBool("ok"), std::optional<bool>(true));
    EXPECT_EQ(m_Frame.FindDouble("note"), std::nullopt);
    EXPECT_TRUE(m_Frame.FindObject("response").has_value());
    EXPECT_FALSE(m_Frame.FindObject("note").has_value());
    EXPECT_FALSE(m_Frame.FindArray("missing").has_value());
    // ASSERT rather than EXPECT, because the next line dereferences the optional and would be
    // undefined if it were empty.
    ASSERT_TRUE(m_Frame.Find("seq").has_value());
    EXPECT_EQ(m_Frame.Find("seq")->AsInt(), 7);
    EXPECT_FALSE(m_Frame.Find("note").has_value());
}

// Each row: a read that must fail, and its exact message.
struct DynamicFailure {
    const char* name;
    std::function<void(const JsonValue&)> read;
    const char* error;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const DynamicFailure& c) { return os << c.name; }

class DynamicReadFailures : public testing::TestWithParam<DynamicFailure> {};

// The read has to throw JsonReadError with this very text. FAIL() returns from the test when
// nothing was thrown, and an exception of another type passes the catch and is reported by
// GoogleTest as a failure.
TEST_P(DynamicReadFailures, ThrowJsonReadErrorNamingThePath) {
    nlohmann::json document = ParseJson(kFrame);
    JsonValue frame(document);
    try {
        GetParam().read(frame);
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
}

// Similar inputs are told apart by message: an absent key is "missing", null for a typed read is
// "got null", and an index past the end also gives the array's size. For a member read on
// something that isn't an object, the path stops at that value: Get("route").GetString("x")
// reports "route", not "route.x". The record rows show that a nested failure keeps the full path
// from the frame's root.
const DynamicFailure kDynamicFailures[] = {
    {"StringGivenNumber", [](const JsonValue& f) { (void)f.GetString("seq"); }, "seq: expected string, got number"},
    {"IntGivenString", [](const JsonValue& f) { (void)f.GetInt("route"); }, "route: expected number, got string"},
    {"IntGivenNumericString", [](const JsonValue& f) { (void)f.GetInt("text"); }, "text: expected number, got string"},
    {"IntGivenFraction", [](const JsonValue& f) { (void)f.GetInt("ratio"); }, "ratio: expected an integer, got 0.5"},
    {"IntOutOfRange", [](const JsonValue& f) { (void)f.GetInt("big"); },
     "big: 9007199254740993 is out of range (-2147483648 to 2147483647)"},
    {"BoolGivenNumber", [](const JsonValue& f) { (void)f.GetBool("seq"); }, "seq: expected boolean, got number"},
    {"DoubleGivenBool", [](const JsonValue& f) { (void)f.GetDouble("ok"); }, "ok: expected number, got boolean"},
    {"ObjectGivenArray", [](const JsonValue& f) { (void)f.GetObject("response").GetObject("heroes"); },
     "response.heroes: expected object, got array"},
    {"ArrayGivenObject", [](const JsonValue& f) { (void)f.GetArray("response"); },
     "response: expected array, got object"},
    {"Missing", [](const JsonValue& f) { (void)f.GetString("nope"); }, "nope: missing"},
    {"NullForRequired", [](const JsonValue& f) { (void)f.GetString("note"); }, "note: expected string, got null"},
    {"NullForGet", [](const JsonValue& f) { (void)f.Get("note"); }, "note: expected a value, got null"},
    {"FindOfWrongType", [](const JsonValue& f) { (void)f.FindString("seq"); }, "seq: expected string, got number"},
    {"FindObjectOfWrongType", [](const JsonValue& f) { (void)f.FindObject("route"); },
     "route: expected object, got string"},
    {"MemberOfANonObject", [](const JsonValue& f) { (void)f.Get("route").GetString("x"); },
     "route: expected object, got string"},
    {"FindOnANonObject", [](const JsonValue& f) { (void)f.GetObject("response").GetArray("heroes").FindInt("x"); },
     "response.heroes: expected object, got array"},
    {"DeepMember", [](const JsonValue& f) { (void)f.GetObject("response").GetArray("heroes").At(2).GetInt("level"); },
     "response.heroes[2].level: expected number, got string"},
    {"PastTheEnd", [](const JsonValue& f) { (void)f.GetObject("response").GetArray("heroes").At(5); },
     "response.heroes[5]: missing (the array has 3 elements)"},
    {"SizeOfANonArray", [](const JsonValue& f) { (void)f.GetObject("response").Size(); },
     "response: expected array, got object"},
    {"AsOfWrongType", [](const JsonValue& f) { (void)f.Get("route").AsBool(); }, "route: expected boolean, got string"},
    {"KeysOfANonObject", [](const JsonValue& f) { (void)f.Get("seq").Keys(); }, "seq: expected object, got number"},
    {"RecordMemberMissing", [](const JsonValue& f) { (void)f.GetObject("response").GetRecord<SkinData>("nobody"); },
     "response.nobody: missing"},
    {"RecordGivenArray", [](const JsonValue& f) { (void)f.GetObject("response").GetRecord<SkinData>("heroes"); },
     "response.heroes: expected object, got array"},
    {"RecordListWithBadElement",
     [](const JsonValue& f) { (void)f.GetObject("response").GetRecord<std::vector<HeroData>>("heroes"); },
     "response.heroes[2].level: expected number, got string"},
    {"RecordOfNull", [](const JsonValue& f) { (void)f.GetRecord<SkinData>("note"); },
     "note: expected object, got null"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(JsonValue, DynamicReadFailures, testing::ValuesIn(kDynamicFailures),
                         [](const testing::TestParamInfo<DynamicFailure>& row) { return std::string(row.param.name); });

TEST_F(JsonValueFrame, RereadsSubValuesAsRecords) {
    JsonValue response = m_Frame.GetObject("response");
    JsonValue heroes = response.GetArray("heroes");
    HeroData first = heroes.At(0).Read<HeroData>();
    EXPECT_EQ(first.id, "a");
    EXPECT_EQ(first.level, 2);
    EXPECT_EQ(heroes.At(1).Read<HeroData>().level, 1);  // absent: the record's default
    SkinData owner = response.GetObject("owner").Read<SkinData>();
    // The owner object has only "name", which is not a SkinData member. The unknown key is passed
    // over and id keeps its default.
    EXPECT_EQ(owner.id, "");
    EXPECT_EQ(m_Frame.FindRecord<SkinData>("note"), std::nullopt);
    EXPECT_EQ(m_Frame.FindRecord<SkinData>("missing"), std::nullopt);
    // An object that is present but shares no key with the record still yields a record, filled
    // with defaults. Only an absent or null member gives nullopt.
    EXPECT_EQ(response.FindRecord<SkinData>("owner"), std::optional<SkinData>(SkinData{}));
    try {
        (void)heroes.At(2).Read<HeroData>();
        FAIL() << "read without error";
    } catch (const JsonReadError& error) {
        // The record is read from the element alone, yet the path starts at the frame, so the
        // view's own path is put in front of the record's member name.
        EXPECT_STREQ(error.what(), "response.heroes[2].level: expected number, got string");
        EXPECT_EQ(error.Path(), "response.heroes[2].level");
    }
}

TEST_F(JsonValueFrame, WalksArraysAndObjects) {
    std::vector<std::string> ids;
    // Before C++23 the temporary views ahead of Elements() are gone when the loop body first runs,
    // so its result may depend on the document but not on those views.
    for (const JsonValue& hero : m_Frame.GetObject("response").GetArray("heroes").Elements()) {
        ids.push_back(hero.GetString("id"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m_Frame.GetObject("response").Keys(), (std::vector<std::string>{"heroes", "owner"}));
    EXPECT_STREQ(m_Frame.Get("route").TypeName(), "string");
    EXPECT_TRUE(m_Frame.GetObject("response").IsObject());
    EXPECT_TRUE(m_Frame.Get("ok").IsBool());
    // Comparing addresses proves that Raw() gives the node inside the document and not an equal
    // copy.
    EXPECT_EQ(&m_Frame.GetObject("response").Raw(), &m_Document["response"]);
    nlohmann::json list = ParseJson("[1, 2.0, -3]");
    JsonValue numbers(list);
    EXPECT_EQ(numbers.At(0).AsInt(), 1);
    // The 2.0 in the list counts as the integer 2, both here and in the vector read below.
    EXPECT_EQ(numbers.At(1).AsInt64(), 2);
    EXPECT_DOUBLE_EQ(numbers.At(2).AsDouble(), -3.0);
    EXPECT_EQ(numbers.Read<std::vector<int>>(), (std::vector<int>{1, 2, -3}));
}

}  // namespace
