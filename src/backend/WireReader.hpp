#pragma once
// Reads an answer's text straight into its wire record, without building a JSON document first: the parser's
// events fill the record's fields as they come. The reading rules are the JSON layer's own (its member lists,
// and its conversion of every scalar: engine::json::detail::ReadValue), so a text reads to the same record, or
// fails, as engine::json::ReadRecord<T>(text) does; only when an answer is wrong in several places may the
// error name a different one of them. Twice as fast as a plain parse into a document, and it allocates only
// what the record keeps.
//
//   zk::Zentrik::HeroesResponse answer = zk::WireReader::Read<zk::Zentrik::HeroesResponse>(text);
//
// Throws engine::json::JsonReadError: text that is not JSON or nested deeper than kMaxJsonDepth (with the
// document parser's own message and offset), or a value of the wrong shape (with its path).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"

namespace zk {

namespace wire {

using engine::json::MemberMode;
using engine::json::detail::PathNode;

class Reader;

// How a value of one C++ type takes each kind of parser event. Scalars (null, booleans, numbers) go through
// the JSON layer's ReadValue; strings are moved in; objects and arrays open a frame of the reader.
struct ValueOps {
    void (*scalar)(void* target, const nlohmann::json& value, const PathNode& at, MemberMode mode);
    void (*string)(void* target, std::string& value, const PathNode& at, MemberMode mode);
    void (*object)(Reader& reader, void* target, const PathNode& at, MemberMode mode);
    void (*array)(Reader& reader, void* target, const PathNode& at, MemberMode mode);
};

// Where the next value goes: its target, how it takes values, its read mode and its path. No ops: the value
// is skipped (a member the record does not have).
struct Slot {
    void* target = nullptr;
    const ValueOps* ops = nullptr;
    MemberMode mode = MemberMode::Wire;
    PathNode path;
};

// An open object or array. Its handlers give the slot of the next member or element.
struct Frame {
    enum class Kind : unsigned char { Record, Array, Map, Skip, Capture };
    Kind kind = Kind::Skip;
    void* target = nullptr;
    MemberMode mode = MemberMode::Wire;
    PathNode self;  // the place of this container; the parent of its members' paths
    // Record: the slot of a member by name (none for an unknown one); resets a member given twice.
    bool (*member)(Frame& frame, std::string_view name, Slot& slot) = nullptr;
    // Array: the element events (values are appended); Map: the slot of a new entry.
    const ValueOps* element = nullptr;
    bool (*entry)(Frame& frame, std::string& key, Slot& slot) = nullptr;
    Slot pending;             // the member or entry whose value comes next
    std::size_t index = 0;    // the next element's index
    std::uint64_t seen = 0;   // the record's members met so far
    std::size_t depth = 0;    // Skip: the containers open in the skipped value
    std::vector<nlohmann::json*> capture;  // Capture: the document's open containers, innermost last
    nlohmann::json* captureSlot = nullptr;  // Capture: where an object's next value goes
};

template <typename T>
struct Ops;

template <typename T>
inline constexpr ValueOps kOps = {&Ops<T>::Scalar, &Ops<T>::String, &Ops<T>::Object, &Ops<T>::Array};

// The record's member of that name as a slot; false for a name the record does not have.
template <typename T>
bool RecordMember(Frame& frame, std::string_view name, Slot& slot) {
    T& record = *static_cast<T*>(frame.target);
    constexpr auto members = DescribeJson(engine::json::Of<T>{});
    static_assert(std::tuple_size_v<decltype(members)> <= 64, "a record of more than 64 members");
    bool found = false;
    std::size_t position = 0;
    auto visit = [&](const auto& member) {
        if (found) return;
        if (member.name != name) {
            ++position;
            return;
        }
        found = true;
        using Value = std::remove_reference_t<decltype(record.*member.pointer)>;
        const std::uint64_t bit = std::uint64_t{1} << position;
        // Given twice: the later value alone counts, as in a document.
        if ((frame.seen & bit) != 0) {
            static const T defaults{};
            record.*member.pointer = defaults.*member.pointer;
        }
        frame.seen |= bit;
        slot = Slot{&(record.*member.pointer), &kOps<Value>, member.mode,
                    PathNode{&frame.self, PathNode::Kind::Member, member.name, 0}};
    };
    std::apply([&visit](const auto&... member) { (visit(member), ...); }, members);
    return found;
}

// A new entry of a string-keyed map; its key lives in the map node, so the path can point at it.
template <typename Map>
bool MapEntry(Frame& frame, std::string& key, Slot& slot) {
    Map& map = *static_cast<Map*>(frame.target);
    auto [it, inserted] = map.insert_or_assign(std::move(key), typename Map::mapped_type{});
    static_cast<void>(inserted);
    slot = Slot{&it->second, &kOps<typename Map::mapped_type>, frame.mode,
                PathNode{&frame.self, PathNode::Kind::Key, it->first, 0}};
    return true;
}

// Element events of a list: appended one by one (std::vector<bool> included: no element address is kept).
template <typename List>
struct ElementOps {
    using Element = typename List::value_type;
    static List& Of(void* target) { return *static_cast<List*>(target); }
    static void Scalar(void* target, const nlohmann::json& value, const PathNode& at, MemberMode mode) {
        Element item{};
        engine::json::detail::ReadValue(value, item, at, mode);
        Of(target).push_back(std::move(item));
    }
    static void String(void* target, std::string& value, const PathNode& at, MemberMode mode) {
        if constexpr (std::is_same_v<Element, std::string>) {
            Of(target).push_back(std::move(value));
        } else {
            Scalar(target, nlohmann::json(std::move(value)), at, mode);
        }
    }
    static void Object(Reader& reader, void* target, const PathNode& at, MemberMode mode) {
        if constexpr (std::is_same_v<Element, bool>) {
            engine::json::detail::FailType(at, "boolean", nlohmann::json::object());
        } else {
            Ops<Element>::Object(reader, &Of(target).emplace_back(), at, mode);
        }
    }
    static void Array(Reader& reader, void* target, const PathNode& at, MemberMode mode) {
        if constexpr (std::is_same_v<Element, bool>) {
            engine::json::detail::FailType(at, "boolean", nlohmann::json::array());
        } else {
            Ops<Element>::Array(reader, &Of(target).emplace_back(), at, mode);
        }
    }
};

template <typename List>
inline constexpr ValueOps kElementOps = {&ElementOps<List>::Scalar, &ElementOps<List>::String,
                                         &ElementOps<List>::Object, &ElementOps<List>::Array};

// The parser's event handler.
class Reader {
public:
    // `refuseNullAs`: the root's expected type when a null document is refused (none: it may be null).
    Reader(Slot root, const char* refuseNullAs);

