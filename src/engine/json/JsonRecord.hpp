#pragma once
// Wire records: plain structs whose field names are the JSON member names, read and written by an
// exact-name member list declared once per record (ZK_JSON_RECORD, or a hand-written DescribeJson).
// Reading rules (docs/engine/json.md): extra members are ignored, absent members keep the record's
// defaults, null empties a string, record, list or map, resets an optional or shared pointer and leaves
// a number or bool at its value, a number is converted to the member's numeric type (a fraction into an
// integer truncated toward zero), and a member of the wrong JSON type throws JsonReadError naming its
// path ("heroes[2].level").
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"

namespace engine::json {

// The tag a record's DescribeJson takes; argument-dependent lookup finds DescribeJson in the record's namespace.
template <typename T>
struct Of {};

// How a member reads the values it is given; it applies to the elements of the member's lists, maps and
// optionals too, not inside nested records (those follow their own members' modes).
enum class MemberMode : unsigned char {
    // Every wire record member unless its list says otherwise: a number into an integer member is
    // truncated toward zero when fractional, null leaves a number or bool member at its value.
    Wire,
    // Wire, and a string holding a number is read as that number, and a number or boolean given to a
    // string member is read as its JSON text.
    Lenient,
    // Refuses both: an integer member takes only integral numbers, null for a number or bool fails.
    Strict,
};
inline constexpr MemberMode Lenient = MemberMode::Lenient;
inline constexpr MemberMode Strict = MemberMode::Strict;

template <typename Owner, typename Value>
struct MemberInfo {
    static_assert(!std::is_function_v<Value>, "a JSON member must be a data member");
    std::string_view name;
    Value Owner::*pointer;
    MemberMode mode;
};

// One member of a hand-written DescribeJson: its JSON name, the field, and how strictly it reads.
template <typename Owner, typename Value>
constexpr MemberInfo<Owner, Value> Member(std::string_view name, Value Owner::*pointer,
                                          MemberMode mode = MemberMode::Wire) {
    return {name, pointer, mode};
}

template <typename... Infos>
constexpr std::tuple<Infos...> Members(Infos... infos) {
    return std::tuple<Infos...>(infos...);
}

// A type with a member list, declared by ZK_JSON_RECORD or a DescribeJson(Of<T>) of its own.
template <typename T>
concept Record = requires {
    DescribeJson(Of<T>{});
};

namespace detail {

// One step of the path to the value being read, kept on the stack; only formatted when reading fails.
struct PathNode {
    enum class Kind : unsigned char { Root, Member, Index, Key };
    const PathNode* parent = nullptr;
    Kind kind = Kind::Root;
    std::string_view text;  // the root's path, a member name or a map key
    std::size_t index = 0;
};

std::string FormatPath(const PathNode& at);
[[noreturn]] void Fail(const PathNode& at, std::string detail);
// "expected <expected>, got <type of value>".
[[noreturn]] void FailType(const PathNode& at, const char* expected, const nlohmann::json& value);
const char* TypeName(const nlohmann::json& value);

// Each returns false when a member that is not strict is null and keeps its value.
bool ReadSigned(const nlohmann::json& value, const PathNode& at, MemberMode mode, std::int64_t min, std::int64_t max,
                std::int64_t& out);
bool ReadUnsigned(const nlohmann::json& value, const PathNode& at, MemberMode mode, std::uint64_t max,
                  std::uint64_t& out);
bool ReadFloating(const nlohmann::json& value, const PathNode& at, MemberMode mode, bool single, double& out);
bool ReadBoolean(const nlohmann::json& value, const PathNode& at, MemberMode mode, bool& out);
void ReadText(const nlohmann::json& value, const PathNode& at, MemberMode mode, std::string& out);

// A float written by its shortest text ("0.1", not "0.10000000149011612").
nlohmann::json FloatToJson(float value);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <typename V, typename H, typename E, typename A>
struct IsStringMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

// Plain char and the character types are text, not numbers; signed/unsigned char are small integers.
template <typename T>
concept WireInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <typename T>
inline constexpr bool kUnsupported = false;

// Whether a member of this type leaves the JSON out when it holds nothing.
template <typename T>
inline constexpr bool kOmitWhenEmpty = IsOptional<T>::value || IsSharedPtr<T>::value;

template <typename T>
constexpr const char* ExpectedName() {
    if constexpr (Record<T> || IsStringMap<T>::value) {
        return "object";
    } else if constexpr (IsVector<T>::value) {
        return "array";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else {
        return "number";
    }
}

template <typename T>
void ReadValue(const nlohmann::json& value, T& out, const PathNode& at, MemberMode mode);

template <typename T, typename Owner, typename Value>
void ReadMember(const nlohmann::json& object, T& record, const MemberInfo<Owner, Value>& member,
                const PathNode& parent) {
    auto found = object.find(member.name);
    if (found == object.end()) return;
    PathNode here{&parent, PathNode::Kind::Member, member.name, 0};
    ReadValue(*found, record.*member.pointer, here, member.mode);
}

template <Record T>
void ReadMembers(const nlohmann::json& value, T& out, const PathNode& at) {
    if (!value.is_object()) FailType(at, "object", value);
    std::apply([&](const auto&... member) { (ReadMember(value, out, member, at), ...); }, DescribeJson(Of<T>{}));
}

template <typename T>
void ReadValue(const nlohmann::json& value, T& out, const PathNode& at, MemberMode mode) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        out = value;
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null()) {
            out.reset();
        } else {
            typename T::value_type item{};
            ReadValue(value, item, at, mode);
            out = std::move(item);
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        if (value.is_null()) {
            out.reset();
        } else {
            auto item = std::make_shared<std::remove_const_t<typename T::element_type>>();
            ReadValue(value, *item, at, mode);
            out = std::move(item);
        }
    } else if constexpr (Record<T>) {
        // A fresh record each time: the members the text leaves out take the record type's defaults.
        T item{};
        if (!value.is_null()) ReadMembers(value, item, at);
        out = std::move(item);
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        if (value.is_null()) return;
        if (!value.is_array()) FailType(at, "array", value);
        out.reserve(value.size());
        std::size_t index = 0;
        for (const auto& element : value) {
            PathNode here{&at, PathNode::Kind::Index, {}, index++};
            typename T::value_type item{};
            ReadValue(element, item, here, mode);
            out.push_back(std::move(item));
        }
    } else if constexpr (IsStringMap<T>::value) {
        out.clear();
        if (value.is_null()) return;
        if (!value.is_object()) FailType(at, "object", value);
        for (auto it = value.begin(); it != value.end(); ++it) {
            PathNode here{&at, PathNode::Kind::Key, it.key(), 0};
            typename T::mapped_type item{};
            ReadValue(it.value(), item, here, mode);
            out.insert_or_assign(it.key(), std::move(item));
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        ReadText(value, at, mode, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        bool item = false;
        if (ReadBoolean(value, at, mode, item)) out = item;
    } else if constexpr (WireInteger<T> && std::is_signed_v<T>) {
        std::int64_t item = 0;
        if (ReadSigned(value, at, mode, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), item)) {
            out = static_cast<T>(item);
        }
    } else if constexpr (WireInteger<T>) {
        std::uint64_t item = 0;
        if (ReadUnsigned(value, at, mode, std::numeric_limits<T>::max(), item)) out = static_cast<T>(item);
    } else if constexpr (std::is_floating_point_v<T>) {
        double item = 0.0;
        if (ReadFloating(value, at, mode, std::is_same_v<T, float>, item)) out = static_cast<T>(item);
    } else {
        static_assert(kUnsupported<T>,
                      "JSON members may be records, std::string, bool, integers, float, double, nlohmann::json, "
                      "or std::optional, std::shared_ptr, std::vector, std::map/unordered_map<std::string, ...> "
                      "of those");
    }
}

// Reads a whole document; the root may not be null unless T can hold nothing.
template <typename T>
T ReadRoot(const nlohmann::json& value, std::string_view path) {
    PathNode root{nullptr, PathNode::Kind::Root, path, 0};
    if constexpr (!IsOptional<T>::value && !IsSharedPtr<T>::value && !std::is_same_v<T, nlohmann::json>) {
        if (value.is_null()) FailType(root, ExpectedName<T>(), value);
    }
    T out{};
    ReadValue(value, out, root, MemberMode::Wire);
    return out;
}

template <typename T>
nlohmann::json WriteValue(const T& value);

template <typename T, typename Owner, typename Value>
void WriteMember(nlohmann::json& object, const T& record, const MemberInfo<Owner, Value>& member) {
    const Value& field = record.*member.pointer;
    if constexpr (kOmitWhenEmpty<Value>) {
        if (!field) return;
    }
    object[std::string(member.name)] = WriteValue(field);
}

template <typename T>
nlohmann::json WriteValue(const T& value) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        return value ? WriteValue(*value) : nlohmann::json(nullptr);
    } else if constexpr (Record<T>) {
        nlohmann::json object = nlohmann::json::object();
        std::apply([&](const auto&... member) { (WriteMember(object, value, member), ...); }, DescribeJson(Of<T>{}));
        return object;
    } else if constexpr (IsVector<T>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : value) {
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                array.push_back(nlohmann::json(static_cast<bool>(element)));  // std::vector<bool> hands out proxies
            } else {
                array.push_back(WriteValue(element));
            }
        }
        return array;
    } else if constexpr (IsStringMap<T>::value) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, item] : value) object[key] = WriteValue(item);
        return object;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
        return nlohmann::json(value);
    } else if constexpr (WireInteger<T> && std::is_signed_v<T>) {
        return nlohmann::json(static_cast<std::int64_t>(value));
    } else if constexpr (WireInteger<T>) {
        return nlohmann::json(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatToJson(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return nlohmann::json(static_cast<double>(value));
    } else {
        static_assert(kUnsupported<T>, "this type has no JSON form (see ReadValue for the supported types)");
    }
}

// Compact text; a string that is not valid UTF-8 has its bad bytes replaced by U+FFFD.
std::string DumpCompact(const nlohmann::json& value);

}  // namespace detail

