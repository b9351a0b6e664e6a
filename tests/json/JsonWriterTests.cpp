/*
 * Checks the exact text produced by the JSON object and array writers, then parses some of it back
 * to see that nothing was lost. Calls to Add chain on one writer, and finished writers can be
 * nested as values in others. Keys come out in the order they were first added, so the tests
 * compare whole strings instead of parsed documents. Separate cases cover escaping, invalid text,
 * and records or parsed JSON placed inside a writer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "WireRecords.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/json/JsonWriter.hpp"

namespace {

using engine::json::JsonArrayWriter;
using engine::json::JsonWriter;
using engine::json::ParseJson;

TEST(JsonWriter, KeepsKeysInInsertionOrder) {
    JsonWriter writer;
    writer.Add("zeta", 1).Add("alpha", 2).Add("mid", 3);
    EXPECT_EQ(writer.ToString(), R"({"zeta":1,"alpha":2,"mid":3})");
    writer.Add("alpha", "again");  // replaced where it first stood
    EXPECT_EQ(writer.ToString(), R"({"zeta":1,"alpha":"again","mid":3})");
    // Adding "alpha" a second time replaced its value, so there are still three members.
    EXPECT_EQ(writer.Size(), 3U);
    EXPECT_TRUE(writer.Has("mid"));
    // Keys are matched with case, so "Mid" is not "mid".
    EXPECT_FALSE(writer.Has("Mid"));
    EXPECT_EQ(JsonWriter().ToString(), "{}");
    EXPECT_TRUE(JsonWriter().Empty());
}

TEST(JsonWriter, WritesEveryKindOfValue) {
    std::string name = "ada";
    JsonWriter nested;
    // Added in reverse alphabetical order, so a nested writer that sorted its keys would show up
    // in the expected text.
    nested.Add("b", 2).Add("a", 1);
    JsonArrayWriter array;
    array.Add(1).Add("two").Add(true).AddNull().Add(2.5).Add(JsonWriter().Add("k", "v")).Add(JsonArrayWriter());
    JsonWriter writer;
    // The integer limits must be written digit for digit, which a detour through double would
    // spoil. 0.1f has to come out as 0.1, not as the longer digits it gets when widened to double.
    // JSON has no NaN or infinity, so both become null, as does a null character pointer.
    writer
        .Add("literal", "text")  // a literal is text, never a bool
        .Add("string", name)
        .Add("view", std::string_view("sv"))
        .Add("int", -7)
        .Add("int64", std::numeric_limits<std::int64_t>::min())
        .Add("uint64", std::numeric_limits<std::uint64_t>::max())
        .Add("unsigned", 7U)
        .Add("double", 0.1)
        .Add("float", 0.1f)
        .Add("tiny", 1e-300)
        .Add("yes", true)
        .Add("no", false)
        .AddNull("null")
        .Add("nullptr", nullptr)
        .Add("nullText", static_cast<const char*>(nullptr))
        .Add("object", nested)
        .Add("array", array)
        .Add("nan", std::numeric_limits<double>::quiet_NaN())
        .Add("inf", std::numeric_limits<float>::infinity());
    EXPECT_EQ(writer.ToString(),
              R"({"literal":"text","string":"ada","view":"sv","int":-7,"int64":-9223372036854775808,)"
              R"("uint64":18446744073709551615,"unsigned":7,"double":0.1,"float":0.1,"tiny":1e-300,)"
              R"("yes":true,"no":false,"null":null,"nullptr":null,"nullText":null,"object":{"b":2,"a":1},)"
              R"("array":[1,"two",true,null,2.5,{"k":"v"},[]],"nan":null,"inf":null})");
}

struct EscapeCase {
    const char* name;
    // A std::string and not a character pointer, so a row can hold a NUL byte and keep its length.
    std::string text;
    std::string written;  // the JSON string as written, quotes included
};

std::ostream& operator<<(std::ostream& os, const EscapeCase& c) { return os << c.name; }

class WriterEscaping : public testing::TestWithParam<EscapeCase> {};

// The same text goes through the object writer and the array writer, which must escape alike.
// Parsing then shows that the escapes mean the original text, not just that they match the table.
TEST_P(WriterEscaping, EscapesAndReadsBack) {
    const EscapeCase& c = GetParam();
    std::string text = JsonWriter().Add("k", c.text).ToString();
    EXPECT_EQ(text, R"({"k":)" + c.written + "}");
    EXPECT_EQ(JsonArrayWriter().Add(c.text).ToString(), "[" + c.written + "]");
    EXPECT_EQ(ParseJson(text)["k"].get<std::string>(), c.text);
}

const EscapeCase kEscapes[] = {
    {"Quote", "say \"hi\"", R"("say \"hi\"")"},
    {"Backslash", R"(C:\dir\)", R"("C:\\dir\\")"},
    {"Newline", "a\nb", R"("a\nb")"},
    {"ShortFormControls", "\t\r\b\f", R"("\t\r\b\f")"},
    {"OtherControlCharacter", std::string("x\x01y\x1f", 4), R"("x\u0001y\u001f")"},
    {"NulCharacter", std::string("a\0b", 3), R"("a\u0000b")"},
    {"SlashAndDelAsTheyAre", "a/b\x7f", "\"a/b\x7f\""},
    {"NonAsciiUtf8Kept", "héros ✓ 日本 \xF0\x9F\x98\x80", "\"héros ✓ 日本 \xF0\x9F\x98\x80\""},
    {"Empty", "", R"("")"},
};

INSTANTIATE_TEST_SUITE_P(JsonWriter, WriterEscaping, testing::ValuesIn(kEscapes),
                         [](const testing::TestParamInfo<EscapeCase>& row) { return std::string(row.param.name); });

TEST(JsonWriter, EscapesKeysAndReplacesInvalidUtf8) {
    JsonWriter writer;
    writer.Add("a\"key\n", 1)
        .Add("bad", std::string("x\xff"
                                "y"));
    // The byte 0xFF can't occur in UTF-8, so it is replaced by U+FFFD, whose bytes are EF BF BD.
    // The neighbouring x and y survive, and the key is escaped by the same rules as a value.
    EXPECT_EQ(writer.ToString(), "{\"a\\\"key\\n\":1,\"bad\":\"x\xEF\xBF\xBDy\"}");
}

TEST(JsonWriter, EveryControlCharacterRoundTrips) {
    std::string all;
    for (int c = 0; c < 0x20; ++c) all.push_back(static_cast<char>(c));
    std::string text = JsonWriter().Add("k", all).ToString();
    // Plain char may be signed, so the cast keeps the comparison on byte values from 0 to 255.
    for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20U) << text;
    EXPECT_EQ(ParseJson(text)["k"].get<std::string>(), all);
}

TEST(JsonWriter, TakesListsAndRecordJson) {
    JsonArrayWriter numbers;
    numbers.AddAll(std::vector<int>{3, 1, 2});
    JsonArrayWriter flags;
    // std::vector<bool> hands out proxy objects instead of bool references, and they still have to
    // be written as true and false.
    flags.AddAll(std::vector<bool>{true, false});
    JsonArrayWriter names;
    names.AddAll(std::vector<std::string>{"b", "a"});
    zk::wiretest::SkinData skin{"red", true};
    JsonWriter writer;
    // The raw value lists "z" first but is written with "a" first, because nlohmann::json sorts
    // its keys before the writer sees them. The writer's own keys keep their insertion order.
    writer.Add("numbers", numbers)
        .Add("flags", flags)
        .Add("names", names)
        .AddJson("skin", engine::json::WriteRecord(skin))
        .AddJson("raw", nlohmann::json::parse(R"({"z":[1,{"y":null}],"a":"s"})"));
    EXPECT_EQ(writer.ToString(), R"({"numbers":[3,1,2],"flags":[true,false],"names":["b","a"],)"
                                 R"("skin":{"id":"red","owned":true},"raw":{"a":"s","z":[1,{"y":null}]}})");
    EXPECT_EQ(engine::json::ReadRecord<zk::wiretest::SkinData>(ParseJson(writer.ToString())["skin"]), skin);
}

}  // namespace
