#pragma once
// Named values a behaviour tree's tasks share (the tree's variables): flags, numbers, texts, points and
// objects. Each tree owner has its own, started from its tree asset's defaults.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"

namespace engine::ai {

using BlackboardValue = std::variant<bool, int, float, std::string, Vector3, Ref<GameObject>>;

// "bool", "int", "float", "string", "Vector3" or "GameObject".
const char* BlackboardTypeName(const BlackboardValue& value);

class Blackboard {
public:
    // Sets (or replaces, whatever its type was) the named value.
    void Set(const std::string& name, BlackboardValue value);
    [[nodiscard]] bool Has(std::string_view name) const { return m_Values.find(name) != m_Values.end(); }
    [[nodiscard]] const BlackboardValue* Find(std::string_view name) const;
    // The named value as T; nullopt when it is missing, or (with an error line) of another type.
    template <typename T>
    [[nodiscard]] std::optional<T> Get(std::string_view name) const {
        const BlackboardValue* value = Find(name);
        if (!value) return std::nullopt;
        if (const T* typed = std::get_if<T>(value)) return *typed;
        ReportTypeMismatch(name, *value, BlackboardTypeName(BlackboardValue(T{})));
        return std::nullopt;
    }
    // The named value as T, or fallback when it is missing or of another type.
    template <typename T>
    [[nodiscard]] T GetOr(std::string_view name, T fallback) const {
        auto value = Get<T>(name);
        return value ? *value : fallback;
    }
    bool Erase(std::string_view name);
    [[nodiscard]] std::size_t Size() const { return m_Values.size(); }
    [[nodiscard]] const std::map<std::string, BlackboardValue, std::less<>>& Values() const { return m_Values; }

private:
    static void ReportTypeMismatch(std::string_view name, const BlackboardValue& value, const char* wanted);

    std::map<std::string, BlackboardValue, std::less<>> m_Values;
};

}  // namespace engine::ai
