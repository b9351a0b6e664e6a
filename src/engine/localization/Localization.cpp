/*
 * Keeps the registered locales, the selected one and the string tables in one process-wide state,
 * and answers table requests from it. A lookup goes from table name to locale code to an immutable
 * table, and the tables of one name share their key ids. Locales have to be added before they can
 * be selected, whether directly or through the start-up code that InitializeAsync applies. Table
 * requests are resolved when they complete, not when they are made.
 */
#include "engine/localization/Localization.hpp"

#include <algorithm>
#include <map>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

// All locales of one table name, with the key data they share, so a key has the same id in each of
// them.
struct TableSet {
    std::shared_ptr<SharedTableData> shared;
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, StringTablePtr, std::less<>> byLocale;
};

struct LocalizationState {
    std::vector<Locale> locales;
    std::optional<Locale> selected;
    // Held as a bare code because its locale may not be registered yet; it is looked up only at
    // initialization.
    std::string startupCode;
    bool initialized = false;
    std::map<std::string, TableSet, std::less<>> tables;
};

// Built on the first call, so code that runs during static initialization can already register
// locales and tables.
LocalizationState& S() {
    static LocalizationState state;
    return state;
}

// Logs nothing for a missing name or locale; Resolve adds the error line.
StringTablePtr FindTable(std::string_view tableName, std::string_view localeCode) {
    auto set = S().tables.find(tableName);
    if (set == S().tables.end()) return nullptr;
    auto table = set->second.byLocale.find(localeCode);
    return table == set->second.byLocale.end() ? nullptr : table->second;
}

// The request's answer, written when it completes: the table or one error line.
StringTablePtr Resolve(const std::string& tableName, const std::string& localeCode) {
    if (localeCode.empty()) {
        Log::Error("[localization] no locale is selected: string table '" + tableName + "' cannot be loaded");
        return nullptr;
    }
    StringTablePtr table = FindTable(tableName, localeCode);
    if (!table) Log::Error("[localization] no string table '" + tableName + "' for locale '" + localeCode + "'");
    return table;
}

void SelectStartupLocale() {
    LocalizationState& s = S();
    // Set before the selection, so handlers of the change event already see IsInitialized() as
    // true.
    s.initialized = true;
    // A locale selected before initialization wins over the start-up code.
    if (s.selected || s.startupCode.empty()) return;
    // The GetLocale test makes an unregistered start-up code leave the selection empty without
    // SelectLocale's error line.
    if (Localization::GetLocale(s.startupCode)) Localization::SelectLocale(s.startupCode);
}

}  // namespace

Event<const Locale&> Localization::OnSelectedLocaleChanged;

void Localization::AddLocale(Locale locale) {
    if (locale.code.empty()) {
        Log::Error("[localization] a locale needs a code");
        return;
    }
    auto& locales = S().locales;
    // Equality compares codes only, so adding "en" again replaces its display name and keeps its
    // place in the list.
    auto it = std::find(locales.begin(), locales.end(), locale);
    if (it != locales.end())
        *it = std::move(locale);
    else
        locales.push_back(std::move(locale));
}

std::vector<Locale> Localization::AvailableLocales() { return S().locales; }

std::optional<Locale> Localization::GetLocale(std::string_view code) {
    for (const Locale& l : S().locales)
        if (l.code == code) return l;
    return std::nullopt;
}

std::optional<Locale> Localization::SelectedLocale() { return S().selected; }

bool Localization::SelectLocale(std::string_view code) {
    std::optional<Locale> locale = GetLocale(code);
    if (!locale) {
        Log::Error("[localization] unknown locale '" + std::string(code) + "': the selection is unchanged");
        return false;
    }
    // Selecting the current code again counts as success but raises no event.
    if (S().selected == locale) return true;
    S().selected = locale;
    // The state is updated first, so handlers that read SelectedLocale() get the new locale. They
    // receive the local copy, which stays valid even if a handler selects another locale or calls
    // Reset.
    OnSelectedLocaleChanged.Invoke(*locale);
    return true;
}

