/*
 * Checks the binary form of RoomMessage from both sides: what is encoded must decode to an equal
 * message with the same value kinds, and bad or oversized input must be refused. DecodeRoomMessage
 * and EncodeRoomMessage throw RoomMessageError, while TryDecodeRoomMessage reports failure by its
 * result and an error text. Three separate bounds are covered: bytes on the wire, nesting depth
 * and the size that values take once decoded. No server or client is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"

using namespace engine::rooms;

namespace {

// Carries the value as the parameter "v" of an otherwise default message, so it passes through the
// full framing and not just a value codec.
RoomValue RoundTrip(const RoomValue& v) {
    RoomMessage m;
    m.parameters["v"] = v;
    return DecodeRoomMessage(EncodeRoomMessage(m)).Param("v");
}

}  // namespace

TEST(RoomMessage, EveryValueKindSurvivesExactly) {
    // Covers the ends of the byte and int ranges, and floats such as 0.1f that have no exact
    // binary form and must come back bit for bit. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const RoomValue cases[] = {
        RoomValue{},
        RoomValue{true},
        RoomValue{false},
        RoomValue::Byte(0),
        RoomValue::Byte(255),
        RoomValue{0},
        RoomValue{-1},
        RoomValue{2147483647},
        RoomValue{-2147483647 - 1},
        RoomValue{1.5f},
        RoomValue{0.1f},
        RoomValue{-3.4e38f},
        RoomValue{""},
        RoomValue{"h\xC3\xA9llo"},
        RoomValue{engine::Vector3{1.25f, -2.0f, 0.1f}},
        RoomValue{engine::Quaternion{0.1f, 0.2f, 0.3f, 0.9f}},
        RoomValue{RoomArray{RoomValue{"a"}, RoomValue{7}, RoomValue{}, RoomValue::Byte(3), RoomValue{2.5f}}},
        RoomValue{RoomMap{{"gm_id", RoomValue{3}}, {"pr", RoomValue{false}}, {"nested", RoomValue{RoomMap{}}}}},
    };
    for (const RoomValue& v : cases) {
        RoomValue back = RoundTrip(v);
        // Checked apart from equality, so a value that comes back as another kind is reported as
        // such.
        EXPECT_EQ(back.Type(), v.Type()) << ToDebugString(v);
        EXPECT_EQ(back, v) << ToDebugString(v) << " came back as " << ToDebugString(back);
    }
}

TEST(RoomMessage, SimilarKindsStayApart) {
    // A byte, an int and a float of the same number, and a bool, are four kinds on the wire.
    RoomValue b = RoundTrip(RoomValue::Byte(1)), i = RoundTrip(RoomValue{1}), f = RoundTrip(RoomValue{1.0f}),
              t = RoundTrip(RoomValue{true});
    EXPECT_EQ(b.Type(), RoomValueType::Byte);
    EXPECT_EQ(i.Type(), RoomValueType::Int);
    EXPECT_EQ(f.Type(), RoomValueType::Float);
    EXPECT_EQ(t.Type(), RoomValueType::Bool);
}

TEST(RoomMessage, FramingKeepsKindCodeReturnCodeAndText) {
    RoomMessage m;
    m.kind = RoomMessageKind::Response;
    m.code = OperationCode::JoinRoom;
    m.returnCode = RoomError::GameDoesNotExist;
    m.debugMessage = "Game does not exist";
    m.parameters[RoomParam::Actor] = RoomValue{4};
    RoomMessage back = DecodeRoomMessage(EncodeRoomMessage(m));
    EXPECT_EQ(back, m);
    // The number itself is pinned too, so renumbering the constant fails here even though the
    // round trip would still hold.
    EXPECT_EQ(back.returnCode, 32758);
    // Asking for a parameter that was not sent gives an empty value, not an error.
    EXPECT_TRUE(back.Param("absent").IsEmpty());
}

TEST(RoomMessage, MalformedInputFailsCleanly) {
    std::string good = EncodeRoomMessage(RoomMessage{});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Inputs with zero bytes give their length explicitly, because a string built from a plain
    // literal ends at the first zero. "\xA3" and "abc" are separate literals because a, b and c
    // are hex digits and would be read as part of the escape. The trailing byte case is a whole
    // valid message plus one byte: the decoder must use up its input, not just find a message at
    // the start.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 1)},
        {"trailing byte", good + '\0'},
        {"not an array", std::string("\xA3" "abc", 4)},
        {"array of 4", std::string("\x94\x00\x00\x00\xA0", 5)},
        {"kind out of range", std::string("\x95\x07\x00\x00\xA0\x80", 6)},
        {"code out of range", std::string("\x95\x00\xCD\x01\x00\x00\xA0\x80", 8)},
        {"params not a map", std::string("\x95\x00\x00\x00\xA0\x90", 6)},
        {"integer over 32 bits", std::string("\x95\x00\x00\x00\xA0\x81\xA1v\xCF\x00\x00\x00\x01\x00\x00\x00\x00", 17)},
        {"unknown ext type", std::string("\x95\x00\x00\x00\xA0\x81\xA1v\xD4\x09\x00", 11)},
        {"vector of wrong size", std::string("\x95\x00\x00\x00\xA0\x81\xA1v\xD4\x02\x00", 11)},
        {"raw binary", std::string("\x95\x00\x00\x00\xA0\x81\xA1v\xC4\x01\x00", 11)},
        {"string longer than the input", std::string("\x95\x00\x00\x00\xDB\xFF\xFF\xFF\xFF", 9)},
        {"huge declared array", std::string("\xDD\xFF\xFF\xFF\xFF", 5)},
        {"reserved byte 0xC1", std::string("\xC1", 1)},
    };
    // The Try form must return failure with a reason; an exception that escaped it would fail the
    // test.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TryDecodeRoomMessage(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(RoomMessage, DeepNestingAndOversizeAreRefused) {
    // 100000 nested one-element arrays: must fail on the depth limit, not on the stack.
    std::string deep = std::string("\x95\x00\x00\x00\xA0\x81\xA1v", 8) + std::string(100000, '\x91') + '\xC0';
    // The input is 8 + 100000 + 1 bytes, well under the wire limit, so the size check cannot be
    // what refuses it.
    EXPECT_THROW(DecodeRoomMessage(deep), RoomMessageError);

    RoomValue nested;
    // Each pass wraps the last value in one more array. The encoder must refuse this as well, so
    // that it does not send what a decoder would reject.
    for (int i = 0; i < kMaxRoomValueDepth + 2; ++i) nested = RoomValue{RoomArray{nested}};
    RoomMessage m;
    m.parameters["v"] = nested;
    EXPECT_THROW(EncodeRoomMessage(m), RoomMessageError);

    std::string oversized(kMaxRoomMessageBytes + 1, '\xC0');
    EXPECT_THROW(DecodeRoomMessage(oversized), RoomMessageError);
    RoomMessage big;
    // The string alone fills the limit, so the framing around it takes the message over.
    big.parameters["s"] = RoomValue{std::string(kMaxRoomMessageBytes, 'x')};
    EXPECT_THROW(EncodeRoomMessage(big), RoomMessageError);

    // Just inside the depth limit still works.
    RoomValue ok;
    for (int i = 0; i < kMaxRoomValueDepth - 1; ++i) ok = RoomValue{RoomArray{ok}};
    EXPECT_EQ(RoundTrip(ok), ok);
}

TEST(RoomMessage, DecodedSizeCountsWhatValuesExpandTo) {
    // Small on the wire, large in memory: one-byte empty arrays, nils and repeated one-byte keys.
    auto message = [](const std::string& value) { return std::string("\x95\x00\x00\x00\xA0\x81\xA1v", 8) + value; };
    // Builds an array header: a marker byte, then the element count as four bytes, highest first.
    // For 200000 these are 00 03 0D 40.
    auto array32 = [](std::uint32_t n) {
        std::string header = "\xDD";
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((n >> shift) & 0xFF);
        return header;
    };
    const std::uint32_t many = 200000;  // 200 kB on the wire, over 10 MB decoded
    // The third case has half as many elements at three bytes each, so 300000 bytes of maps. All
    // three stay far below the wire limit.
    const std::string cases[] = {
        array32(many) + std::string(many, '\x90'),
        array32(many) + std::string(many, '\xC0'),
        array32(many / 2) +
            [&] {
                std::string maps;
                for (std::uint32_t i = 0; i < many / 2; ++i) maps += std::string("\x81\xA0\xC0", 3);
                return maps;
            }(),
    };
    for (const std::string& value : cases) {
        std::string bytes = message(value);
        // Guards the test itself: a message over the wire limit would be refused for its length
        // and prove nothing about decoded size.
        ASSERT_LT(bytes.size(), kMaxRoomMessageBytes);
        std::string error;
        EXPECT_FALSE(TryDecodeRoomMessage(bytes, &error));
        // The reason is checked too, so a mistake in the hand-built bytes cannot pass as the
        // expected refusal.
        EXPECT_NE(error.find("decoded size over the limit"), std::string::npos) << error;
    }
    // Bytes that stay bytes decode at the wire limit: a string just under 1 MiB.
    RoomMessage big;
    // The 64 bytes held back leave space for the framing and the key.
    big.parameters["s"] = RoomValue{std::string(kMaxRoomMessageBytes - 64, 'x')};
    EXPECT_EQ(DecodeRoomMessage(EncodeRoomMessage(big)), big);
}
