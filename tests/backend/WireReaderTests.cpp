// The streaming reader of the REST client against the JSON layer's document reader: for every text both give
// the same record, or both fail; a text wrong in one place fails with the same path and message. The texts
// are a table of the reading rules, and random damage done to real answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/Session.hpp"
#include "backend/WireParser.hpp"
#include "backend/WireReader.hpp"
#include "engine/device/Random.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroesResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "shop/BattlePassHttpResponse.hpp"

namespace {

using engine::json::JsonReadError;

// The defaults are neither zero nor empty, so a member a reader never touched (7, "default") can
// be told from one it set to 0 or "".
struct Inner {
    std::int32_t n = 7;
    std::string s = "default";
};
// Lists the members under their own names: {"n":1} sets n and leaves s at its default, and
// {"s":"b"} leaves n at 7.
ZK_JSON_RECORD(Inner, n, s);

// Every kind of member the records use, with defaults of their own.
struct Everything {
    // Bound to two JSON names below, "i" and "strict", so the same field is read under the
    // ordinary rule and under the Strict one.
    std::int32_t i = 0;
    // Eight bits make the range rule easy to reach: 200 fits and 256 does not.
    std::uint8_t small = 0;
    std::int64_t big = 0;
    // True by default, so a text that gives null or nothing for it ends differently from one that
    // gives false.
    bool flag = true;
    float f = 0.0f;
    double d = 0.0;
    std::string text = "x";
    std::optional<std::string> maybe;
    std::optional<std::int32_t> maybeNumber;
    std::shared_ptr<Inner> shared;
    Inner inner;
    std::optional<Inner> optionalInner;
    std::vector<std::int32_t> numbers;
    // vector<bool> packs its elements and hands out proxies instead of bool references, so a
    // reader cannot fill an element in place as it can in numbers.
    std::vector<bool> flags;
    std::vector<Inner> inners;
    // Two levels of arrays, so a failure such as in [["a",1]] needs a path with two indexes.
    std::vector<std::vector<std::string>> nested;
    std::map<std::string, std::int32_t> counts;
    std::map<std::string, Inner> named;
    // Takes a value of whatever shape, and therefore shows how numbers at the edge of the integer
    // and floating ranges are stored.
    nlohmann::json anything;
    std::optional<nlohmann::json> maybeAnything;
    std::int32_t loose = 0;
    std::string looseText;
};

// Spelled out instead of using the macro as Inner does, because loose and looseText carry the
// Lenient option and "strict" is a second name for i with an option of its own. A new field has to
// be added here as well: one that is not listed is not written back, so ExpectAgreement could not
// see the readers differ on it.
constexpr auto DescribeJson(engine::json::Of<Everything>) {
    using engine::json::Member;
    return engine::json::Members(
        Member("i", &Everything::i), Member("small", &Everything::small), Member("big", &Everything::big),
        Member("flag", &Everything::flag), Member("f", &Everything::f), Member("d", &Everything::d),
        Member("text", &Everything::text), Member("maybe", &Everything::maybe),
        Member("maybeNumber", &Everything::maybeNumber), Member("shared", &Everything::shared),
        Member("inner", &Everything::inner), Member("optionalInner", &Everything::optionalInner),
        Member("numbers", &Everything::numbers), Member("flags", &Everything::flags),
        Member("inners", &Everything::inners), Member("nested", &Everything::nested),
        Member("counts", &Everything::counts), Member("named", &Everything::named),
        Member("anything", &Everything::anything), Member("maybeAnything", &Everything::maybeAnything),
        Member("loose", &Everything::loose, engine::json::Lenient),
        Member("looseText", &Everything::looseText, engine::json::Lenient),
        Member("strict", &Everything::i, engine::json::Strict));
}

// Both readers on one text: the same record (compared as written back), or the same failure.
template <typename T>
void ExpectAgreement(const std::string& text, bool comparePaths) {
    // For each reader either the record or its error ends up set, never both. Just JsonReadError
    // is caught, so an exception of another type leaves this function and fails the whole test
    // instead of counting as a refusal.
    std::optional<T> document;
    std::optional<JsonReadError> documentError;
    try {
        document = engine::json::ReadRecord<T>(std::string_view(text));
    } catch (const JsonReadError& error) {
        documentError = error;
    }
    std::optional<T> streamed;
    std::optional<JsonReadError> streamError;
    try {
        streamed = zk::WireReader::Read<T>(text);
    } catch (const JsonReadError& error) {
        streamError = error;
    }
    // This ends the helper but not the caller's loop, so the remaining texts are still tried. It
    // also guards what follows: past this line the two records, or the two errors, are both there
    // to be dereferenced.
    ASSERT_EQ(document.has_value(), streamed.has_value())
        << text << "\n  document: " << (documentError ? documentError->what() : "read")
        << "\n  streamed: " << (streamError ? streamError->what() : "read");
    if (document) {
        // Writing both back with the same writer spares T an operator==, at the price that a
        // difference the writer does not show goes unnoticed.
        EXPECT_EQ(engine::json::WriteRecordText(*document), engine::json::WriteRecordText(*streamed)) << text;
    } else if (comparePaths) {
        // Path, detail and offset are compared on request, because a text with several faults may
        // be refused by both readers for different ones. The caller passes true for texts that are
        // wrong in one place at most.
        EXPECT_EQ(documentError->Path(), streamError->Path()) << text;
        EXPECT_EQ(documentError->Detail(), streamError->Detail()) << text;
        EXPECT_EQ(documentError->Offset(), streamError->Offset()) << text;
    }
}

// Both the record test and the parser test walk this table, so an entry has to make sense as bare
// JSON too. Entries are plain C strings and end at their first zero byte; a text that must hold
// one is built with an explicit length in the parser test.
const char* const kTexts[] = {
    // Values of every kind, absent members, extra members, nulls.
    R"({})",
    R"({"i":5,"small":200,"big":-9007199254740993,"flag":false,"f":0.1,"d":2.5e300,"text":"t","maybe":"m"})",
    R"({"maybeNumber":4,"shared":{"n":1},"inner":{"s":"in"},"optionalInner":{},"numbers":[1,2,3]})",
    R"({"flags":[true,false,true],"inners":[{"n":1},{},null],"nested":[["a"],[],["b","c"]]})",
    R"({"counts":{"a":1,"b":2,"a":3},"named":{"x":{"n":9}},"anything":{"deep":[1,{"k":null}],"s":"v"}})",
    R"({"anything":[1,"two",[3,[4]],{"five":5}],"maybeAnything":null,"unknown":{"skipped":[1,{"a":[]}]}})",
    R"({"i":null,"flag":null,"f":null,"text":null,"maybe":null,"shared":null,"inner":null,"numbers":null})",
    R"({"optionalInner":null,"counts":null,"named":null,"inners":null,"anything":null})",
    R"({"i":4.9,"small":-0.5,"big":1e3,"i":-3.7})",
    R"({"loose":"42","looseText":17,"strict":3})",
    R"({"looseText":true,"loose":" 1"})",
    // A member given twice: the later value alone counts.
    R"({"i":5,"i":null,"inner":{"n":1,"s":"a"},"inner":{"n":2},"numbers":[1],"numbers":[2,3]})",
    R"({"shared":{"n":1},"shared":null,"maybe":"a","maybe":null})",
    R"({"i":"x","i":2,"numbers":{},"numbers":[1],"inner":[],"inner":{"n":3}})",
    // The text itself: byte-order mark, number ranges and forms, escapes, UTF-8, white space.
    "\xEF\xBB\xBF{\"i\":1}", "\xEF{}", "\xEF\xBB{}", " \t\r\n{ \"i\" : 1 , \"flag\" :true }\n ",
    R"({"anything":[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]})",
    R"({"anything":[-0,0.0,-0.0,1E2,1e+2,1e-2,1e-400,4.9e-324,1.7976931348623157e308]})",
    R"({"d":1e400})", R"({"anything":-1e400})", R"({"i":01})", R"({"i":-})", R"({"i":1.})", R"({"i":.5})",
    R"({"i":+1})", R"({"i":1e})", R"({"i":1e+})", R"({"i":-01})", R"({"i":1.5e3x})",
    R"({"text":"\/\b\f\t\r\u0000\u001f\uD83D\uDE00\u00E9\u20ac"})",
    R"({"text":"\ud800\u0041"})", R"({"text":"\udc00"})", R"({"text":"\ud800\udbff"})", R"({"text":"\x"})",
    R"({"text":"\u12"})", R"({"text":"\u12G4"})", "{\"text\":\"a\tb\"}", "{\"text\":\"\x7f\"}",
    "{\"text\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}", "{\"text\":\"\xC0\x80\"}",
    "{\"text\":\"\xC3\"}", "{\"text\":\"\xE0\x80\x80\"}", "{\"text\":\"\xED\xA0\x80\"}",
    "{\"text\":\"\xF4\x90\x80\x80\"}", "{\"text\":\"\xF0\x8F\xBF\xBF\"}", "{\"text\":\"\xF5\x80\x80\x80\"}",
    "{\"\xC3\xA9\":1,\"counts\":{\"\xE2\x82\xAC\":2}}", R"([1,])", R"({,})", R"({"i" 1})", R"({"i":1 "f":2})",
    R"(tru)", R"(truex)", R"(nulll)", R"([nan])", R"([Infinity])", "{\"i\":1}\x00", "\"unterminated",
    // Unicode and escapes.
    R"({"text":"caf\u00e9 \"q\" \\ \n","counts":{"\u00e9":1}})",
    // Whole documents that are not records, or fail.
    R"([])", R"(null)", R"("text")", R"(5)", R"(true)",
    // One value of the wrong shape each.
    R"({"i":"5"})", R"({"i":true})", R"({"i":1e12})", R"({"small":256})", R"({"flag":1})", R"({"text":5})",
    R"({"maybe":[]})", R"({"inner":[]})", R"({"inner":"s"})", R"({"numbers":{}})", R"({"numbers":[1,"2"]})",
    R"({"flags":[true,1]})", R"({"flags":[{}]})", R"({"inners":[{"n":"x"}]})", R"({"nested":[["a",1]]})",
    R"({"counts":{"a":"1"}})", R"({"named":{"x":{"s":[]}}})", R"({"shared":{"n":[1]}})", R"({"loose":"4x"})",
    R"({"strict":1.5})", R"({"strict":null})", R"({"counts":[]})", R"({"optionalInner":5})",
    R"({"maybeNumber":"1"})", R"({"inners":{}})", R"({"f":"1.0"})", R"({"d":"x"})", R"({"big":9.3e18})",
    // Not JSON, or too deep.
    "", " ", "{", R"({"i":})", R"({"i":1,})", R"({"i":1} x)", R"({"text":"\ud800"})", "{\"text\":\"\xff\"}",
    R"(nul)", R"({"i":1}{})",
};

