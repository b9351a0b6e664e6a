/*
 * Parses by moving one index over white space, sign and digits in that order, giving up with an
 * empty result rather than an exception.
 */
#include "heroes/DecimalText.hpp"

#include <limits>

namespace zk::Zentrik {

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::optional<std::int32_t> TryParseInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches empty text, blanks alone and a lone sign, which would otherwise read as 0.
    if (i == text.size()) return std::nullopt;
    // Accumulated as a magnitude in 64 bits; stops as soon as it leaves the 32-bit range.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Trailing white space fails here too: "7 " gives nothing.
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "-2147483648" passes, "2147483648" does not.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string PadLeftZeros(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace zk::Zentrik
