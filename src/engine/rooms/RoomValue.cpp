/*
 * Turns room values into debug text, estimates their memory use and merges property maps. Text and
 * size are both found by recursion, since arrays and maps hold further values: Write calls itself
 * for each element, while RoomValueFootprint and RoomMapFootprint call each other. The functions
 * keep no state between calls, apart from one constant empty value that FieldOf hands out for
 * missing keys.
 */
#include "engine/rooms/RoomValue.hpp"

#include <sstream>

namespace engine::rooms {

const char* RoomValueTypeName(RoomValueType type) {
    switch (type) {
        case RoomValueType::Empty: return "empty";
        case RoomValueType::Bool: return "bool";
        case RoomValueType::Byte: return "byte";
        case RoomValueType::Int: return "int";
        case RoomValueType::Float: return "float";
        case RoomValueType::String: return "string";
        case RoomValueType::Array: return "array";
        case RoomValueType::Vector3: return "vector3";
        case RoomValueType::Quaternion: return "quaternion";
        case RoomValueType::Map: return "map";
    }
    return "unknown";
}

namespace {

void Write(std::ostringstream& out, const RoomValue& v) {
    struct Visitor {
        std::ostringstream& out;
        void operator()(std::monostate) const { out << "null"; }
        void operator()(bool b) const { out << (b ? "true" : "false"); }
        // The cast makes the stream print a number; an unsigned char would come out as a
        // character, so 65 would read "A" instead of 65.
        void operator()(std::uint8_t b) const { out << "byte(" << static_cast<int>(b) << ")"; }
        void operator()(std::int32_t i) const { out << i; }
        void operator()(float f) const { out << f << "f"; }
        void operator()(const std::string& s) const { out << '"' << s << '"'; }
        void operator()(const RoomArray& a) const {
            out << '[';
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i) out << ", ";
                Write(out, a[i]);
            }
            out << ']';
        }
        void operator()(const Vector3& p) const { out << "(" << p.x << ", " << p.y << ", " << p.z << ")"; }
        void operator()(const Quaternion& q) const {
            out << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
        }
        // Entries come out in key order because the map is sorted, so equal maps give equal text,
        // for example {"a": 1, "b": byte(2)}.
        void operator()(const RoomMap& m) const {
            out << '{';
            bool first = true;
            for (const auto& [k, e] : m) {
                if (!first) out << ", ";
                first = false;
                out << '"' << k << "\": ";
                Write(out, e);
            }
            out << '}';
        }
    };
    std::visit(Visitor{out}, v.value);
}

}  // namespace

std::string ToDebugString(const RoomValue& value) {
    std::ostringstream out;
    Write(out, value);
    return out.str();
}

void PrintTo(const RoomValue& value, std::ostream* out) { *out << ToDebugString(value); }

const RoomValue& FieldOf(const RoomMap& map, const std::string& key) {
    // Static, so the returned reference stays valid after the call. A key stored with an empty
    // value looks the same to the caller as a missing key.
    static const RoomValue kEmpty;
    auto it = map.find(key);
    return it == map.end() ? kEmpty : it->second;
}

std::size_t RoomMapFootprint(const RoomMap& map) {
    std::size_t bytes = 0;
    for (const auto& [k, v] : map) bytes += kRoomMapEntryBytes + k.size() + RoomValueFootprint(v);
    return bytes;
}

// The kinds exclude each other, so at most one branch adds to the base size: "abc" counts
// sizeof(RoomValue) + 3, an empty array just sizeof(RoomValue).
std::size_t RoomValueFootprint(const RoomValue& value) {
    std::size_t bytes = sizeof(RoomValue);
    if (const auto* s = value.Get<std::string>()) bytes += s->size();
    if (const auto* a = value.Get<RoomArray>())
        for (const RoomValue& e : *a) bytes += RoomValueFootprint(e);
    if (const auto* m = value.Get<RoomMap>()) bytes += RoomMapFootprint(*m);
    return bytes;
}

// With target {a: 1, b: 2} and changes {a: empty, c: 3} the result is {b: 2, c: 3}. A nested map
// replaces the old one whole and is not merged. The two arguments must be different maps, because
// erasing from the map being walked would invalidate the loop's iterator.
void ApplyPropertyChanges(RoomMap& target, const RoomMap& changes) {
    for (const auto& [k, v] : changes) {
        if (v.IsEmpty())
            target.erase(k);
        else
            target[k] = v;
    }
}

}  // namespace engine::rooms
