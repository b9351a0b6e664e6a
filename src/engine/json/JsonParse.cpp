#include "engine/json/JsonParse.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/json/JsonReadError.hpp"

namespace engine::json {

namespace {

using Json = nlohmann::json;

// Builds the document from the parser's events, like nlohmann's own DOM builder, but stops at
// kMaxJsonDepth and keeps the position and text of a parse error instead of throwing from inside.
class DomBuilder {
public:
    // User-provided, so not implicitly noexcept: clang-tidy cannot prove the members never throw.
    DomBuilder() {}  // NOLINT(modernize-use-equals-default)

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return Put(Json(value)); }
    bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*count*/) { return Open(Json::object()); }
    bool key(Json::string_t& name) {
        m_Slot = &(*m_Stack.back())[std::move(name)];
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t /*count*/) { return Open(Json::array()); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string& /*lastToken*/, const nlohmann::detail::exception& error) {
        m_ErrorPosition = position;
        m_ErrorText = error.what();
        m_Failed = true;
        return false;
    }

    [[nodiscard]] bool TooDeep() const { return m_TooDeep; }
    [[nodiscard]] bool Failed() const { return m_Failed; }
    [[nodiscard]] std::size_t ErrorPosition() const { return m_ErrorPosition; }
    [[nodiscard]] const std::string& ErrorText() const { return m_ErrorText; }
    Json TakeRoot() { return std::move(m_Root); }

private:
    // Where the next value goes: the root, a new array element, or the slot made by the last key.
    Json* Slot() {
        if (m_Stack.empty()) return &m_Root;
        Json& top = *m_Stack.back();
        if (top.is_array()) return &top.emplace_back(nullptr);
        return m_Slot;
    }
    bool Put(Json&& value) {
        *Slot() = std::move(value);
        return true;
    }
    bool Open(Json&& container) {
        if (m_Stack.size() >= kMaxJsonDepth) {
            m_TooDeep = true;
            return false;
        }
        Json* slot = Slot();
        *slot = std::move(container);
        // A container on the stack is never moved: its parent only grows after it is closed.
        m_Stack.push_back(slot);
        return true;
    }
    bool Close() {
        m_Stack.pop_back();
        return true;
    }

    Json m_Root;
    std::vector<Json*> m_Stack;
    Json* m_Slot = nullptr;
    bool m_TooDeep = false;
    bool m_Failed = false;
    std::size_t m_ErrorPosition = 0;
    std::string m_ErrorText;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error ...".
std::string ShortParseMessage(const std::string& what) {
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    if (text.rfind("parse error", 0) == 0) {
        auto colon = text.find(": ");
        if (colon != std::string::npos) text.erase(0, colon + 2);
    }
    return text;
}

// The offset of the first bracket that opens level kMaxJsonDepth + 1 (only called once the parser
// refused the depth, so the text up to there is well-formed and strings can be skipped simply).
std::size_t DepthOverflowOffset(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return text.size();
}

}  // namespace

nlohmann::json ParseJson(std::string_view text) {
    DomBuilder builder;
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.TooDeep()) {
        throw JsonReadError::AtOffset(DepthOverflowOffset(text),
                                      "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    if (!ok || builder.Failed()) {
        // nlohmann counts the characters read so far; the offending one is the last of them.
        std::size_t position = builder.ErrorPosition();
        std::size_t offset = position > 0 ? position - 1 : 0;
        if (offset > text.size()) offset = text.size();
        throw JsonReadError::AtOffset(
            offset, builder.Failed() ? ShortParseMessage(builder.ErrorText()) : std::string("the parser stopped"));
    }
    return builder.TakeRoot();
}

}  // namespace engine::json
