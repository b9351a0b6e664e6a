/*
 * Finds a text in two steps: a key name becomes an id through the shared data, then the id finds
 * the entry in one locale's map, so a key that only another locale translates has an id but gives
 * nullptr here.
 */
#include "engine/localization/StringTable.hpp"

namespace engine {

std::optional<TableKeyId> SharedTableData::IdOf(std::string_view key) const {
    auto it = m_Ids.find(key);
    if (it == m_Ids.end()) return std::nullopt;
    return it->second;
}

const std::string* SharedTableData::KeyOf(TableKeyId id) const {
    if (id < 1 || static_cast<std::size_t>(id) > m_Keys.size()) return nullptr;
    return &m_Keys[static_cast<std::size_t>(id - 1)];
}

TableKeyId SharedTableData::AddKey(const std::string& key) {
    if (auto id = IdOf(key)) return *id;
    m_Keys.push_back(key);
    // Taken after the push, so the first key gets id 1 and sits at index 0; KeyOf subtracts the 1
    // again.
    auto id = static_cast<TableKeyId>(m_Keys.size());
    m_Ids.emplace(key, id);
    return id;
}

const StringTableEntry* StringTable::GetEntry(std::string_view key) const {
    auto id = m_Shared->IdOf(key);
    return id ? GetEntry(*id) : nullptr;
}

const StringTableEntry* StringTable::GetEntry(TableKeyId id) const {
    auto it = m_Entries.find(id);
    return it == m_Entries.end() ? nullptr : &it->second;
}

std::optional<std::string> TableEntryReference::ResolveKeyName(const SharedTableData* shared) const {
    if (const auto* key = std::get_if<std::string>(&m_Ref)) return *key;
    if (const auto* id = std::get_if<TableKeyId>(&m_Ref)) {
        if (!shared) return std::nullopt;
        if (const std::string* key = shared->KeyOf(*id)) return *key;
    }
    return std::nullopt;
}

}  // namespace engine
