#pragma once
// Reading the elements of a payload that has passed its shape check (PayloadFault): each getter takes the
// kind the shape guarantees, and gives the kind's empty value should the element hold another.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Math.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace zk::payload {

// An element past the end reads as the empty value too.
inline const engine::rooms::RoomValue& At(const engine::rooms::RoomArray& p, std::size_t i) {
    static const engine::rooms::RoomValue kNone{};
    return i < p.size() ? p[i] : kNone;
}
inline std::string StringAt(const engine::rooms::RoomArray& p, std::size_t i) { return At(p, i).StringOr(); }
inline std::int32_t IntAt(const engine::rooms::RoomArray& p, std::size_t i) { return At(p, i).IntOr(0); }
inline float FloatAt(const engine::rooms::RoomArray& p, std::size_t i) { return At(p, i).Or<float>(0.0f); }
inline bool BoolAt(const engine::rooms::RoomArray& p, std::size_t i) { return At(p, i).Or<bool>(false); }
// An element that may be an int or a float, read as a float.
inline float NumberAt(const engine::rooms::RoomArray& p, std::size_t i) {
    if (const std::int32_t* v = At(p, i).Get<std::int32_t>()) return static_cast<float>(*v);
    return FloatAt(p, i);
}

// Three float elements from `first` on.
inline engine::Vector3 Vector3At(const engine::rooms::RoomArray& p, std::size_t first) {
    return {FloatAt(p, first), FloatAt(p, first + 1), FloatAt(p, first + 2)};
}

}  // namespace zk::payload
