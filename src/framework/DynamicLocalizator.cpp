/*
 * Translates registered texts and drop-down options from one string table shared by all
 * localisers. The table arrives in two ways: InitializeTable loads it on request, or TakeTable
 * copies it from the initializer when that raises its notice, and then translates. A locale change
 * starts a task that waits for the new table, takes it if the notice has not already done so, and
 * raises OnLocaleChange last. Widgets, callbacks and listeners can destroy the localiser while it
 * works, so the code holds Refs and checks them after such calls.
 */
#include "framework/DynamicLocalizator.hpp"

#include <stdexcept>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/DynamicLocalizatorInitializer.hpp"

namespace zk {

engine::StringTablePtr DynamicLocalizator::m_LoadedStringTable;
bool DynamicLocalizator::m_Initialized = false;
engine::Event<> DynamicLocalizator::OnLocaleChange;

namespace {

// Returns the exception instead of throwing it, so that one lookup can throw it and the other can
// store it in a faulted task.
std::out_of_range MissingEntry(const std::string& what) {
    return std::out_of_range("[localization] no entry " + what + " in the string table '" + kUiStringTable + "'" +
                             (DynamicLocalizator::LoadedStringTable() ? "" : " (no table has been loaded)"));
}

}  // namespace

// An entry whose text is empty still counts as found and gives an empty string, not nullopt.
std::optional<std::string> DynamicLocalizator::GetTextStatic(const std::string& key) {
    if (!m_LoadedStringTable) return std::nullopt;
    const engine::StringTableEntry* entry = m_LoadedStringTable->GetEntry(key);
    if (!entry) return std::nullopt;
    return entry->value;
}

std::string DynamicLocalizator::GetText(const std::string& key) const { return GetTextStatic(key).value_or(key); }

std::string DynamicLocalizator::GetText(engine::TableKeyId id) const {
    const engine::StringTableEntry* entry = m_LoadedStringTable ? m_LoadedStringTable->GetEntry(id) : nullptr;
    if (!entry) throw MissingEntry("with id " + std::to_string(id));
    return entry->value;
}

// Not a coroutine: the lookup happens during the call, and a missing entry shows up when the task
// is awaited.
engine::Task<std::string> DynamicLocalizator::GetTextAsync(const std::string& key) const {
    std::optional<std::string> text = GetTextStatic(key);
    if (!text) return engine::Task<std::string>::FromException(std::make_exception_ptr(MissingEntry("'" + key + "'")));
    return engine::Task<std::string>::FromResult(std::move(*text));
}

engine::Task<engine::StringTablePtr> DynamicLocalizator::Initialize() { return InitializeTable(); }

// Static, so a load under way does not depend on the localiser that asked for it. It sets the
// class-wide table but neither this localiser's m_StringTable nor any text.
engine::Task<engine::StringTablePtr> DynamicLocalizator::InitializeTable() {
    if (m_LoadedStringTable) co_return m_LoadedStringTable;
    engine::StringTablePtr table = co_await engine::Localization::GetTableAsync(kUiStringTable);
    if (!table)
        throw std::runtime_error(std::string("[localization] the string table '") + kUiStringTable +
                                 "' could not be loaded");
    m_LoadedStringTable = table;
    m_Initialized = true;
    co_return table;
}

void DynamicLocalizator::Localize(const std::string& key, engine::Text* text) {
    if (!text) {
        engine::Log::Error("[localization] Localize('" + key + "') without a text widget");
        return;
    }
    const engine::GameObject* object = &text->GetGameObject();
    // Compares objects, not widgets: a text registered under "a" and then under "b" leaves "a", as
    // does any other text on the same object. Entries whose widget no longer exists are dropped in
    // the same pass.
    for (auto& [_, widgets] : m_Texts)
        std::erase_if(widgets,
                      [object](const engine::Ref<engine::Text>& w) { return !w || &w->GetGameObject() == object; });
    auto& list = m_Texts[key];
    for (const auto& w : list)
        if (w.Get() == text) return;
    list.emplace_back(text);
}

std::vector<engine::Text*> DynamicLocalizator::TextsOf(const std::string& key) const {
    std::vector<engine::Text*> out;
    auto it = m_Texts.find(key);
    if (it == m_Texts.end()) return out;
    for (const auto& w : it->second)
        if (w) out.push_back(w.Get());
    return out;
}

void DynamicLocalizator::Translate() {
    // Setting a text or switching a widget may run code that destroys this localiser; the check
    // after the loop keeps the members below from being touched then.
    engine::Ref<DynamicLocalizator> self(this);
    // Snapshots: re-enabling a widget or a callback may register texts or callbacks.
    auto texts = m_Texts;
    for (const auto& [key, widgets] : texts) {
        for (const auto& widget : widgets) {
            if (!widget) continue;
            widget->SetText(GetText(key));
            // Off and on again so that it lays itself out; a widget switched off stays off.
            if (widget && widget->Enabled()) {
                widget->SetEnabled(false);
                if (widget) widget->SetEnabled(true);
            }
        }
    }
    if (!self) return;
    for (auto& settings : m_Dropdowns) TranslateDropdown(settings);
    // Because the copy is what runs, a callback that calls Dispose does not stop the ones after it
    // in this round, and one added now first runs at the next translation.
    auto callbacks = m_OnTranslates;
    for (const auto& callback : callbacks)
        if (callback) callback();
}

// Works on a copy of the options and hands it back whole. A setting with m_Index 2 applies to the
// third option; if two settings name the same index the first wins, and an index beyond the list
// is ignored.
void DynamicLocalizator::TranslateDropdown(DropdownLocalizationSettings& settings) {
    engine::Dropdown* dropdown = settings.m_Dropdown.Get();
    if (!dropdown) return;
    const engine::SharedTableData* shared = m_LoadedStringTable ? &m_LoadedStringTable->SharedData() : nullptr;
    std::vector<engine::DropdownOption> options = dropdown->Options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const KeyValueSetting* setting = nullptr;
        for (const auto& s : settings.m_Values)
            if (s.m_Index == static_cast<int>(i)) {
                setting = &s;
                break;
            }
        // An option without a setting, or whose entry cannot be named, keeps its text.
        if (!setting) continue;
        std::optional<std::string> key = setting->m_LocalizeString.ResolveKeyName(shared);
        if (key) options[i].text = GetText(*key);
    }
    // The selection is read before the options are replaced and put back without notifying, so a
    // translation is not reported as a choice by the player.
    int value = dropdown->Value();
    dropdown->SetOptions(std::move(options));
    dropdown->SetValueWithoutNotify(value);
    dropdown->RefreshShownValue();
}

