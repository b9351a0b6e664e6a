/*
 * Reads typed values out of a parsed JSON document through views that point into it, and reports a
 * mismatch with the path of the value at fault. Reads by key, other than Has, go through Lookup,
 * which insists on an object. The Get forms add Required, which also rejects absent and null
 * members, while the Find forms turn those two cases into an empty optional. Scalars then pass to
 * converters shared with the As forms; objects, arrays and elements come back as new views with a
 * longer path.
 */
#include "engine/json/JsonValue.hpp"

#include <limits>
#include <utility>

namespace engine::json {

namespace {

using Json = nlohmann::json;
using detail::PathNode;

PathNode RootNode(const std::string& path) { return PathNode{nullptr, PathNode::Kind::Root, path, 0}; }
// The node stores the address of its parent, so the parent must be a named local that lives as
// long as the node is used. That is why callers build `root` on its own line first.
PathNode MemberNode(const PathNode& parent, std::string_view key) {
    return PathNode{&parent, PathNode::Kind::Member, key, 0};
}

// Value readers shared by the Get, Find and As forms; `at` names the value in messages.
std::string ToString(const Json& value, const PathNode& at) {
    if (!value.is_string()) detail::FailType(at, "string", value);
    return value.get_ref<const std::string&>();
}

std::int64_t ToInt64(const Json& value, const PathNode& at, std::int64_t min, std::int64_t max) {
    std::int64_t out = 0;
    detail::ReadSigned(value, at, MemberMode::Strict, min, max, out);
    return out;
}

// The cast relies on the reader keeping the result within the bounds passed here, which are those
// of int itself.
int ToInt(const Json& value, const PathNode& at) {
    return static_cast<int>(ToInt64(value, at, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The two-argument overload is the one the macro below calls; it allows the full 64-bit range.
std::int64_t ToInt64(const Json& value, const PathNode& at) {
    return ToInt64(value, at, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

double ToDouble(const Json& value, const PathNode& at) {
    double out = 0.0;
    detail::ReadFloating(value, at, MemberMode::Strict, false, out);
    return out;
}

bool ToBool(const Json& value, const PathNode& at) {
    bool out = false;
    detail::ReadBoolean(value, at, MemberMode::Strict, out);
    return out;
}

}  // namespace

// Only the address of the value is kept, so changing or destroying the document can leave the view
// dangling.
JsonValue::JsonValue(const Json& value, std::string path) : m_Value(&value), m_Path(std::move(path)) {}

const char* JsonValue::TypeName() const { return detail::TypeName(*m_Value); }

// A null member counts as absent, as in the Find forms: for {"a": null}, Has("a") is false and
// FindInt("a") is empty.
bool JsonValue::Has(std::string_view key) const {
    if (!m_Value->is_object()) return false;
    auto found = m_Value->find(key);
    return found != m_Value->end() && !found->is_null();
}

// The pointer leads into the document. A member that is present but null gives a non-null pointer,
// so callers test for both.
const Json* JsonValue::Lookup(std::string_view key) const {
    if (!m_Value->is_object()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(root, "object", *m_Value);
    }
    auto found = m_Value->find(key);
    return found == m_Value->end() ? nullptr : &*found;
}

const Json& JsonValue::Required(std::string_view key, const char* expected) const {
    const Json* member = Lookup(key);
    PathNode root = RootNode(m_Path);
    PathNode here = MemberNode(root, key);
    // Absence must be ruled out first, since the null test on the next line dereferences the
    // member.
    if (member == nullptr) detail::Fail(here, "missing");
    if (member->is_null()) detail::FailType(here, expected, *member);
    return *member;
}

std::string JsonValue::ChildPath(std::string_view key) const {
    PathNode root = RootNode(m_Path);
    return detail::FormatPath(MemberNode(root, key));
}

// Generates the Get, Find and As forms of one scalar type around one converter, so they share its
// type rules. `expected` is used just for a null member in Get; other mismatches are reported by
// the converter. For {"level": null}, GetInt("level") throws while FindInt("level") returns
// nullopt. The As form skips Required, so a null value reaches the converter directly.
#define ZK_JSON_VALUE_GET(Name, Type, expected, Convert)                    \
    Type JsonValue::Get##Name(std::string_view key) const {                 \
        const Json& member = Required(key, expected);                       \
        PathNode root = RootNode(m_Path);                                   \
        return Convert(member, MemberNode(root, key));                      \
    }                                                                       \
    std::optional<Type> JsonValue::Find##Name(std::string_view key) const { \
        const Json* member = Lookup(key);                                   \
        if (member == nullptr || member->is_null()) return std::nullopt;    \
        PathNode root = RootNode(m_Path);                                   \
        return Convert(*member, MemberNode(root, key));                     \
    }                                                                       \
    Type JsonValue::As##Name() const { return Convert(*m_Value, RootNode(m_Path)); }

ZK_JSON_VALUE_GET(String, std::string, "string", ToString)
ZK_JSON_VALUE_GET(Int, int, "number", ToInt)
ZK_JSON_VALUE_GET(Int64, std::int64_t, "number", ToInt64)
ZK_JSON_VALUE_GET(Double, double, "number", ToDouble)
ZK_JSON_VALUE_GET(Bool, bool, "boolean", ToBool)

#undef ZK_JSON_VALUE_GET

JsonValue JsonValue::GetObject(std::string_view key) const {
    // Required checks for absence and null but not for the type, so the object test has to follow.
    const Json& member = Required(key, "object");
    if (!member.is_object()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(MemberNode(root, key), "object", member);
    }
    // The new view shares the document and extends the path: "response" and key "heroes" give
    // "response.heroes".
    return JsonValue(member, ChildPath(key));
}

JsonValue JsonValue::GetArray(std::string_view key) const {
    const Json& member = Required(key, "array");
    if (!member.is_array()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(MemberNode(root, key), "array", member);
    }
    return JsonValue(member, ChildPath(key));
}

// Nothing limits the type here, so the error for a null member says it expected "a value".
JsonValue JsonValue::Get(std::string_view key) const { return JsonValue(Required(key, "a value"), ChildPath(key)); }

std::optional<JsonValue> JsonValue::FindObject(std::string_view key) const {
    const Json* member = Lookup(key);
    if (member == nullptr || member->is_null()) return std::nullopt;
    if (!member->is_object()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(MemberNode(root, key), "object", *member);
    }
    return JsonValue(*member, ChildPath(key));
}

std::optional<JsonValue> JsonValue::FindArray(std::string_view key) const {
    const Json* member = Lookup(key);
    if (member == nullptr || member->is_null()) return std::nullopt;
    if (!member->is_array()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(MemberNode(root, key), "array", *member);
    }
    return JsonValue(*member, ChildPath(key));
}

// No type test, so the caller has to inspect the returned view before reading it.
std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
    const Json* member = Lookup(key);
    if (member == nullptr || member->is_null()) return std::nullopt;
    return JsonValue(*member, ChildPath(key));
}

// Counts array elements only; an object fails here even though it has members.
std::size_t JsonValue::Size() const {
    if (!m_Value->is_array()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(root, "array", *m_Value);
    }
    return m_Value->size();
}

JsonValue JsonValue::At(std::size_t index) const {
    // Size comes first because it rejects non-arrays, and the bound is tested before indexing
    // because operator[] on a const json array does no check of its own. With 3 elements, index 2
    // is the last one accepted and index 3 fails.
    std::size_t size = Size();
    PathNode root = RootNode(m_Path);
    PathNode here{&root, PathNode::Kind::Index, {}, index};
    if (index >= size) detail::Fail(here, "missing (the array has " + std::to_string(size) + " elements)");
    return JsonValue((*m_Value)[index], detail::FormatPath(here));
}

std::vector<JsonValue> JsonValue::Elements() const {
    std::vector<JsonValue> elements;
    std::size_t size = Size();
    elements.reserve(size);
    // At gives each element its own indexed path, such as "heroes[0]", at the cost of repeating
    // the type and bounds checks.
    for (std::size_t i = 0; i < size; ++i) elements.push_back(At(i));
    return elements;
}

std::vector<std::string> JsonValue::Keys() const {
    if (!m_Value->is_object()) {
        PathNode root = RootNode(m_Path);
        detail::FailType(root, "object", *m_Value);
    }
    std::vector<std::string> keys;
    keys.reserve(m_Value->size());
    // Names are copied, so they may outlive the document. Members holding null are listed too,
    // although Has reports false for them.
    for (auto it = m_Value->begin(); it != m_Value->end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace engine::json