void Localization::SetStartupLocale(std::string code) { S().startupCode = std::move(code); }

bool Localization::IsInitialized() { return S().initialized; }

Task<void> Localization::InitializeAsync() {
    if (S().initialized) co_return;
    // Like a real package, the start-up finishes on a later frame; without an engine there is no later frame.
    if (Engine::TryCurrent()) co_await Yield();
    // Checked again after the wait: two callers can both pass the first test, and only the one
    // that resumes first may apply the start-up locale.
    if (!S().initialized) SelectStartupLocale();
}

void Localization::AddTable(std::string_view tableName, std::string_view localeCode,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
    if (tableName.empty() || localeCode.empty()) {
        Log::Error("[localization] a string table needs a name and a locale code");
        return;
    }
    TableSet& set = S().tables[std::string(tableName)];
    // The first locale registered under a name creates the key data; later ones add to it.
    if (!set.shared) set.shared = std::make_shared<SharedTableData>(std::string(tableName));
    std::map<TableKeyId, StringTableEntry> byId;
    for (const auto& [key, value] : entries) {
        if (key.empty()) {
            Log::Error("[localization] string table '" + std::string(tableName) + "' (" + std::string(localeCode) +
                       "): an entry without a key is skipped");
            continue;
        }
        // A repeated key yields the id it already has, which is how duplicates show: for "ok"
        // given as "OK" and then "Okay", the second emplace fails and "OK" stays.
        TableKeyId id = set.shared->AddKey(key);
        if (!byId.emplace(id, StringTableEntry{id, key, value}).second)
            Log::Error("[localization] string table '" + std::string(tableName) + "' (" + std::string(localeCode) +
                       "): key '" + key + "' given twice, the first text is kept");
    }
    // Replaces the locale's whole table rather than merging into it; whoever still holds the
    // earlier pointer keeps the earlier texts.
    set.byLocale[std::string(localeCode)] =
        std::make_shared<const StringTable>(set.shared, std::string(localeCode), std::move(byId));
}

// The id belongs to the table name, so a key is found even when only one of its locales has a text
// for it.
std::optional<TableKeyId> Localization::KeyId(std::string_view tableName, std::string_view key) {
    auto set = S().tables.find(tableName);
    if (set == S().tables.end()) return std::nullopt;
    return set->second.shared->IdOf(key);
}

std::shared_ptr<const SharedTableData> Localization::GetSharedTableData(std::string_view tableName) {
    auto set = S().tables.find(tableName);
    return set == S().tables.end() ? nullptr : set->second.shared;
}

Task<StringTablePtr> Localization::GetTableAsync(std::string tableName) {
    // The locale is fixed at the call, so a switch made while the request is pending does not
    // affect it. With none selected, the empty code makes Resolve log the error and return
    // nullptr.
    std::string code = S().selected ? S().selected->code : std::string();
    return GetTableAsync(std::move(tableName), std::move(code));
}

Task<StringTablePtr> Localization::GetTableAsync(std::string tableName, std::string localeCode) {
    Engine* engine = Engine::TryCurrent();
    // Without an engine there is no queue to post to, so the answer is computed at once.
    if (!engine) return Task<StringTablePtr>::FromResult(Resolve(tableName, localeCode));
    TaskCompletionSource<StringTablePtr> done;
    // Looked up when the load "finishes", so content registered meanwhile is found, as a real load would.
    engine->Post([done, tableName = std::move(tableName), localeCode = std::move(localeCode)]() mutable {
        done.TrySetResult(Resolve(tableName, localeCode));
    });
    return done.Task();
}

// Raises no change event and leaves the event's subscribers in place; tables already handed out
// live on through their shared pointers.
void Localization::Reset() {
    LocalizationState& s = S();
    s.locales.clear();
    s.selected.reset();
    s.startupCode.clear();
    s.initialized = false;
    s.tables.clear();
}

}  // namespace engine
