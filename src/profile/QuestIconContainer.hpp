#pragma once
// The quest row's icon table: one designer-set row per quest type, looked up by the type as given.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Sprite.hpp"
#include "framework/TemplateInitializer.hpp"

namespace zk {

struct QuestIconSetting {
    std::string m_QuestSettingType;
    std::shared_ptr<engine::Sprite> m_QuestIcon;
};

// The table has no row for a quest type.
class MissingQuestIcon : public std::out_of_range {
public:
    explicit MissingQuestIcon(const std::string& type)
        : std::out_of_range("[quests] no icon row for the quest type '" + type + "'") {}
};

class QuestIconContainer : public TemplateInitializer {
public:
    // Designer-set.
    std::vector<QuestIconSetting> m_QuestIconSettings;
    // By type trimmed and in lower case; the first row of a type wins.
    std::map<std::string, QuestIconSetting> m_QuestIconSettingsDictionary;
    bool m_Initialized = false;

    // Builds the table once.
    void Initialize() override;
    // The row stored under `type` exactly as given (callers trim and lower-case it), building the table first
    // when it has not been built. MissingQuestIcon when there is none.
    const QuestIconSetting& GetIconSetting(const std::string& type);

    // Blanks (spaces, tabs, line breaks) trimmed from both ends, ASCII letters in lower case.
    static std::string NormalizeType(const std::string& type);
};

}  // namespace zk