    // ---- nlohmann's SAX interface.
    bool null();
    bool boolean(bool value);
    bool number_integer(nlohmann::json::number_integer_t value);
    bool number_unsigned(nlohmann::json::number_unsigned_t value);
    bool number_float(nlohmann::json::number_float_t value, const std::string& text);
    bool string(std::string& value);
    bool binary(nlohmann::json::binary_t& value);
    bool start_object(std::size_t count);
    bool key(std::string& name);
    bool end_object();
    bool start_array(std::size_t count);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error);

    // Frames opened by the value ops.
    template <typename T>
    void OpenRecord(T& record, const PathNode& at, MemberMode mode) {
        Frame& frame = Open(Frame::Kind::Record, &record, at, mode);
        frame.member = &RecordMember<T>;
    }
    template <typename List>
    void OpenList(List& list, const PathNode& at, MemberMode mode) {
        Frame& frame = Open(Frame::Kind::Array, &list, at, mode);
        frame.element = &kElementOps<List>;
    }
    template <typename Map>
    void OpenMap(Map& map, const PathNode& at, MemberMode mode) {
        Frame& frame = Open(Frame::Kind::Map, &map, at, mode);
        frame.entry = &MapEntry<Map>;
    }
    // A member that keeps the JSON value as it is: the container is built as a document.
    void OpenCapture(nlohmann::json& target, bool array, const PathNode& at);

