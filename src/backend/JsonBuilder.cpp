#include "backend/JsonBuilder.hpp"

#include "engine/json/JsonWriter.hpp"

namespace zk {

std::string JsonBuilder::BuildJson(const std::vector<Pair>& pairs) {
    engine::json::JsonWriter writer;
    // The writer replaces a repeated key's value in place: first position, last value.
    for (const auto& [key, value] : pairs) writer.AddJson(key, value.Json());
    return writer.ToString();
}

}  // namespace zk
