/*
 * Turns JSON events into writes on typed targets while the text is parsed, without first building
 * a tree of the whole document. Run feeds the parser's events to a Reader, whose stack of frames
 * follows the open containers; the top frame decides whether the next value goes to a typed slot,
 * into a captured json value or nowhere. Inside an object, key() must prepare the place before the
 * value arrives.
 */
#include "backend/WireReader.hpp"

#include "backend/WireParser.hpp"

namespace zk::wire {

namespace {

// One frame per open container (skipped and captured ones share a frame): at most the document's depth.
constexpr std::size_t kFrameCapacity = engine::json::kMaxJsonDepth + 1;

}  // namespace

Reader::Reader(Slot root, const char* refuseNullAs) : m_Root(root), m_RefuseNullAs(refuseNullAs) {
    // Reserved up front because a child's PathNode points at its parent frame's self: if the
    // vector grew and moved its frames, those pointers would dangle.
    m_Frames.reserve(kFrameCapacity);
}

Frame& Reader::Open(Frame::Kind kind, void* target, const PathNode& at, MemberMode mode) {
    Frame& frame = m_Frames.emplace_back();
    frame.kind = kind;
    frame.target = target;
    frame.mode = mode;
    frame.self = at;
    return frame;
}

void Reader::OpenCapture(nlohmann::json& target, bool array, const PathNode& at) {
    target = array ? nlohmann::json::array() : nlohmann::json::object();
    Frame& frame = Open(Frame::Kind::Capture, &target, at, MemberMode::Wire);
    // The capture stack starts with the target itself; nested containers are pushed here and not
    // on m_Frames.
    frame.capture.push_back(&target);
}

Slot Reader::Next(bool& skip) {
    skip = false;
    if (m_Frames.empty()) return m_Root;
    Frame& top = m_Frames.back();
    if (top.kind == Frame::Kind::Array)
        return Slot{top.target, top.element, top.mode, PathNode{&top.self, PathNode::Kind::Index, {}, top.index++}};
    // A record's member or a map's entry, named by the key before it.
    Slot slot = top.pending;
    // A slot serves one value. Null ops, left here or by key() for an unknown member, mean skip.
    top.pending = Slot{};
    skip = slot.ops == nullptr;
    return slot;
}

bool Reader::Capture(nlohmann::json value) {
    Frame& top = m_Frames.back();
    nlohmann::json& container = *top.capture.back();
    if (container.is_array())
        container.push_back(std::move(value));
    else
        *top.captureSlot = std::move(value);
    return true;
}

bool Reader::Scalar(const nlohmann::json& value) {
    if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::Skip) return true;
    if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::Capture) return Capture(value);
    bool skip = false;
    const bool root = m_Frames.empty();
    Slot slot = Next(skip);
    if (skip) return true;
    if (root && m_RefuseNullAs != nullptr && value.is_null())
        engine::json::detail::FailType(slot.path, m_RefuseNullAs, value);
    slot.ops->scalar(slot.target, value, slot.path, slot.mode);
    return true;
}

bool Reader::null() { return Scalar(nlohmann::json(nullptr)); }
bool Reader::boolean(bool value) { return Scalar(nlohmann::json(value)); }
bool Reader::number_integer(nlohmann::json::number_integer_t value) { return Scalar(nlohmann::json(value)); }
bool Reader::number_unsigned(nlohmann::json::number_unsigned_t value) { return Scalar(nlohmann::json(value)); }
bool Reader::number_float(nlohmann::json::number_float_t value, const std::string& /*text*/) {
    return Scalar(nlohmann::json(value));
}
bool Reader::binary(nlohmann::json::binary_t& /*value*/) { return true; }  // JSON text has none

bool Reader::string(std::string& value) {
    if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::Skip) return true;
    // Moving out of the parser's buffer is fine, since it clears the buffer before reading the
    // next string.
    if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::Capture) return Capture(nlohmann::json(std::move(value)));
    bool skip = false;
    Slot slot = Next(skip);
    if (skip) return true;
    slot.ops->string(slot.target, value, slot.path, slot.mode);
    return true;
}

bool Reader::key(std::string& name) {
    Frame& top = m_Frames.back();
    switch (top.kind) {
        case Frame::Kind::Record:
            if (!top.member(top, name, top.pending)) top.pending = Slot{};
            break;
        case Frame::Kind::Map:
            top.entry(top, name, top.pending);
            break;
        case Frame::Kind::Capture:
            // Creates the member, or finds the existing one for a repeated key, so {"a":1,"a":2}
            // captures 2.
            top.captureSlot = &(*top.capture.back())[std::move(name)];
            break;
        case Frame::Kind::Array:
        case Frame::Kind::Skip:
            break;
    }
    return true;
}

bool Reader::start_object(std::size_t /*count*/) { return Start(false); }

bool Reader::start_array(std::size_t /*count*/) { return Start(true); }

bool Reader::Start(bool array) {
    // Skipped and captured containers count too, which also bounds the parser's recursion.
    if (++m_Depth > engine::json::kMaxJsonDepth) {
        m_Refused = true;
        return false;
    }
    if (!m_Frames.empty()) {
        Frame& top = m_Frames.back();
        if (top.kind == Frame::Kind::Skip) {
            // Nested containers in a skipped value only count: [[1],[2]] goes 1, 2, 1, 2, 1, 0,
            // and Close drops the frame at 0.
            ++top.depth;
            return true;
        }
        if (top.kind == Frame::Kind::Capture) {
            nlohmann::json empty = array ? nlohmann::json::array() : nlohmann::json::object();
            nlohmann::json& container = *top.capture.back();
            nlohmann::json* opened =
                container.is_array() ? &container.emplace_back(std::move(empty)) : &(*top.captureSlot = std::move(empty));
            // The pointer stays valid because the parent container gets no further element until
            // this one closes.
            top.capture.push_back(opened);
            return true;
        }
    }
    bool skip = false;
    Slot slot = Next(skip);
    if (skip) {
        Open(Frame::Kind::Skip, nullptr, slot.path, MemberMode::Wire).depth = 1;
        return true;
    }
    // The ops must push one frame, through Open or OpenCapture, because Close pops one for this
    // container.
    if (array) {
        slot.ops->array(*this, slot.target, slot.path, slot.mode);
    } else {
        slot.ops->object(*this, slot.target, slot.path, slot.mode);
    }
    return true;
}

bool Reader::Close() {
    --m_Depth;
    Frame& top = m_Frames.back();
    if (top.kind == Frame::Kind::Skip) {
        if (--top.depth == 0) m_Frames.pop_back();
        return true;
    }
    if (top.kind == Frame::Kind::Capture) {
        top.capture.pop_back();
        // The frame ends with the container that began the capture: for {"a":[1]} the stack holds
        // 1, 2, 1, then 0 entries.
        if (top.capture.empty()) m_Frames.pop_back();
        return true;
    }
    m_Frames.pop_back();
    return true;
}

bool Reader::end_object() { return Close(); }
bool Reader::end_array() { return Close(); }

bool Reader::parse_error(std::size_t /*position*/, const std::string& /*lastToken*/,
                         const nlohmann::detail::exception& /*error*/) {
    m_Refused = true;
    return false;
}

// False covers both bad JSON and a refusal; reader.Refused() tells them apart. Values written
// before the failure stay in their targets.
bool Run(std::string_view text, Reader& reader) {
    const bool parsed = ParseJsonEvents(text, reader);
    return parsed && !reader.Refused();
}

}  // namespace zk::wire