// The parser on its own: it accepts exactly the texts nlohmann accepts and raises the events that build the same
// document.
void ExpectSameDocument(const std::string& text) {
    nlohmann::json built;
    // The library's own builder of documents receives our parser's events, so a missing or
    // misplaced event shows up as a different document. False makes it report errors through its
    // return value instead of throwing. It lives in nlohmann's detail namespace, which promises no
    // compatibility, so an update of the library can break this line.
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom(built, false);
    const bool accepted = zk::wire::ParseJsonEvents(text, dom);
    ASSERT_EQ(accepted, nlohmann::json::accept(text)) << text;
    // parse() throws on a text it refuses, so documents are compared for accepted texts alone; for
    // the others, agreeing on the refusal is the whole check.
    if (accepted) {
        EXPECT_EQ(built, nlohmann::json::parse(text)) << text;
    }
}

TEST(WireReaderTest, FollowsEveryReadingRuleOfTheDocumentReader) {
    for (const char* text : kTexts) ExpectAgreement<Everything>(text, true);
    // 300 nested arrays here against 254 further down, where the enclosing object makes 255
    // levels. The checks demand that the readers agree on each, and do not state which of them is
    // read.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    ExpectAgreement<Everything>(R"({"anything":)" + deep + "}", true);
    // The record has no member "unknown", so this value is skipped, not stored. Skipping has to
    // apply the same depth rule as the storing into anything just above.
    ExpectAgreement<Everything>(R"({"unknown":)" + deep + "}", true);
    const std::string deepEnough = std::string(254, '[') + std::string(254, ']');
    ExpectAgreement<Everything>(R"({"anything":)" + deepEnough + "}", true);
    ExpectAgreement<Everything>(R"({"nothing":)" + deepEnough + "}", true);
}

