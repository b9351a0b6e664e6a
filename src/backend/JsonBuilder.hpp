#pragma once
// The small JSON writer of key-value pairs, for WebSocket frames: one compact object from ordered pairs.
//
//   std::string frame = zk::JsonBuilder::BuildJson({{"route", "/connect"}, {"body", ConnectBody{userId}}});
//   // {"route":"/connect","body":{"userId":"..."}}
//
// A key given twice keeps its first position and takes its last value. Texts are JSON strings, numbers and
// booleans literals, a missing value (nullptr, or a default Value) null, a wire record a nested object of its
// members (in name order), and a JSON value as it is.
#include <concepts>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/JsonRecord.hpp"
#include "engine/json/JsonWriter.hpp"

namespace zk {

class JsonBuilder {
public:
    class Value {
    public:
        Value() = default;
        Value(std::nullptr_t) {}                                     // NOLINT(google-explicit-constructor)
        Value(const char* text) : m_Json(std::string(text)) {}       // NOLINT(google-explicit-constructor)
        Value(std::string text) : m_Json(std::move(text)) {}         // NOLINT(google-explicit-constructor)
        Value(std::string_view text) : m_Json(std::string(text)) {}  // NOLINT(google-explicit-constructor)
        Value(bool flag) : m_Json(flag) {}                           // NOLINT(google-explicit-constructor)
        template <typename T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
            Value(T number) {  // NOLINT(google-explicit-constructor)
            if constexpr (std::is_same_v<T, float>)
                m_Json = engine::json::detail::ShortestDouble(number);
            else
                m_Json = number;
        }
        template <engine::json::Record T>
        Value(const T& record) : m_Json(engine::json::WriteRecord(record)) {}  // NOLINT(google-explicit-constructor)
        // A JSON value as it is (a route handler's body).
        Value(nlohmann::json json) : m_Json(std::move(json)) {}  // NOLINT(google-explicit-constructor)

        [[nodiscard]] const nlohmann::json& Json() const { return m_Json; }

    private:
        nlohmann::json m_Json;
    };

    using Pair = std::pair<std::string, Value>;

    [[nodiscard]] static std::string BuildJson(const std::vector<Pair>& pairs);
};

}  // namespace zk
