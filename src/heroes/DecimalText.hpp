#pragma once
// The one decimal reading of the hero codes: optional leading white space, an optional sign and decimal
// digits, nothing else, within the 32-bit range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::Zentrik {

// The value, or nothing for a text that does not parse or is out of the 32-bit range.
std::optional<std::int32_t> TryParseInt32(std::string_view text);

// Left-pads with "0" to at least `width` characters ("7" gives "07"; a longer text stays as it is).
std::string PadLeftZeros(std::string text, std::size_t width);

}  // namespace zk::Zentrik