TEST(WireReaderTest, ItsParserAcceptsAndBuildsWhatNlohmannDoes) {
    for (const char* text : kTexts) ExpectSameDocument(text);
    // The length 8 covers the seven characters of {"i":1} and the zero byte after them; without it
    // the string would stop before the zero, and the parser would never meet it.
    ExpectSameDocument(std::string("{\"i\":1}\0", 8));
    // nlohmann's parser sets no limit on nesting, so these 300 levels have to be accepted here. A
    // depth limit for records therefore belongs outside ParseJsonEvents.
    ExpectSameDocument(std::string(300, '[') + std::string(300, ']'));
}

TEST(WireReaderTest, RootsThatMayBeNothingReadNull) {
    // For an optional root, null is a successful read of an empty value, not a failure.
    EXPECT_FALSE(zk::WireReader::Read<std::optional<Inner>>("null"));
    EXPECT_EQ(zk::WireReader::Read<std::shared_ptr<Inner>>(R"({"n":3})")->n, 3);
    EXPECT_TRUE(zk::WireReader::Read<nlohmann::json>("null").is_null());
    // The second element names just s, so its n is the default 7 and not the 1 of the element
    // before it: elements must not inherit from their neighbours.
    EXPECT_EQ(zk::WireReader::Read<std::vector<Inner>>(R"([{"n":1},{"s":"b"}])").at(1).n, 7);
    // A plain record has no way to be nothing, so null at the root is refused, although a nested
    // record may be null, as a later test shows.
    EXPECT_THROW((void)zk::WireReader::Read<Inner>("null"), JsonReadError);
}

