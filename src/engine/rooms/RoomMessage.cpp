#include "engine/rooms/RoomMessage.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine::rooms {

namespace {

using json = nlohmann::json;

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

float GetFloat(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return std::bit_cast<float>(bits);
}

json ToJson(const RoomValue& v, int depth) {
    if (depth > kMaxRoomValueDepth) throw RoomMessageError("room value nested deeper than the limit");
    struct Visitor {
        int depth;
        json operator()(std::monostate) const { return nullptr; }
        json operator()(bool b) const { return b; }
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

RoomValue FromJson(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return {};
        case json::value_t::boolean: return j.get<bool>();
        case json::value_t::number_integer: {
            auto i = j.get<std::int64_t>();
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                throw RoomMessageError("integer outside the 32-bit range");
            return static_cast<std::int32_t>(i);
        }
        case json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw RoomMessageError("integer outside the 32-bit range");
            return static_cast<std::int32_t>(u);
        }
        case json::value_t::number_float: return static_cast<float>(j.get<double>());
        case json::value_t::string: return j.get<std::string>();
        case json::value_t::array: {
            RoomArray out;
            out.reserve(j.size());
            for (const json& e : j) out.push_back(FromJson(e));
            return out;
        }
        case json::value_t::object: {
            RoomMap out;
            for (auto it = j.begin(); it != j.end(); ++it) out.emplace(it.key(), FromJson(it.value()));
            return out;
        }
        case json::value_t::binary: {
            const json::binary_t& b = j.get_binary();
            if (!b.has_subtype()) throw RoomMessageError("raw binary data is not a room value");
            if (b.subtype() == RoomExtType::Byte && b.size() == 1) return RoomValue::Byte(b[0]);
            if (b.subtype() == RoomExtType::Vector3 && b.size() == 12)
                return Vector3{GetFloat(b, 0), GetFloat(b, 4), GetFloat(b, 8)};
            if (b.subtype() == RoomExtType::Quaternion && b.size() == 16)
                return Quaternion{GetFloat(b, 0), GetFloat(b, 4), GetFloat(b, 8), GetFloat(b, 12)};
            throw RoomMessageError("unknown ext type " + std::to_string(b.subtype()) + " of " +
                                   std::to_string(b.size()) + " bytes");
        }
        case json::value_t::discarded: break;
    }
    throw RoomMessageError("unsupported MessagePack value");
}

// nlohmann's MessagePack reader recurses once per nesting level; this SAX stops it at the depth limit before
// the stack can suffer, and otherwise builds the document as the library's own DOM parser does.
class DepthLimitedSax {
public:
    explicit DepthLimitedSax(json& result) : m_Dom(result, false) {}

    bool null() { return m_Dom.null(); }
    bool boolean(bool v) { return m_Dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return m_Dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return m_Dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return m_Dom.number_float(v, s); }
    bool string(json::string_t& v) { return m_Dom.string(v); }
    bool binary(json::binary_t& v) { return m_Dom.binary(v); }
    bool start_object(std::size_t n) { return Enter() && m_Dom.start_object(n); }
    bool key(json::string_t& v) { return m_Dom.key(v); }
    bool end_object() {
        --m_Depth;
        return m_Dom.end_object();
    }
    bool start_array(std::size_t n) { return Enter() && m_Dom.start_array(n); }
    bool end_array() {
        --m_Depth;
        return m_Dom.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        if (m_Error.empty()) m_Error = e.what();
        return false;
    }

    [[nodiscard]] const std::string& Error() const { return m_Error; }

private:
    bool Enter() {
        // The message's own array and its parameter map sit above the values.
        if (++m_Depth > kMaxRoomValueDepth + 2) {
            m_Error = "nested deeper than " + std::to_string(kMaxRoomValueDepth) + " levels";
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_Dom;
    int m_Depth = 0;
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
    if (bytes.size() > kMaxRoomMessageBytes)
        throw RoomMessageError("room message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                               std::to_string(kMaxRoomMessageBytes));
    return std::string(bytes.begin(), bytes.end());
}

RoomMessage DecodeRoomMessage(std::string_view bytes) {
    if (bytes.size() > kMaxRoomMessageBytes)
        throw RoomMessageError("room message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                               std::to_string(kMaxRoomMessageBytes));
    json doc;
    DepthLimitedSax sax(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(bytes.begin(), bytes.end(), &sax, json::input_format_t::msgpack, true);
    } catch (const std::exception& e) {
        throw RoomMessageError(std::string("malformed MessagePack: ") + e.what());
    }
    if (!ok) throw RoomMessageError("malformed MessagePack: " + (sax.Error().empty() ? "parse failed" : sax.Error()));

    if (!doc.is_array() || doc.size() != 5) throw RoomMessageError("a room message is an array of 5 elements");
    auto small = [&](std::size_t i, std::int64_t lo, std::int64_t hi, const char* what) {
        const json& e = doc[i];
        if (!e.is_number_integer()) throw RoomMessageError(std::string(what) + " is not an integer");
        std::int64_t v = e.is_number_unsigned() && e.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                             ? hi + 1
                             : e.get<std::int64_t>();
        if (v < lo || v > hi) throw RoomMessageError(std::string(what) + " out of range");
        return v;
    };
    RoomMessage out;
    out.kind = static_cast<RoomMessageKind>(small(0, 0, 2, "kind"));
    out.code = static_cast<std::uint8_t>(small(1, 0, 255, "code"));
    out.returnCode = static_cast<std::int16_t>(small(2, -32768, 32767, "return code"));
    if (!doc[3].is_string()) throw RoomMessageError("debug message is not a string");
    out.debugMessage = doc[3].get<std::string>();
    if (!doc[4].is_object()) throw RoomMessageError("parameters are not a map");
    for (auto it = doc[4].begin(); it != doc[4].end(); ++it) out.parameters.emplace(it.key(), FromJson(it.value()));
    return out;
}

std::optional<RoomMessage> TryDecodeRoomMessage(std::string_view bytes, std::string* error) {
    try {
        return DecodeRoomMessage(bytes);
    } catch (const RoomMessageError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine::rooms
