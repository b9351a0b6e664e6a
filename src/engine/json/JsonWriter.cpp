/*
 * Builds JSON objects and arrays that keep insertion order, and prints them as compact text. The
 * Add overloads turn their argument into an ordered_json and funnel it into Set for objects or
 * Push for arrays; both return the writer so calls can be chained. Sorted json values are first
 * rebuilt by ToOrdered. A nested writer is stored as a copy, so changing it afterwards does not
 * affect the parent.
 */
#include "engine/json/JsonWriter.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace engine::json {

namespace detail {

// Finds the double that prints with as few digits as the float needs. Widening 0.1f directly gives
// about 0.10000000149, but its shortest text is "0.1", which parses to the double 0.1 and narrows
// back to 0.1f. Infinities and NaN are just widened.
double ShortestDouble(float value) {
    double shortest = static_cast<double>(value);
    if (std::isfinite(value)) {
        std::array<char, 64> text{};
        // The float overload matters: it yields the fewest digits that identify the float. It
        // writes no terminator, so the parse below is bounded by `end`.
        auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
        double parsed = 0.0;
        // Kept only when it reads back as the same float, so a write and a read change nothing.
        if (error == std::errc() && std::from_chars(text.data(), end, parsed).ec == std::errc() &&
            static_cast<float>(parsed) == value) {
            shortest = parsed;
        }
    }
    return shortest;
}

}  // namespace detail

namespace {

std::string Dump(const nlohmann::ordered_json& value) {
    // An indent of -1 puts everything on one line, and non-ASCII text is written unescaped. With
    // `replace`, invalid UTF-8 becomes U+FFFD, where the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ordered_json and json differ only in their object type; a dump and parse would lose nothing but time.
nlohmann::ordered_json ToOrdered(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            // Members arrive in the source's sorted order, so that is the order they keep here.
            // Nested values recurse, one call level per level of nesting.
            for (auto it = value.begin(); it != value.end(); ++it) object[it.key()] = ToOrdered(it.value());
            return object;
        }
        case nlohmann::json::value_t::array: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& element : value) array.push_back(ToOrdered(element));
            return array;
        }
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>();
        // Kept apart from the signed case so that values above the int64 maximum, such as
        // 18446744073709551615, survive.
        case nlohmann::json::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case nlohmann::json::value_t::number_float:
            return value.get<double>();
        case nlohmann::json::value_t::binary:
            return nlohmann::ordered_json::binary(value.get_binary());
        // Both leave the switch and become a JSON null.
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            break;
    }
    return nullptr;
}

}  // namespace

JsonWriter& JsonWriter::Set(std::string_view key, nlohmann::ordered_json value) {
    // Setting a key again replaces its value but keeps its first position: a=1, b=2, a=3 prints
    // {"a":3,"b":2}.
    m_Object[std::string(key)] = std::move(value);
    return *this;
}

JsonWriter& JsonWriter::Add(std::string_view key, std::string_view value) {
    return Set(key, nlohmann::ordered_json(std::string(value)));
}

JsonWriter& JsonWriter::Add(std::string_view key, const char* value) {
    // Must come before the std::string is built, which is undefined for a null pointer.
    if (value == nullptr) return AddNull(key);
    return Set(key, nlohmann::ordered_json(std::string(value)));
}

JsonWriter& JsonWriter::Add(std::string_view key, std::nullptr_t) { return AddNull(key); }

JsonWriter& JsonWriter::Add(std::string_view key, const JsonWriter& object) { return Set(key, object.m_Object); }

JsonWriter& JsonWriter::Add(std::string_view key, const JsonArrayWriter& array) { return Set(key, array.Json()); }

JsonWriter& JsonWriter::AddNull(std::string_view key) { return Set(key, nlohmann::ordered_json(nullptr)); }

JsonWriter& JsonWriter::AddJson(std::string_view key, const nlohmann::json& value) {
    return Set(key, ToOrdered(value));
}

// Already ordered, so it is stored with its own member order and no conversion.
JsonWriter& JsonWriter::AddJson(std::string_view key, const nlohmann::ordered_json& value) { return Set(key, value); }

// True for a member set to null as well, unlike JsonValue::Has.
bool JsonWriter::Has(std::string_view key) const { return m_Object.contains(key); }

std::string JsonWriter::ToString() const { return Dump(m_Object); }

JsonArrayWriter& JsonArrayWriter::Push(nlohmann::ordered_json value) {
    m_Array.push_back(std::move(value));
    return *this;
}

JsonArrayWriter& JsonArrayWriter::Add(std::string_view value) {
    return Push(nlohmann::ordered_json(std::string(value)));
}

JsonArrayWriter& JsonArrayWriter::Add(const char* value) {
    // A null pointer still adds an element, so the positions of later ones do not shift.
    if (value == nullptr) return AddNull();
    return Push(nlohmann::ordered_json(std::string(value)));
}

JsonArrayWriter& JsonArrayWriter::Add(std::nullptr_t) { return AddNull(); }

JsonArrayWriter& JsonArrayWriter::Add(const JsonWriter& object) { return Push(object.Json()); }

// The array goes in as one nested element and is not merged: adding [2,3] to [1] gives [1,[2,3]].
// Push takes its argument by value, so the copy is complete before this array grows, even when a
// writer is added to itself.
JsonArrayWriter& JsonArrayWriter::Add(const JsonArrayWriter& array) { return Push(array.m_Array); }

JsonArrayWriter& JsonArrayWriter::AddNull() { return Push(nlohmann::ordered_json(nullptr)); }

JsonArrayWriter& JsonArrayWriter::AddJson(const nlohmann::json& value) { return Push(ToOrdered(value)); }

std::string JsonArrayWriter::ToString() const { return Dump(m_Array); }

}  // namespace engine::json