// Answers of the real records, damaged at random: deleted, doubled and replaced characters.
std::string Damage(std::string text) {
    // Mostly characters that carry meaning in JSON, so the damage tends to hit its structure. They
    // are drawn by index: "0-9" is the three characters 0, - and 9, and a letter that occurs
    // several times is drawn more often.
    static const std::string kInk = "{}[]\",:0-9.eE nulltruefalse\\";
    const int edits = engine::Random::Range(1, 4);
    // Deleting can empty a short text, and then there is no place left to draw.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // Relies on Range leaving out its upper bound, since size() itself is not a character that
        // can be overwritten.
        const auto at = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(text.size())));
        const char ink = kInk[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(kInk.size())))];
        // 0 takes a character out, 1 puts one from kInk in front of the place, and anything else
        // overwrites it. The overwriting character may equal the old one, so a "damaged" text can
        // come back unchanged and still be valid.
        switch (engine::Random::Range(0, 3)) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, ink);
                break;
            default:
                text[at] = ink;
        }
    }
    return text;
}

TEST(WireReaderTest, AgreesOnDamagedAnswers) {
    const std::string hero =
        R"({"id":"7","name":"N","energy":3,"unseen":true,"genetic":{"rarity":"10","type":"10","asset":"2"},)"
        R"("stats":{"stat1":{"name":"a","value":1},"stat2":{"value":2},"stat3":{"value":3},"stat4":{"value":4}},)"
        R"("skin":{"id":"s","serie":"00","type":"00","asset":"1"}})";
    // The same hero twice, so that damage to one element leaves a sound neighbour in the array.
    const std::string heroes = R"({"statusCode":200,"success":true,"data":{"heroes":[)" + hero + "," + hero + "]}}";
    const std::string claim = R"({"statusCode":200,"data":{"item":{"id":7,"amount":1,"attributes":{"type":"00",)"
                              R"("items":[{"id":1,"amount":2,"image":"i"}]}},"hero":)" + hero + "}}";
    const std::string profile = R"({"data":{"profile":{"id":"u","experienceProgress":0.5,"cups":{"value":9},)"
                                R"("battlePassSeassons":[{"seassonId":1,"battlePassPoint":{"value":4}}],)"
                                R"("wallet":{"balances":{"gems":100.5}},"isNew":false},"avatar":{"id":"1"}}})";
    const std::string session = R"({"data":{"session":"s","wsToken":null,"refreshToken":"r","newUser":true}})";
    // A fixed seed makes a failing text come back on the next run. The texts depend on the order
    // of the draws, so adding or moving a Damage call changes those that follow it.
    engine::Random::SetSeed(11);
    for (int i = 0; i < 1500; ++i) {
        // Up to several edits hit one text, so the readers may stop at different faults; false
        // asks for the same outcome without comparing paths.
        ExpectAgreement<zk::Zentrik::HeroesResponse>(Damage(heroes), false);
        ExpectAgreement<zk::Zentrik::BattlePassHttpClaimResponse>(Damage(claim), false);
        ExpectAgreement<zk::ProfileHttpResponse>(Damage(profile), false);
        ExpectAgreement<zk::SessionHttpResponse>(Damage(session), false);
        // This draws fresh damage; it is not the text the record readers were just given.
        ExpectSameDocument(Damage(heroes));
        ExpectSameDocument(Damage(profile));
        // Stops after the first round with a failure, which is finished first, so one fault does
        // not print its message over a thousand times.
        if (testing::Test::HasFailure()) break;
    }
}

