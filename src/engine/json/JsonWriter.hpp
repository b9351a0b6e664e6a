#pragma once
// Compact JSON objects and arrays built from values in the order they are added (keys are not
// sorted): the ground a request body builder stands on. Strings are escaped as JSON requires
// (quote, backslash, control characters) and non-ASCII UTF-8 is kept as it is.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::json {

namespace detail {
// Integers other than bool and the character types (a char is text, not a number).
template <typename T>
concept WriterInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// The double whose shortest text reads back as `value` (0.1f gives 0.1, not 0.10000000149011612).
double ShortestDouble(float value);
}  // namespace detail

class JsonArrayWriter;

class JsonWriter {
public:
    // Each Add sets `key`; adding a key again replaces its value in its first place.
    JsonWriter& Add(std::string_view key, std::string_view value);
    JsonWriter& Add(std::string_view key, const char* value);  // nullptr writes null
    JsonWriter& Add(std::string_view key, std::nullptr_t);
    template <detail::WriterInteger T>
    JsonWriter& Add(std::string_view key, T value) {
        return Set(key, std::is_signed_v<T> ? nlohmann::ordered_json(static_cast<std::int64_t>(value))
                                            : nlohmann::ordered_json(static_cast<std::uint64_t>(value)));
    }
    // Doubles keep their full precision; a NaN or infinity is written as null (JSON has no such number).
    template <std::floating_point T>
    JsonWriter& Add(std::string_view key, T value) {
        if constexpr (std::is_same_v<T, float>) {
            return Set(key, nlohmann::ordered_json(detail::ShortestDouble(value)));
        } else {
            return Set(key, nlohmann::ordered_json(static_cast<double>(value)));
        }
    }
    // Only a real bool: a pointer or number never turns into true/false here.
    template <std::same_as<bool> T>
    JsonWriter& Add(std::string_view key, T value) {
        return Set(key, nlohmann::ordered_json(value));
    }
    JsonWriter& Add(std::string_view key, const JsonWriter& object);
    JsonWriter& Add(std::string_view key, const JsonArrayWriter& array);
    JsonWriter& AddNull(std::string_view key);
    // Any JSON value made elsewhere (a WriteRecord result, for example).
    JsonWriter& AddJson(std::string_view key, const nlohmann::json& value);
    JsonWriter& AddJson(std::string_view key, const nlohmann::ordered_json& value);

    [[nodiscard]] bool Has(std::string_view key) const;
    [[nodiscard]] bool Empty() const { return m_Object.empty(); }
    [[nodiscard]] std::size_t Size() const { return m_Object.size(); }
    // One line, no spaces: {"b":1,"a":"x"}. Bytes that are not valid UTF-8 become U+FFFD.
    [[nodiscard]] std::string ToString() const;
    [[nodiscard]] const nlohmann::ordered_json& Json() const { return m_Object; }

private:
    JsonWriter& Set(std::string_view key, nlohmann::ordered_json value);

    nlohmann::ordered_json m_Object = nlohmann::ordered_json::object();
};

class JsonArrayWriter {
public:
    JsonArrayWriter& Add(std::string_view value);
    JsonArrayWriter& Add(const char* value);  // nullptr writes null
    JsonArrayWriter& Add(std::nullptr_t);
    template <detail::WriterInteger T>
    JsonArrayWriter& Add(T value) {
        return Push(std::is_signed_v<T> ? nlohmann::ordered_json(static_cast<std::int64_t>(value))
                                        : nlohmann::ordered_json(static_cast<std::uint64_t>(value)));
    }
    template <std::floating_point T>
    JsonArrayWriter& Add(T value) {
        if constexpr (std::is_same_v<T, float>) {
            return Push(nlohmann::ordered_json(detail::ShortestDouble(value)));
        } else {
            return Push(nlohmann::ordered_json(static_cast<double>(value)));
        }
    }
    template <std::same_as<bool> T>
    JsonArrayWriter& Add(T value) {
        return Push(nlohmann::ordered_json(value));
    }
    JsonArrayWriter& Add(const JsonWriter& object);
    JsonArrayWriter& Add(const JsonArrayWriter& array);
    JsonArrayWriter& AddNull();
    JsonArrayWriter& AddJson(const nlohmann::json& value);

    // Every element of a list of strings, numbers or bools.
    template <typename T>
    JsonArrayWriter& AddAll(const std::vector<T>& values) {
        for (const auto& value : values) {
            if constexpr (std::is_same_v<T, bool>) {
                Add(static_cast<bool>(value));  // std::vector<bool> hands out proxies
            } else {
                Add(value);
            }
        }
        return *this;
    }

    [[nodiscard]] bool Empty() const { return m_Array.empty(); }
    [[nodiscard]] std::size_t Size() const { return m_Array.size(); }
    [[nodiscard]] std::string ToString() const;
    [[nodiscard]] const nlohmann::ordered_json& Json() const { return m_Array; }

private:
    JsonArrayWriter& Push(nlohmann::ordered_json value);

    nlohmann::ordered_json m_Array = nlohmann::ordered_json::array();
};

}  // namespace engine::json
