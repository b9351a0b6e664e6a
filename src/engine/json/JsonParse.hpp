#pragma once
// Text to nlohmann::json with the layer's error: every failure is a JsonReadError carrying the byte offset.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::json {

// Deeper documents are refused: nlohmann-json copies, compares and dumps recursively, so an
// unbounded depth from the network could overflow the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses one JSON value (RFC 8259, no comments, nothing but white space after it). Throws JsonReadError
// for empty, truncated or malformed text, invalid UTF-8, a number too large for a double, or nesting
// deeper than kMaxJsonDepth.
nlohmann::json ParseJson(std::string_view text);

}  // namespace engine::json
