/*
 * Turns room messages into MessagePack frames and back. Encoding builds a JSON document, with
 * ToJson converting the parameter values, and serializes it. Decoding has the reader drive
 * RoomValueSax, which keeps open containers on a stack and hands each finished value to its
 * parent; DecodeRoomMessage then checks the root against the five-element layout. Both directions
 * enforce the frame size and a nesting limit, while only decoding counts the memory its values
 * take. Nothing is shared between calls.
 */
#include "engine/rooms/RoomMessage.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine::rooms {

namespace {

using json = nlohmann::json;

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Inverse of PutFloat. It does not check the length, so the caller must know that four bytes exist
// from this offset.
float GetFloat(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Recurses once per nesting level. A parameter's own value has depth 1 and scalars count too: an
// element of an array at depth 32 would be at depth 33 and throws, while an empty array at depth
// 32 passes.
json ToJson(const RoomValue& v, int depth) {
    if (depth > kMaxRoomValueDepth) throw RoomMessageError("room value nested deeper than the limit");
    struct Visitor {
        int depth;
        json operator()(std::monostate) const { return nullptr; }
        json operator()(bool b) const { return b; }
        // A plain integer would come back as an int32, so a byte travels as a one-byte ext value
        // to keep its kind.
        json operator()(std::uint8_t b) const { return json::binary({b}, RoomExtType::Byte); }
        json operator()(std::int32_t i) const { return static_cast<std::int64_t>(i); }
        // A double that a float holds exactly is written as a MessagePack float32.
        json operator()(float f) const { return static_cast<double>(f); }
        json operator()(const std::string& s) const { return s; }
        json operator()(const RoomArray& a) const {
            json out = json::array();
            for (const RoomValue& e : a) out.push_back(ToJson(e, depth + 1));
            return out;
        }
        json operator()(const Vector3& p) const {
            std::vector<std::uint8_t> bytes;
            PutFloat(bytes, p.x);
            PutFloat(bytes, p.y);
            PutFloat(bytes, p.z);
            return json::binary(std::move(bytes), RoomExtType::Vector3);
        }
        json operator()(const Quaternion& q) const {
            std::vector<std::uint8_t> bytes;
            PutFloat(bytes, q.x);
            PutFloat(bytes, q.y);
            PutFloat(bytes, q.z);
            PutFloat(bytes, q.w);
            return json::binary(std::move(bytes), RoomExtType::Quaternion);
        }
        json operator()(const RoomMap& m) const {
            json out = json::object();
            for (const auto& [k, e] : m) out[k] = ToJson(e, depth + 1);
            return out;
        }
    };
    return std::visit(Visitor{depth}, v.value);
}

// Builds room values straight from nlohmann's MessagePack reader, with no document in between. It stops the
// reader (which recurses once per nesting level) at the depth limit before the stack can suffer, and at the
// decoded size limit, counted as the values' footprint: a one-byte empty array costs a whole value.
class RoomValueSax {
public:
    bool null() { return Put(RoomValue{}); }
    bool boolean(bool v) { return Put(RoomValue{v}); }
    bool number_integer(json::number_integer_t v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return Fail("integer outside the 32-bit range");
        return Put(RoomValue{static_cast<std::int32_t>(v)});
    }
    // MessagePack's unsigned forms arrive here and its signed forms in number_integer, so both
    // need the range check. 2147483647 passes; 2147483648 is refused rather than wrapping to a
    // negative number in the cast.
    bool number_unsigned(json::number_unsigned_t v) {
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return Fail("integer outside the 32-bit range");
        return Put(RoomValue{static_cast<std::int32_t>(v)});
    }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(RoomValue{static_cast<float>(v)}); }
    // Charges only the characters; Put adds the size of the value holding them.
    bool string(json::string_t& v) { return Spend(v.size()) && Put(RoomValue{std::move(v)}); }
    bool binary(json::binary_t& b) {
        if (!b.has_subtype()) return Fail("raw binary data is not a room value");
        // Type and exact length must both match. The length test is also what keeps the GetFloat
        // offsets below within the data.
        if (b.subtype() == RoomExtType::Byte && b.size() == 1) return Put(RoomValue::Byte(b[0]));
        if (b.subtype() == RoomExtType::Vector3 && b.size() == 12)
            return Put(RoomValue{Vector3{GetFloat(b, 0), GetFloat(b, 4), GetFloat(b, 8)}});
        if (b.subtype() == RoomExtType::Quaternion && b.size() == 16)
            return Put(RoomValue{Quaternion{GetFloat(b, 0), GetFloat(b, 4), GetFloat(b, 8), GetFloat(b, 12)}});
        return Fail("unknown ext type " + std::to_string(b.subtype()) + " of " + std::to_string(b.size()) + " bytes");
    }
    // The element count announced by the frame is ignored: containers grow only as elements really
    // arrive, whatever number the header claims.
    bool start_object(std::size_t) { return Enter(true); }
    // The key waits in its map's stack entry until the value is complete. If that value is a
    // container, its own keys go into a new entry above and cannot overwrite this one.
    bool key(json::string_t& k) {
        if (!Spend(kRoomMapEntryBytes + k.size())) return false;
        m_Stack.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Leave(); }
    bool start_array(std::size_t) { return Enter(false); }
    bool end_array() { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return Fail(e.what()); }

    [[nodiscard]] const std::string& Error() const { return m_Error; }
    RoomValue TakeRoot() { return std::move(m_Root); }

private:
    struct Open {
        bool isMap = false;
        RoomArray array;
        RoomMap map;
        std::string key;
    };

    // Keeps the first reason, so a later report cannot hide the original one. The false it returns
    // travels back through the callback and stops the reader.
    bool Fail(std::string why) {
        if (m_Error.empty()) m_Error = std::move(why);
        return false;
    }
    // The total only grows during a parse: a value replaced by a repeated key stays charged.
    bool Spend(std::size_t bytes) {
        m_Spent += bytes;
        if (m_Spent <= kMaxRoomDecodedBytes) return true;
        return Fail("decoded size over the limit of " + std::to_string(kMaxRoomDecodedBytes) + " bytes");
    }
    bool Put(RoomValue v) {
        if (!Spend(sizeof(RoomValue))) return false;
        if (m_Stack.empty()) {
            m_Root = std::move(v);
        } else if (Open& top = m_Stack.back(); top.isMap) {
            top.map.insert_or_assign(std::move(top.key), std::move(v));  // a repeated key: the last one wins
        } else {
            top.array.push_back(std::move(v));
        }
        return true;
    }
    // The limit is 32 + 2 = 34 open containers: with 33 open one more is accepted, with 34 open it
    // is refused.
    bool Enter(bool isMap) {
        // The message's own array and its parameter map sit above the values.
        if (m_Stack.size() + 1 > static_cast<std::size_t>(kMaxRoomValueDepth) + 2)
            return Fail("nested deeper than " + std::to_string(kMaxRoomValueDepth) + " levels");
        m_Stack.emplace_back().isMap = isMap;
        return true;
    }
    bool Leave() {
        // The finished container must be off the stack before Put runs, since Put stores into
        // whatever is on top: the parent, or the root once the stack is empty.
        Open done = std::move(m_Stack.back());
        m_Stack.pop_back();
        // Put counts the container itself.
        return done.isMap ? Put(RoomValue{std::move(done.map)}) : Put(RoomValue{std::move(done.array)});
    }

    std::vector<Open> m_Stack;
    RoomValue m_Root;
    std::size_t m_Spent = 0;
    std::string m_Error;
};

}  // namespace