void DynamicLocalizator::OnTranslate(std::function<void()> callback) {
    if (callback) m_OnTranslates.push_back(std::move(callback));
}

// Registered texts and drop-downs stay and are still translated.
void DynamicLocalizator::Dispose() { m_OnTranslates.clear(); }

void DynamicLocalizator::Awake() {
    m_LocaleToken =
        engine::Localization::OnSelectedLocaleChanged.Add(this, &DynamicLocalizator::OnSelectedLocaleChanged);
    m_TableToken =
        DynamicLocalizatorInitializer::OnDynamicLocalizatorTableInitialized.Add(this, &DynamicLocalizator::TakeTable);
}

void DynamicLocalizator::OnDestroy() {
    engine::Localization::OnSelectedLocaleChanged.Remove(m_LocaleToken);
    DynamicLocalizatorInitializer::OnDynamicLocalizatorTableInitialized.Remove(m_TableToken);
}

// Runs from the initializer's notice or from ApplyLocaleChange. m_StringTable records which table
// this localiser took last, which is how the latter tells whether the notice has already reached
// it.
void DynamicLocalizator::TakeTable() {
    m_StringTable = DynamicLocalizatorInitializer::LoadedStringTable();
    m_LoadedStringTable = m_StringTable;
    m_Initialized = m_LoadedStringTable != nullptr;
    Translate();
}

void DynamicLocalizator::OnSelectedLocaleChanged(const engine::Locale&) {
    // Cleared before the load starts, so the flag becomes true again only when a table is taken.
    m_Initialized = false;
    engine::Forget(ApplyLocaleChange(this));
}

engine::Task<void> DynamicLocalizator::ApplyLocaleChange(engine::Ref<DynamicLocalizator> self) {
    // The table of the new locale is loaded before the texts are applied again; every localiser waits for the
    // same load. A successful load already made every localiser take the table (its notice).
    engine::StringTablePtr table = co_await DynamicLocalizatorInitializer::ReloadForSelectedLocale();
    (void)table;
    // The localiser may have been destroyed during the load, for example with its scene.
    if (!self) co_return;
    // When the notice has run, the flag is set and both tables match, so the texts are not
    // translated a second time. Otherwise the table is taken here.
    if (!m_Initialized || self->m_StringTable != DynamicLocalizatorInitializer::LoadedStringTable()) self->TakeTable();
    // Checked again because TakeTable translates, and a translate callback may destroy this
    // localiser.
    if (!self) co_return;
    // Each surviving localiser raises this for itself, so with two of them a listener is called
    // twice for one locale change.
    OnLocaleChange.Invoke();
}

}  // namespace zk