// Reads a document into T: a record, or a list or map of records or scalars (T is default-constructed
// first, so absent members keep its defaults). A null document fails unless T is an optional or
// shared pointer. Throws JsonReadError.
template <typename T, std::same_as<nlohmann::json> Json>
T ReadRecord(const Json& value) {
    return detail::ReadRoot<T>(value, {});
}

// Parses and reads; parse errors are JsonReadErrors with the byte offset.
template <typename T>
T ReadRecord(std::string_view text) {
    return detail::ReadRoot<T>(ParseJson(text), {});
}

// nlohmann's implicit conversions would otherwise turn an ordered_json into the text overload.
template <typename T, std::same_as<nlohmann::ordered_json> Json>
T ReadRecord(const Json& value) = delete;

// ReadRecord without the exception: on failure returns false with the message in `error`, `out` untouched.
template <typename T, typename Source>
requires std::same_as<Source, nlohmann::json> ||
    (std::convertible_to<const Source&, std::string_view> &&
     !std::same_as<Source, nlohmann::ordered_json>)bool TryReadRecord(const Source& source, T& out,
                                                                      std::string& error) {
    try {
        if constexpr (std::same_as<Source, nlohmann::json>) {
            out = ReadRecord<T>(source);
        } else {
            out = ReadRecord<T>(std::string_view(source));
        }
        error.clear();
        return true;
    } catch (const JsonReadError& failure) {
        error = failure.what();
        return false;
    }
}

