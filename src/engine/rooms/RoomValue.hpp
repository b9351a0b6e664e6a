#pragma once
// The payload values of the room service: what event data, properties and operation parameters hold.
// Each kind survives the wire exactly (a byte stays a byte, a float stays a float).
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.hpp"

namespace engine::rooms {

struct RoomValue;
using RoomArray = std::vector<RoomValue>;
using RoomMap = std::map<std::string, RoomValue>;

enum class RoomValueType { Empty, Bool, Byte, Int, Float, String, Array, Vector3, Quaternion, Map };

const char* RoomValueTypeName(RoomValueType type);

struct RoomValue {
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int32_t, float, std::string, RoomArray,
                                 Vector3, Quaternion, RoomMap>;

    RoomValue() = default;
    RoomValue(bool v) : value(v) {}
    RoomValue(std::uint8_t v) : value(v) {}
    RoomValue(std::int32_t v) : value(v) {}
    RoomValue(float v) : value(v) {}
    // Doubles are narrowed: the service has 32-bit floats only.
    RoomValue(double v) : value(static_cast<float>(v)) {}
    RoomValue(const char* v) : value(std::string(v)) {}
    RoomValue(std::string v) : value(std::move(v)) {}
    RoomValue(RoomArray v) : value(std::move(v)) {}
    RoomValue(RoomMap v) : value(std::move(v)) {}
    RoomValue(Vector3 v) : value(v) {}
    RoomValue(Quaternion v) : value(v) {}

    static RoomValue Byte(std::uint8_t v) { return RoomValue(v); }

    [[nodiscard]] RoomValueType Type() const { return static_cast<RoomValueType>(value.index()); }
    [[nodiscard]] bool IsEmpty() const { return Type() == RoomValueType::Empty; }

    // The held value, or nullptr when it holds another kind.
    template <typename T>
    [[nodiscard]] const T* Get() const {
        return std::get_if<T>(&value);
    }
    template <typename T>
    [[nodiscard]] T* Get() {
        return std::get_if<T>(&value);
    }
    // The held value, or the fallback when it holds another kind.
    template <typename T>
    [[nodiscard]] T Or(T fallback) const {
        const T* v = Get<T>();
        return v ? *v : fallback;
    }
    [[nodiscard]] std::string StringOr(std::string fallback = {}) const { return Or<std::string>(std::move(fallback)); }
    [[nodiscard]] std::int32_t IntOr(std::int32_t fallback = 0) const { return Or<std::int32_t>(fallback); }

    friend bool operator==(const RoomValue& a, const RoomValue& b) { return a.value == b.value; }

    Storage value;
};

// The value under key, or an empty value when the map has none.
const RoomValue& FieldOf(const RoomMap& map, const std::string& key);

// Applies property changes to a property map: an empty value removes its key (the rule of room and player
// properties on both ends of the wire).
void ApplyPropertyChanges(RoomMap& target, const RoomMap& changes);

// What a value holds in memory, roughly: the value itself, its string bytes, its elements, and per map entry
// the node and the key. The decoder and the room server's limits count in this unit.
inline constexpr std::size_t kRoomMapEntryBytes = 32 + sizeof(std::string);
std::size_t RoomValueFootprint(const RoomValue& value);
std::size_t RoomMapFootprint(const RoomMap& map);

// A short readable form for log lines and test messages.
std::string ToDebugString(const RoomValue& value);
// For GoogleTest's messages.
void PrintTo(const RoomValue& value, std::ostream* out);

}  // namespace engine::rooms
