#include "engine/json/JsonReadError.hpp"

#include <utility>

namespace engine::json {

namespace {

std::string ShapeMessage(const std::string& path, const std::string& detail) {
    return (path.empty() ? std::string("(root)") : path) + ": " + detail;
}

}  // namespace

// The base is made first, from the arguments before they are moved into the members.
JsonReadError::JsonReadError(std::string path, std::string detail)
    : std::runtime_error(ShapeMessage(path, detail)), m_Path(std::move(path)), m_Detail(std::move(detail)) {}

JsonReadError::JsonReadError(const std::string& what, std::string detail, std::size_t offset)
    : std::runtime_error(what), m_Detail(std::move(detail)), m_Offset(offset) {}

JsonReadError JsonReadError::AtOffset(std::size_t offset, std::string detail) {
    std::string what = "not valid JSON at offset " + std::to_string(offset) + ": " + detail;
    return JsonReadError(what, std::move(detail), offset);
}

}  // namespace engine::json