// The record as JSON with the same member list; empty optionals and null shared pointers are left out.
// nlohmann::json keeps object members sorted by name.
template <typename T>
nlohmann::json WriteRecord(const T& record) {
    return detail::WriteValue(record);
}

template <typename T>
std::string WriteRecordText(const T& record) {
    return detail::DumpCompact(WriteRecord(record));
}

}  // namespace engine::json

// Declares the JSON members of `Type` by their field names, in the namespace of `Type` (put it right
// after the struct, ending with a semicolon): ZK_JSON_RECORD(HeroData, id, level, nickname, skins, stats);
// `Type` may be qualified (Outer::Inner) but not a template with commas. For a member whose JSON name is
// not its field name, or a lenient member, write DescribeJson by hand (see docs/engine/json.md).
#define ZK_JSON_RECORD(Type, ...)                                                                    \
    [[maybe_unused]] constexpr auto DescribeJson(::engine::json::Of<Type>) {                         \
        using ZkJsonSelf [[maybe_unused]] = Type;                                                    \
        return ::engine::json::Members(ZK_JSON_DETAIL_FOR_EACH(ZK_JSON_DETAIL_MEMBER, __VA_ARGS__)); \
    }                                                                                                \
    static_assert(::std::is_class_v<Type>, "ZK_JSON_RECORD needs a struct or class")

// NOLINTNEXTLINE(bugprone-macro-parentheses): a member name cannot be parenthesised
#define ZK_JSON_DETAIL_MEMBER(name) ::engine::json::Member(#name, &ZkJsonSelf::name)

// A comma-separated FOR_EACH over up to 256 arguments (C++20 __VA_OPT__ recursion).
#define ZK_JSON_DETAIL_PARENS ()
#define ZK_JSON_DETAIL_EXPAND(...) \
    ZK_JSON_DETAIL_EXPAND4(ZK_JSON_DETAIL_EXPAND4(ZK_JSON_DETAIL_EXPAND4(ZK_JSON_DETAIL_EXPAND4(__VA_ARGS__))))
#define ZK_JSON_DETAIL_EXPAND4(...) \
    ZK_JSON_DETAIL_EXPAND3(ZK_JSON_DETAIL_EXPAND3(ZK_JSON_DETAIL_EXPAND3(ZK_JSON_DETAIL_EXPAND3(__VA_ARGS__))))
#define ZK_JSON_DETAIL_EXPAND3(...) \
    ZK_JSON_DETAIL_EXPAND2(ZK_JSON_DETAIL_EXPAND2(ZK_JSON_DETAIL_EXPAND2(ZK_JSON_DETAIL_EXPAND2(__VA_ARGS__))))
#define ZK_JSON_DETAIL_EXPAND2(...) \
    ZK_JSON_DETAIL_EXPAND1(ZK_JSON_DETAIL_EXPAND1(ZK_JSON_DETAIL_EXPAND1(ZK_JSON_DETAIL_EXPAND1(__VA_ARGS__))))
#define ZK_JSON_DETAIL_EXPAND1(...) __VA_ARGS__
#define ZK_JSON_DETAIL_FOR_EACH(macro, ...) \
    __VA_OPT__(ZK_JSON_DETAIL_EXPAND(ZK_JSON_DETAIL_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ZK_JSON_DETAIL_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(, ZK_JSON_DETAIL_FOR_EACH_AGAIN ZK_JSON_DETAIL_PARENS(macro, __VA_ARGS__))
#define ZK_JSON_DETAIL_FOR_EACH_AGAIN() ZK_JSON_DETAIL_FOR_EACH_STEP
