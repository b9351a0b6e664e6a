/*
 * Tests the step from text to JSON: which texts are refused, at which byte, and which are
 * accepted. A table of malformed texts goes through ParseJson and ReadRecord, which throw, and
 * TryReadRecord, which returns false with a message. Separate tests cover the nesting limit, a
 * document cut off at each byte, and unusual but valid syntax.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "WireRecords.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/json/JsonValue.hpp"

namespace {

using engine::json::JsonReadError;
using engine::json::kMaxJsonDepth;
using engine::json::ParseJson;
using engine::json::ReadRecord;
using engine::json::TryReadRecord;
using zk::wiretest::HeroData;
using zk::wiretest::RosterData;

// text is a std::string, not a char pointer, because one row holds a zero byte. name becomes part
// of the test name, so it must be unique and made of letters and digits.
struct MalformedCase {
    const char* name;
    std::string text;
    std::size_t offset;  // where the parser stops
};

std::ostream& operator<<(std::ostream& os, const MalformedCase& c) { return os << c.name; }

class MalformedText : public testing::TestWithParam<MalformedCase> {};

// Every entry point refuses the text with a JsonReadError at the offset, and nothing else.
TEST_P(MalformedText, IsAJsonReadErrorWithItsOffset) {
    const MalformedCase& c = GetParam();
    try {
        (void)ParseJson(c.text);
        FAIL() << "parsed";
    } catch (const JsonReadError& error) {
        EXPECT_EQ(error.Offset(), std::optional<std::size_t>(c.offset)) << error.what();
        // A syntax error belongs to a place in the text, not to a member, so the path stays empty.
        EXPECT_EQ(error.Path(), "");
        std::string prefix = "not valid JSON at offset " + std::to_string(c.offset) + ": ";
        EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0U) << error.what();
        EXPECT_FALSE(error.Detail().empty());
    }
    EXPECT_THROW((void)ReadRecord<HeroData>(c.text), JsonReadError);
    HeroData hero;
    std::string message;
    EXPECT_FALSE(TryReadRecord(c.text, hero, message));
    EXPECT_FALSE(message.empty());
}

// Offsets count bytes from 0. Text that stops too early is reported at its length: {"id": has 6
// bytes, so 6. Otherwise it is the byte that cannot be accepted: in [1,2,] the closing bracket is
// byte 5, and in the lone surrogate row the closing quote, byte 13, stands where a second escape
// is needed.
const MalformedCase kMalformed[] = {
    {"Empty", "", 0},
    {"OnlyWhiteSpace", "  \n\t", 4},
    {"TruncatedObject", R"({"id":)", 6},
    {"TruncatedString", R"({"id":"abc)", 10},
    {"TruncatedArray", R"({"skins":[{"id":"a"},)", 21},
    {"TruncatedLiteral", R"({"active":tru)", 13},
    {"HtmlErrorPage", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>", 0},
    {"PlainText", "Service Unavailable", 0},
    {"SingleQuotes", "{'id':'a'}", 1},
    {"TrailingComma", R"([1,2,])", 5},
    {"Comment", "{/* c */}", 1},
    {"TextAfterTheValue", R"({"id":"a"}x)", 10},
    {"TwoValues", R"({} {})", 3},
    {"UnquotedKey", R"({id:1})", 1},
    {"RawControlCharacterInString", std::string("{\"id\":\"a\nb\"}"), 8},
    {"InvalidUtf8InString", std::string("{\"id\":\"\xc3\x28\"}"), 8},
    {"BinaryBytes", std::string("\xff\xfe\x00\x01", 4), 0},
    {"NumberTooLargeForADouble", R"({"level":1e400})", 13},  // the number's last digit
    {"NaNLiteral", R"({"rating":NaN})", 10},
    {"LeadingZero", R"({"level":01})", 10},
    {"BadEscape", R"({"id":"\q"})", 8},
    {"LoneSurrogateEscape", R"({"id":"\ud800"})", 13},
};

INSTANTIATE_TEST_SUITE_P(JsonParse, MalformedText, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<MalformedCase>& row) { return std::string(row.param.name); });

TEST(JsonParse, RefusesNestingBeyondTheLimitAtTheFirstTooDeepBracket) {
    std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_NO_THROW((void)ParseJson(deepest));
    std::string tooDeep = R"({"a":")" + std::string(10, '[') + R"(","b":)" + std::string(kMaxJsonDepth, '[') +
                          std::string(kMaxJsonDepth, ']') + "}";
    std::string objects;
    for (std::size_t i = 0; i < kMaxJsonDepth; ++i) objects += R"({"a":)";
    try {
        (void)ParseJson(tooDeep);
        FAIL() << "parsed";
    } catch (const JsonReadError& error) {
        // The brackets inside the string do not count; the object is level 1, so the array at level
        // kMaxJsonDepth + 1 is the last '[' of the run.
        std::size_t runStart = tooDeep.find(":[") + 1;
        // With a limit of 3, the object is level 1 and the brackets at runStart, +1 and +2 are
        // levels 2, 3 and 4, so the one at runStart + 2 is refused. Searching for a colon and
        // bracket skips the string, whose brackets follow a quote.
        EXPECT_EQ(error.Offset(), std::optional<std::size_t>(runStart + kMaxJsonDepth - 1));
        EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos);
    }
    // A megabyte of brackets from a hostile peer is refused quickly, without deep recursion.
    EXPECT_THROW((void)ParseJson(std::string(1 << 20, '[')), JsonReadError);
    EXPECT_THROW((void)ReadRecord<RosterData>(objects + "1"), JsonReadError);
}

TEST(JsonParse, EveryPrefixOfADocumentIsReadOrRefusedCleanly) {
    const std::string text =
        R"({"owner":"me","heroes":[{"id":"a\"b","level":3,"nickname":null,"skins":[{"id":"r","owned":true}],)"
        R"("stats":{"hp":1,"speed":0.5},"prices":{"g":1}},{"id":"é","xp":-12,"power":1e-3}]})";
    // The whole text must read first, or the failures below would prove nothing about the cuts.
    ASSERT_NO_THROW((void)ReadRecord<RosterData>(text));
    // Stops short of the full length. The root is an object, so a shorter text lacks at least its
    // closing brace. Cuts fall on bytes, so one lands inside the two-byte é.
    for (std::size_t length = 0; length < text.size(); ++length) {
        std::string prefix = text.substr(0, length);
        RosterData roster;
        std::string error;
        EXPECT_FALSE(TryReadRecord(prefix, roster, error)) << prefix;
        EXPECT_EQ(error.rfind("not valid JSON at offset ", 0), 0U) << prefix << " -> " << error;
    }
}

TEST(JsonParse, AcceptsWhatJsonAllows) {
    EXPECT_EQ(ParseJson(" \r\n\t{\"a\" : [ 1 , -0 , 2.5e+3 , true , null ] } \n"),
              nlohmann::json::parse(R"({"a":[1,0,2500.0,true,null]})"));
    // The escapes d83d and de00 form one character, written as four UTF-8 bytes.
    EXPECT_EQ(ParseJson(R"("\u00e9\ud83d\ude00\n")").get<std::string>(), "é\xF0\x9F\x98\x80\n");
    // This is 2^64 - 1; going through a double would round it to 2^64.
    EXPECT_EQ(ParseJson("18446744073709551615").get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_TRUE(ParseJson("null").is_null());
    // Later duplicates win, as in nlohmann-json.
    EXPECT_EQ(ParseJson(R"({"a":1,"a":2})")["a"], 2);
}

}  // namespace
