// The envelope and error records, and JsonBuilder's frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "backend/APIResponse.hpp"
#include "backend/JsonBuilder.hpp"
#include "backend/RegionResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace {

using engine::json::ReadRecord;
using zk::JsonBuilder;

// A record local to this test, to be nested as a value in a JsonBuilder frame.
struct ConnectBody {
    std::string userId;
};
ZK_JSON_RECORD(ConnectBody, userId);

TEST(ErrorResponseRecord, KeepsAnAbsentOrNullErrorApartFromAnEmptyOne) {
    auto full = ReadRecord<zk::ErrorResponse>(
        R"({"statusCode":402,"success":false,"message":"Banned","data":{"error":"until May","stack":"at x"}})");
    EXPECT_EQ(full.statusCode, 402);
    EXPECT_EQ(full.message, "Banned");
    // data.error is optional: a present text, even an empty one, is a value, while null and an
    // absent member both give nullopt.
    EXPECT_EQ(full.data.error, std::optional<std::string>("until May"));
    EXPECT_EQ(ReadRecord<zk::ErrorResponse>(R"({"data":{"error":""}})").data.error, std::optional<std::string>(""));
    EXPECT_EQ(ReadRecord<zk::ErrorResponse>(R"({"data":{"error":null}})").data.error, std::nullopt);
    // Without data the nested record is still there with its defaults, so data.error can be read
    // without a check.
    auto bare = ReadRecord<zk::ErrorResponse>(R"({"message":"m"})");
    EXPECT_EQ(bare.statusCode, 0);  // a body without statusCode gives 0
    EXPECT_EQ(bare.data.error, std::nullopt);
}

TEST(ProfileAnswerRecord, AMissingDataIsAnEmptyRecordAndANewAccountByDefault) {
    auto answer = ReadRecord<zk::ProfileHttpResponse>(R"({"statusCode":200,"success":true,"message":""})");
    EXPECT_EQ(answer.data.profile.id, "");
    // isNew is true unless the answer says otherwise, so an answer without a profile looks like a
    // new account; the explicit false below is what turns it off.
    EXPECT_TRUE(answer.data.profile.isNew);
    EXPECT_FALSE(ReadRecord<zk::ProfileHttpResponse>(R"({"data":{"profile":{"isNew":false}}})").data.profile.isNew);
    // Null for a number or bool keeps its default; a fraction into an integer is truncated.
    auto loose =
        ReadRecord<zk::ProfileHttpResponse>(R"({"data":{"profile":{"isNew":null,"level":4.7,"kvMatches":null}}})");
    EXPECT_TRUE(loose.data.profile.isNew);
    // The fraction is dropped, not rounded: 4.7 gives 4.
    EXPECT_EQ(loose.data.profile.level, 4);
    EXPECT_EQ(loose.data.profile.kvMatches, 0);
}

TEST(RegionRecord, IsABareObjectOfFlags) {
    auto regions =
        ReadRecord<zk::RegionResponse>(R"({"flags":[{"flag":"http://f/AR.png","ip":"10.0.0.1","key":"AR"}]})");
    // An ASSERT, because the lines below index the first element and would read past an empty
    // list.
    ASSERT_EQ(regions.flags.size(), 1u);
    EXPECT_EQ(regions.flags[0].ip, "10.0.0.1");
    EXPECT_EQ(regions.flags[0].key, "AR");
}

TEST(JsonBuilderTest, WritesTheRouteFirstAndTheBodyAsANestedObject) {
    // The frame keeps the order of the list. A plain nlohmann::json object sorts its keys and
    // would put "body" before "route".
    const std::string frame = JsonBuilder::BuildJson({{"route", "/connect"}, {"body", ConnectBody{"u-1"}}});
    EXPECT_EQ(frame, R"({"route":"/connect","body":{"userId":"u-1"}})");
}

TEST(JsonBuilderTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
    // The second "a" overwrites the value in the first slot: 1 becomes "two", and "b" stays behind
    // it.
    EXPECT_EQ(JsonBuilder::BuildJson({{"a", 1}, {"b", true}, {"a", "two"}}), R"({"a":"two","b":true})");
}

TEST(JsonBuilderTest, WritesTextsNumbersBooleansAndNothingAsJson) {
    // 1 << 40 is 1099511627776, beyond 32 bits, so it has to be shifted and written as a 64-bit
    // number. The float must be written from its own precision: widened to double first, 0.1f
    // would print as 0.10000000149011612. A null pointer and a default Value both come out as
    // null.
    const std::string text = JsonBuilder::BuildJson({{"text", "say \"hi\"\n"},
                                                     {"count", 3},
                                                     {"big", std::int64_t{1} << 40},
                                                     {"ratio", 0.1f},
                                                     {"exact", 2.5},
                                                     {"flag", false},
                                                     {"none", nullptr},
                                                     {"missing", JsonBuilder::Value()}});
    EXPECT_EQ(text, R"({"text":"say \"hi\"\n","count":3,"big":1099511627776,"ratio":0.1,"exact":2.5,"flag":false,)"
                    R"("none":null,"missing":null})");
    // No entries still make a valid object, not an empty text.
    EXPECT_EQ(JsonBuilder::BuildJson({}), "{}");
}

}  // namespace
