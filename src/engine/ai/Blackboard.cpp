/*
 * Stores and looks up the named, typed values that tasks share, turning a variant's position into
 * a readable type name for error lines.
 */
#include "engine/ai/Blackboard.hpp"

#include "engine/Log.hpp"

namespace engine::ai {

const char* BlackboardTypeName(const BlackboardValue& value) {
    // Kept in the order of BlackboardValue's alternatives, because index() picks the entry: a
    // float is alternative 2 and reads "float". A type added to the variant needs its name at the
    // same position.
    static constexpr const char* kNames[] = {"bool", "int", "float", "string", "Vector3", "GameObject"};
    return kNames[value.index()];
}

void Blackboard::Set(const std::string& name, BlackboardValue value) {
    auto it = m_Values.find(name);
    if (it != m_Values.end()) {
        it->second = std::move(value);
        return;
    }
    m_Values.emplace(name, std::move(value));
}

const BlackboardValue* Blackboard::Find(std::string_view name) const {
    auto it = m_Values.find(name);
    return it == m_Values.end() ? nullptr : &it->second;
}

bool Blackboard::Erase(std::string_view name) {
    auto it = m_Values.find(name);
    if (it == m_Values.end()) return false;
    m_Values.erase(it);
    return true;
}

void Blackboard::ReportTypeMismatch(std::string_view name, const BlackboardValue& value, const char* wanted) {
    Log::Error("[ai] blackboard value '" + std::string(name) + "' is a " + BlackboardTypeName(value) + ", not a " +
               wanted);
}

}  // namespace engine::ai
