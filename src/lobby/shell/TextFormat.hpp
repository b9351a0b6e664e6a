#pragma once
// Numbers as text for labels and logs, the same in every locale: '.' as the decimal point, no grouping.
#include <charconv>
#include <string>

namespace zk::TextFormat {

// value with `decimals` digits after the point ("1.5", "0.00"); "inf"/"nan" as the standard spells them.
inline std::string Fixed(double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return std::to_string(value);
    return std::string(buffer, result.ptr);
}

// The shortest text that reads back as the same value.
inline std::string Shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return std::to_string(value);
    return std::string(buffer, result.ptr);
}

// An int with at least two digits ("05").
inline std::string TwoDigits(long long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace zk::TextFormat