    // The parser refused the text (or it nested too deep).
    [[nodiscard]] bool Refused() const { return m_Refused; }

private:
    Frame& Open(Frame::Kind kind, void* target, const PathNode& at, MemberMode mode);
    // Where the value of the next event goes (the root, a member, an entry, an element).
    Slot Next(bool& skip);
    // An object or array opens: skipped, captured, or handed to the slot's value ops.
    bool Start(bool array);
    bool Scalar(const nlohmann::json& value);
    bool Close();
    bool Capture(nlohmann::json value);

    Slot m_Root;
    const char* m_RefuseNullAs;
    bool m_Refused = false;
    std::size_t m_Depth = 0;  // open containers, skipped and captured ones included
    // Reserved up front: frames never move, so paths may point into them.
    std::vector<Frame> m_Frames;
};

// Reads the whole text with the handler; false when the parser refused it (not JSON, too deep).
bool Run(std::string_view text, Reader& reader);

template <typename T>
struct Ops {
    static T& Of(void* target) { return *static_cast<T*>(target); }

    static void Scalar(void* target, const nlohmann::json& value, const PathNode& at, MemberMode mode) {
        engine::json::detail::ReadValue(value, Of(target), at, mode);
    }
    static void String(void* target, std::string& value, const PathNode& at, MemberMode mode) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>) {
            Of(target) = std::move(value);
        } else {
            Scalar(target, nlohmann::json(std::move(value)), at, mode);
        }
    }
    static void Object(Reader& reader, void* target, const PathNode& at, MemberMode mode) {
        using engine::json::Record;
        namespace detail = engine::json::detail;
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            reader.OpenCapture(Of(target), false, at);
        } else if constexpr (detail::IsOptional<T>::value) {
            Ops<typename T::value_type>::Object(reader, &Of(target).emplace(), at, mode);
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            auto made = std::make_shared<std::remove_const_t<typename T::element_type>>();
            Of(target) = made;
            Ops<std::remove_const_t<typename T::element_type>>::Object(reader, made.get(), at, mode);
        } else if constexpr (Record<T>) {
            Of(target) = T{};  // a fresh record: what the text leaves out takes the type's defaults
            reader.OpenRecord(Of(target), at, mode);
        } else if constexpr (detail::IsStringMap<T>::value) {
            Of(target).clear();
            reader.OpenMap(Of(target), at, mode);
        } else {
            detail::FailType(at, detail::ExpectedName<T>(), nlohmann::json::object());
        }
    }
    static void Array(Reader& reader, void* target, const PathNode& at, MemberMode mode) {
        namespace detail = engine::json::detail;
        if constexpr (std::is_same_v<T, nlohmann::json>) {
            reader.OpenCapture(Of(target), true, at);
        } else if constexpr (detail::IsOptional<T>::value) {
            Ops<typename T::value_type>::Array(reader, &Of(target).emplace(), at, mode);
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            auto made = std::make_shared<std::remove_const_t<typename T::element_type>>();
            Of(target) = made;
            Ops<std::remove_const_t<typename T::element_type>>::Array(reader, made.get(), at, mode);
        } else if constexpr (detail::IsVector<T>::value) {
            Of(target).clear();
            reader.OpenList(Of(target), at, mode);
        } else {
            detail::FailType(at, detail::ExpectedName<T>(), nlohmann::json::array());
        }
    }
};

}  // namespace wire

class WireReader {
public:
    WireReader() = delete;

    template <typename T>
    static T Read(std::string_view text) {
        namespace detail = engine::json::detail;
        constexpr bool kNullable =
            detail::IsOptional<T>::value || detail::IsSharedPtr<T>::value || std::is_same_v<T, nlohmann::json>;
        T out{};
        wire::Reader reader(wire::Slot{&out, &wire::kOps<T>, engine::json::MemberMode::Wire,
                                       wire::PathNode{nullptr, wire::PathNode::Kind::Root, {}, 0}},
                            kNullable ? nullptr : detail::ExpectedName<T>());
        // A text the parser refuses, or a value that does not fit, goes to the document reader: it names the
        // fault as it always has, and a member given twice counts only by its later value there (an earlier
        // value that does not fit is no fault).
        try {
            if (!wire::Run(text, reader)) return engine::json::ReadRecord<T>(text);
        } catch (const engine::json::JsonReadError&) {
            return engine::json::ReadRecord<T>(text);
        }
        return out;
    }
};

}  // namespace zk
