#pragma once
// The scene's localiser: lookups in the class-wide "UI" table, registered texts and drop-down options that
// it translates again, callbacks run after each translation, and the locale-change notice labels follow.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Task.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

// A drop-down option tied to a table entry.
struct KeyValueSetting {
    int m_Index = 0;                               // the option's position in its drop-down
    engine::TableEntryReference m_LocalizeString;  // the entry, by key or key id
};

struct DropdownLocalizationSettings {
    engine::Ref<engine::Dropdown> m_Dropdown;
    std::vector<KeyValueSetting> m_Values;
};

class DynamicLocalizator final : public engine::Behaviour {
public:
    // Designer-set: the drop-downs to translate.
    std::vector<DropdownLocalizationSettings> m_Dropdowns;

    // The translated text of the entry; the key itself when no table has been taken or it has no such entry.
    [[nodiscard]] std::string GetText(const std::string& key) const;
    // The translated text of the entry with this key id; throws std::out_of_range without a table or entry.
    [[nodiscard]] std::string GetText(engine::TableKeyId id) const;
    // The translated text; nothing without a table or entry.
    [[nodiscard]] static std::optional<std::string> GetTextStatic(const std::string& key);
    // A completed task with the translated text; faulted (std::out_of_range) without a table or entry.
    [[nodiscard]] engine::Task<std::string> GetTextAsync(const std::string& key) const;
    // The class-wide table once taken; otherwise loads "UI", takes it and answers it (no notice raised).
    // Faults (std::runtime_error) when the table cannot be loaded.
    engine::Task<engine::StringTablePtr> Initialize();

    // Registers the text widget under key (its object leaves every other key first); filled by the next translation.
    void Localize(const std::string& key, engine::Text* text);
    // Sets every registered text and drop-down option from the table, then runs the translate callbacks.
    void Translate();
    // Runs after each translation, in the order added.
    void OnTranslate(std::function<void()> callback);
    // Forgets every translate callback.
    void Dispose();

    // A table has been taken (cleared while a locale change is being applied).
    [[nodiscard]] static bool IsInitialized() { return m_Initialized; }
    [[nodiscard]] static const engine::StringTablePtr& LoadedStringTable() { return m_LoadedStringTable; }
    // Raised after a locale change has been applied.
    static engine::Event<> OnLocaleChange;

    // The widgets registered under key that still exist (for inspection).
    [[nodiscard]] std::vector<engine::Text*> TextsOf(const std::string& key) const;

protected:
    // Once, when created: subscribes to the selected-locale notice and to the holder's table notice.
    void Awake() override;
    // Once, when destroyed: removes both subscriptions.
    void OnDestroy() override;

private:
    friend class DynamicLocalizatorInitializer;

    void TakeTable();
    void OnSelectedLocaleChanged(const engine::Locale& locale);
    static engine::Task<void> ApplyLocaleChange(engine::Ref<DynamicLocalizator> self);
    static engine::Task<engine::StringTablePtr> InitializeTable();
    void TranslateDropdown(DropdownLocalizationSettings& settings);

    engine::StringTablePtr m_StringTable;
    std::map<std::string, std::vector<engine::Ref<engine::Text>>> m_Texts;
    std::vector<std::function<void()>> m_OnTranslates;
    engine::EventToken m_LocaleToken = 0;
    engine::EventToken m_TableToken = 0;

    static engine::StringTablePtr m_LoadedStringTable;
    static bool m_Initialized;
};

}  // namespace zk
