/*
 * Indexes the designer's icon rows by normalised quest type on first use and answers lookups from
 * that index.
 */
#include "profile/QuestIconContainer.hpp"

#include <cctype>

namespace zk {

std::string QuestIconContainer::NormalizeType(const std::string& type) {
    // The cast matters: a negative char passed to isspace is undefined behaviour.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0, end = type.size();
    while (begin < end && blank(type[begin])) ++begin;
    while (end > begin && blank(type[end - 1])) --end;
    std::string out = type.substr(begin, end - begin);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void QuestIconContainer::Initialize() {
    // Rows changed after the first build are not picked up while this flag stays set.
    if (m_Initialized) return;
    for (const QuestIconSetting& row : m_QuestIconSettings)
        m_QuestIconSettingsDictionary.emplace(NormalizeType(row.m_QuestSettingType), row);
    m_Initialized = true;
}

// The result refers into the table, so it is valid only while that entry exists.
const QuestIconSetting& QuestIconContainer::GetIconSetting(const std::string& type) {
    Initialize();
    auto it = m_QuestIconSettingsDictionary.find(type);
    if (it == m_QuestIconSettingsDictionary.end()) throw MissingQuestIcon(type);
    return it->second;
}

}  // namespace zk