const RoomValue& RoomMessage::Param(const std::string& key) const { return FieldOf(parameters, key); }

std::string EncodeRoomMessage(const RoomMessage& message) {
    json params = json::object();
    for (const auto& [k, v] : message.parameters) params[k] = ToJson(v, 1);
    json doc = json::array({static_cast<int>(message.kind), static_cast<int>(message.code),
                            static_cast<int>(message.returnCode), message.debugMessage, std::move(params)});
    std::vector<std::uint8_t> bytes = json::to_msgpack(doc);
    // Measured on the finished frame, so the five-element wrapper counts too; exactly 1048576
    // bytes still pass.
    if (bytes.size() > kMaxRoomMessageBytes)
        throw RoomMessageError("room message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                               std::to_string(kMaxRoomMessageBytes));
    return std::string(bytes.begin(), bytes.end());
}

RoomMessage DecodeRoomMessage(std::string_view bytes) {
    if (bytes.size() > kMaxRoomMessageBytes)
        throw RoomMessageError("room message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                               std::to_string(kMaxRoomMessageBytes));
    RoomValueSax sax;
    bool ok = false;
    try {
        // The last argument makes the parse strict: bytes left after the message are an error.
        // Failure can come as false or as an exception, and both become RoomMessageError.
        ok = json::sax_parse(bytes.begin(), bytes.end(), &sax, json::input_format_t::msgpack, true);
    } catch (const std::exception& e) {
        throw RoomMessageError(std::string("malformed MessagePack: ") + e.what());
    }
    if (!ok) throw RoomMessageError("malformed MessagePack: " + (sax.Error().empty() ? "parse failed" : sax.Error()));

    RoomValue root = sax.TakeRoot();
    // Points into root, which must therefore outlive the reads below; the debug text and
    // parameters are moved out of it, not copied.
    RoomArray* doc = root.Get<RoomArray>();
    if (!doc || doc->size() != 5) throw RoomMessageError("a room message is an array of 5 elements");
    // Checks the range before the caller narrows the number. Without it a code of 256 would become
    // 0, and a kind of 3 would be an enum value with no name.
    auto small = [&](std::size_t i, std::int32_t lo, std::int32_t hi, const char* what) {
        const std::int32_t* v = (*doc)[i].Get<std::int32_t>();
        if (!v) throw RoomMessageError(std::string(what) + " is not an integer");
        if (*v < lo || *v > hi) throw RoomMessageError(std::string(what) + " out of range");
        return *v;
    };
    RoomMessage out;
    out.kind = static_cast<RoomMessageKind>(small(0, 0, 2, "kind"));
    out.code = static_cast<std::uint8_t>(small(1, 0, 255, "code"));
    out.returnCode = static_cast<std::int16_t>(small(2, -32768, 32767, "return code"));
    std::string* debug = (*doc)[3].Get<std::string>();
    if (!debug) throw RoomMessageError("debug message is not a string");
    out.debugMessage = std::move(*debug);
    RoomMap* params = (*doc)[4].Get<RoomMap>();
    if (!params) throw RoomMessageError("parameters are not a map");
    out.parameters = std::move(*params);
    return out;
}

// Writes the reason only on failure and only when given a pointer; after a success *error still
// holds its earlier text.
std::optional<RoomMessage> TryDecodeRoomMessage(std::string_view bytes, std::string* error) {
    try {
        return DecodeRoomMessage(bytes);
    } catch (const RoomMessageError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine::rooms
