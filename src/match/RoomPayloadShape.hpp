#pragma once
// The shape of a room event payload: the kind of every element a receiver reads, and how long the list may
// be. One check (PayloadFault) serves every sender and receiver, on the clients and in the room server's
// logic. Header-only over the room values of the engine.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "engine/rooms/RoomValue.hpp"

namespace zk {

// What one element of a payload may hold. Room payloads get no numeric conversion: an int is never read as
// a float or the other way round, except where IntOrFloat says so.
enum class PayloadElement : std::uint8_t {
    String,
    Int,
    Float,
    Bool,
    Empty,          // must hold nothing
    Any,            // not read: any value, nothing included
    IntOrFloat,     // read as a float; senders write it as either kind, so both are taken
    StringOrEmpty,  // a string, or nothing (read as "")
};

constexpr const char* PayloadElementName(PayloadElement element) {
    switch (element) {
        case PayloadElement::String:
            return "a string";
        case PayloadElement::Int:
            return "an int";
        case PayloadElement::Float:
            return "a float";
        case PayloadElement::Bool:
            return "a bool";
        case PayloadElement::Empty:
            return "nothing";
        case PayloadElement::Any:
            return "any value";
        case PayloadElement::IntOrFloat:
            return "an int or a float";
        case PayloadElement::StringOrEmpty:
            return "a string or nothing";
    }
    return "?";
}

inline constexpr std::size_t kNoLengthLimit = std::numeric_limits<std::size_t>::max();

struct PayloadShape {
    std::uint8_t code = 0;
    const char* name = "";
    // Element i of the payload, when present, must be of kind elements[i].
    std::span<const PayloadElement> elements;
    // Elements beyond the shape are not read; kNoLengthLimit lets any number of them through.
    std::size_t maxLength = kNoLengthLimit;
    // How many of the last elements may be absent; the others must all be there.
    std::size_t optionalTail = 0;

    [[nodiscard]] constexpr std::size_t MinLength() const { return elements.size() - optionalTail; }
};

constexpr bool Accepts(PayloadElement element, engine::rooms::RoomValueType type) {
    using engine::rooms::RoomValueType;
    switch (element) {
        case PayloadElement::String:
            return type == RoomValueType::String;
        case PayloadElement::Int:
            return type == RoomValueType::Int;
        case PayloadElement::Float:
            return type == RoomValueType::Float;
        case PayloadElement::Bool:
            return type == RoomValueType::Bool;
        case PayloadElement::Empty:
            return type == RoomValueType::Empty;
        case PayloadElement::Any:
            return true;
        case PayloadElement::IntOrFloat:
            return type == RoomValueType::Int || type == RoomValueType::Float;
        case PayloadElement::StringOrEmpty:
            return type == RoomValueType::String || type == RoomValueType::Empty;
    }
    return false;
}

// Nothing when the payload fits the shape; otherwise what is wrong with it, for a log line.
inline std::optional<std::string> PayloadFault(const PayloadShape& shape, const engine::rooms::RoomArray& payload) {
    if (payload.size() < shape.MinLength())
        return "has " + std::to_string(payload.size()) + " elements, needs " + std::to_string(shape.MinLength());
    if (payload.size() > shape.maxLength)
        return "has " + std::to_string(payload.size()) + " elements, takes at most " + std::to_string(shape.maxLength);
    const std::size_t present = payload.size() < shape.elements.size() ? payload.size() : shape.elements.size();
    for (std::size_t i = 0; i < present; ++i) {
        if (!Accepts(shape.elements[i], payload[i].Type()))
            return "element " + std::to_string(i) + " holds " + engine::rooms::RoomValueTypeName(payload[i].Type()) +
                   ", expected " + PayloadElementName(shape.elements[i]);
    }
    return std::nullopt;
}

}  // namespace zk
