#pragma once
// The engine's localisation: the available locales, the selected locale and its change notice, and the
// string database (tables by name and locale, registered by content, handed out by an asynchronous request
// that completes on a later frame, as an asset load would). Process-wide; main thread only.
//
//   engine::Localization::AddLocale({"en", "English"});
//   engine::Localization::AddTable("UI", "en", {{"play", "Play"}});
//   co_await engine::Localization::InitializeAsync();
//   engine::Localization::SelectLocale("en");
//   std::shared_ptr<const engine::StringTable> ui = co_await engine::Localization::GetTableAsync("UI");
//   if (ui) if (const auto* e = ui->GetEntry("play")) label.SetText(e->value);
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Task.hpp"
#include "engine/localization/Locale.hpp"
#include "engine/localization/StringTable.hpp"

namespace engine {

using StringTablePtr = std::shared_ptr<const StringTable>;

class Localization {
public:
    Localization() = delete;

    // Locales. Adding a locale whose code is already there replaces its name.
    static void AddLocale(Locale locale);
    [[nodiscard]] static std::vector<Locale> AvailableLocales();
    [[nodiscard]] static std::optional<Locale> GetLocale(std::string_view code);

    // The selected locale; nothing until one is selected.
    [[nodiscard]] static std::optional<Locale> SelectedLocale();
    // Selects the available locale with this code and raises OnSelectedLocaleChanged when the selection changes.
    // An unknown code changes nothing: an error line, false.
    static bool SelectLocale(std::string_view code);
    static bool SelectLocale(const Locale& locale) { return SelectLocale(locale.code); }
    // Raised synchronously inside SelectLocale with the new locale.
    static Event<const Locale&> OnSelectedLocaleChanged;

    // The device's language, selected by the initialisation when nothing is selected yet and it is available.
    static void SetStartupLocale(std::string code);
    // The start-up step: completes on a later frame (at once when done before or when no engine runs).
    static Task<void> InitializeAsync();
    [[nodiscard]] static bool IsInitialized();

    // Registers (or replaces) the table of one locale: (key, text) pairs. Empty keys and repeated keys are
    // refused with an error line (the first text of a key is kept); the keys join the table name's shared data.
    static void AddTable(std::string_view tableName, std::string_view localeCode,
                         const std::vector<std::pair<std::string, std::string>>& entries);
    // The id of a key of a table name; nothing when no locale of it has the key.
    [[nodiscard]] static std::optional<TableKeyId> KeyId(std::string_view tableName, std::string_view key);
    // The keys of a table name; nullptr when no table of that name is registered.
    [[nodiscard]] static std::shared_ptr<const SharedTableData> GetSharedTableData(std::string_view tableName);

    // The table of the selected locale (as it is when asked), or of the given locale. Completes on the next
    // frame's continuation phase (at once when no engine runs); a missing table (or no selected locale)
    // completes with nullptr and writes one error line.
    static Task<StringTablePtr> GetTableAsync(std::string tableName);
    static Task<StringTablePtr> GetTableAsync(std::string tableName, std::string localeCode);

    // Forgets every locale, table, the selection and the initialisation (subscribers stay).
    static void Reset();
};

}  // namespace engine
