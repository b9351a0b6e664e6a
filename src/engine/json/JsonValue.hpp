#pragma once
// Typed reads of a JSON value whose shape is known only at run time (WebSocket frames such as
// {"route": "...", "response": {...}}). A JsonValue views a nlohmann::json owned elsewhere and knows its
// path, so a failed read names it: "response.heroes[2].level: expected number, got string".
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"

namespace engine::json {

class JsonValue {
public:
    // Views `value`, which must outlive the view and every value taken from it; `path` is its place in
    // the document, for messages (empty for the root).
    explicit JsonValue(const nlohmann::json& value, std::string path = {});
    JsonValue(const nlohmann::json&& value, std::string path = {}) = delete;

    [[nodiscard]] const nlohmann::json& Raw() const { return *m_Value; }
    [[nodiscard]] const std::string& Path() const { return m_Path; }
    // "null", "object", "array", "string", "number" or "boolean".
    [[nodiscard]] const char* TypeName() const;
    [[nodiscard]] bool IsNull() const { return m_Value->is_null(); }
    [[nodiscard]] bool IsObject() const { return m_Value->is_object(); }
    [[nodiscard]] bool IsArray() const { return m_Value->is_array(); }
    [[nodiscard]] bool IsString() const { return m_Value->is_string(); }
    [[nodiscard]] bool IsNumber() const { return m_Value->is_number(); }
    [[nodiscard]] bool IsBool() const { return m_Value->is_boolean(); }

    // Whether this is an object with a member `key` that is not null. Never throws.
    [[nodiscard]] bool Has(std::string_view key) const;

    // A required member: throws JsonReadError when this is not an object, the member is absent or null,
    // or it has another type. Numbers follow the record rules (a float into an int must be integral).
    [[nodiscard]] std::string GetString(std::string_view key) const;
    [[nodiscard]] int GetInt(std::string_view key) const;
    [[nodiscard]] std::int64_t GetInt64(std::string_view key) const;
    [[nodiscard]] double GetDouble(std::string_view key) const;
    [[nodiscard]] bool GetBool(std::string_view key) const;
    [[nodiscard]] JsonValue GetObject(std::string_view key) const;
    [[nodiscard]] JsonValue GetArray(std::string_view key) const;
    // A required member of any type but null.
    [[nodiscard]] JsonValue Get(std::string_view key) const;

    // An optional member: empty when absent or null; throws when this is not an object or the member
    // has another type.
    [[nodiscard]] std::optional<std::string> FindString(std::string_view key) const;
    [[nodiscard]] std::optional<int> FindInt(std::string_view key) const;
    [[nodiscard]] std::optional<std::int64_t> FindInt64(std::string_view key) const;
    [[nodiscard]] std::optional<double> FindDouble(std::string_view key) const;
    [[nodiscard]] std::optional<bool> FindBool(std::string_view key) const;
    [[nodiscard]] std::optional<JsonValue> FindObject(std::string_view key) const;
    [[nodiscard]] std::optional<JsonValue> FindArray(std::string_view key) const;
    [[nodiscard]] std::optional<JsonValue> Find(std::string_view key) const;

    // This value itself, with the same type rules.
    [[nodiscard]] std::string AsString() const;
    [[nodiscard]] int AsInt() const;
    [[nodiscard]] std::int64_t AsInt64() const;
    [[nodiscard]] double AsDouble() const;
    [[nodiscard]] bool AsBool() const;

    // Arrays: the element count, one element (throws past the end), all elements.
    [[nodiscard]] std::size_t Size() const;
    [[nodiscard]] JsonValue At(std::size_t index) const;
    [[nodiscard]] std::vector<JsonValue> Elements() const;
    // Objects: the member names, in the document's (sorted) order.
    [[nodiscard]] std::vector<std::string> Keys() const;

    // This value read as a record (or a list or map of them) by the record rules; a null value fails.
    template <typename T>
    [[nodiscard]] T Read() const {
        return detail::ReadRoot<T>(*m_Value, m_Path);
    }
    // A required member read as a record.
    template <typename T>
    [[nodiscard]] T GetRecord(std::string_view key) const {
        return detail::ReadRoot<T>(Required(key, detail::ExpectedName<T>()), ChildPath(key));
    }
    // An optional member read as a record: empty when absent or null.
    template <typename T>
    [[nodiscard]] std::optional<T> FindRecord(std::string_view key) const {
        const nlohmann::json* member = Lookup(key);
        if (member == nullptr || member->is_null()) return std::nullopt;
        return detail::ReadRoot<T>(*member, ChildPath(key));
    }

private:
    // The member, or nullptr when absent; throws when this is not an object.
    [[nodiscard]] const nlohmann::json* Lookup(std::string_view key) const;
    // The member; throws when absent or null ("expected <expected>, got null").
    [[nodiscard]] const nlohmann::json& Required(std::string_view key, const char* expected) const;
    [[nodiscard]] std::string ChildPath(std::string_view key) const;

    const nlohmann::json* m_Value;
    std::string m_Path;
};

}  // namespace engine::json
