#pragma once
// The one error of the JSON layer: text that is not JSON, or a value of the wrong shape for what reads it.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine::json {

class JsonReadError : public std::runtime_error {
public:
    // A value of the wrong shape at `path` ("heroes[2].level"; empty for the root value).
    JsonReadError(std::string path, std::string detail);

    // Text that could not be parsed; `offset` is the byte where the parser stopped (0-based).
    static JsonReadError AtOffset(std::size_t offset, std::string detail);

    // Where the value sits in the document; empty for the root and for parse errors.
    [[nodiscard]] const std::string& Path() const { return m_Path; }
    // The message without the path or offset ("expected number, got string").
    [[nodiscard]] const std::string& Detail() const { return m_Detail; }
    // The byte offset of a parse error; empty for shape errors.
    [[nodiscard]] std::optional<std::size_t> Offset() const { return m_Offset; }

private:
    JsonReadError(const std::string& what, std::string detail, std::size_t offset);

    std::string m_Path;
    std::string m_Detail;
    std::optional<std::size_t> m_Offset;
};

}  // namespace engine::json