TEST(WireReaderTest, AnAbsentOrNullNestedPartReadsEmptyInBothReaders) {
    // The first text has one hero whose parts are absent and one whose parts are null; the second
    // has stats present but empty.
    for (const char* text : {R"({"data":{"heroes":[{"id":"7"},{"genetic":null,"stats":{"stat1":null},"skin":null}]}})",
                             R"({"data":{"heroes":[{"stats":{}}]}})"}) {
        ExpectAgreement<zk::Zentrik::HeroesResponse>(text, true);
        // The loop's reference to a member of the returned record keeps the whole temporary alive.
        // Reaching heroes through a function that returns a reference would not, and the loop
        // could then run over freed elements.
        for (const auto& hero : zk::WireReader::Read<zk::Zentrik::HeroesResponse>(text).data.heroes) {
            EXPECT_EQ(hero.genetic.asset, "") << text;
            EXPECT_EQ(hero.stats.stat1.value, 0) << text;
            // The skin's asset can be missing, unlike the genetic one above, which falls back to
            // an empty text.
            EXPECT_FALSE(hero.skin.asset) << text;
        }
    }
    // The path data, inventory, items is cut one step later in each text, and the list at its end
    // has to be empty every time.
    for (const char* text : {R"({})", R"({"data":null})", R"({"data":{"inventory":null}})",
                             R"({"data":{"inventory":{"items":null}}})"}) {
        ExpectAgreement<zk::Zentrik::InventoryResponse>(text, true);
        EXPECT_TRUE(zk::WireReader::Read<zk::Zentrik::InventoryResponse>(text).data.inventory.items.empty()) << text;
    }
}

TEST(WireReaderTest, IsWhatTheRestClientReadsWith) {
    auto answer = zk::APIRequest::StaticParse<zk::ProfileHttpResponse>(R"({"data":{"profile":{"id":"u","level":2.9}}})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data.profile.id, "u");
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(answer->data.profile.level, 2);
    EXPECT_TRUE(answer->data.profile.isNew);
    // An empty body gives a null pointer instead of an exception, so a caller has to test the
    // answer before using it.
    EXPECT_EQ(zk::APIRequest::StaticParse<zk::ProfileHttpResponse>(""), nullptr);
}

}  // namespace
