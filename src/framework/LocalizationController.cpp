/*
 * Fills one label from a localisation record and refills it when the locale changes. Initialize
 * hands the record to a coroutine that waits for the text table, while Localize writes at once;
 * both end in Show, which keeps the record for later rebuilds. A generation counter raised by both
 * decides which fill may still write, so a slow older one cannot replace a newer text.
 */
#include "framework/LocalizationController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "framework/DynamicLocalizatorInitializer.hpp"

namespace zk {

namespace {

constexpr int kReadinessPollMs = 10;

std::string Translated(const std::string& key) { return DynamicLocalizator::GetTextStatic(key).value_or(key); }

// Placeholders are replaced after the three parts are joined, so they work in the prefix and
// suffix too: prefix "+", translation "{n} coins" and n = "5" give "+5 coins". An inserted value
// that holds a later name's placeholder is itself replaced in that later pass.
std::string Compose(const LocalizationParams& params, const std::string& translated) {
    std::string text = params.Prepend() + translated + params.Append();
    if (const auto& map = params.GetParams(); map && !map->empty())
        for (const auto& [name, value] : *map) text = LocalizationController::ReplacePlaceholder(text, name, value);
    return text;
}

}  // namespace

std::string LocalizationController::ReplacePlaceholder(std::string input, const std::string& key,
                                                       const std::string& replacement) {
    const std::string placeholder = "{" + key + "}";
    // The search resumes behind the inserted text, so replacing "{a}" by "{a}" still ends: a hit
    // at 0 continues at 3.
    for (std::size_t at = input.find(placeholder); at != std::string::npos;
         at = input.find(placeholder, at + replacement.size())) {
        input.replace(at, placeholder.size(), replacement);
    }
    return input;
}

std::string LocalizationController::BuildText(const LocalizationParams& params) {
    return Compose(params, Translated(params.I18Label()));
}

void LocalizationController::Initialize(const ParamsPtr& params) {
    auto localization = std::dynamic_pointer_cast<const LocalizationParams>(params);
    if (!localization) {
        engine::Log::Error("[localization] '" + GetGameObject().Path() +
                           "' was given no LocalizationParams: its text is unchanged");
        return;
    }
    Fill(this, std::move(localization), ++m_Generation);
}

// Static, with its own reference and a shared record, because the widget and the caller's pointer
// may be gone when the wait ends.
engine::FireAndForget LocalizationController::Fill(engine::Ref<LocalizationController> self,
                                                   std::shared_ptr<const LocalizationParams> params,
                                                   std::uint64_t generation) {
    if (!DynamicLocalizatorInitializer::IsInitialized()) DynamicLocalizatorInitializer::Initialize();
    while (DynamicLocalizatorInitializer::IsInitializing()) {
        co_await engine::DelayMs(kReadinessPollMs);
        // Gone, or a newer fill took over: this one must not overwrite it.
        if (!self || self->m_Generation != generation) co_return;
    }
    if (!self || self->m_Generation != generation) co_return;
    self->Show(params, BuildText(*params));
    // Token 0 means not subscribed; the test keeps repeated fills to one subscription.
    if (self->m_LocaleToken == 0)
        self->m_LocaleToken =
            DynamicLocalizator::OnLocaleChange.Add(self.Get(), &LocalizationController::OnLocaleChanged);
}

void LocalizationController::Localize(const LocalizationParams& params) {
    ++m_Generation;  // a fill still waiting would put older params back
    Show(std::make_shared<const LocalizationParams>(params), BuildText(params));
}

void LocalizationController::Show(std::shared_ptr<const LocalizationParams> params, const std::string& text) {
    m_Params = std::move(params);
    if (engine::Text* label = m_Text.Get())
        label->SetText(text);
    else
        engine::Log::Error("[localization] '" + GetGameObject().Path() + "' has no text widget to show '" + text + "'");
}

// Asks the table directly, since BuildText would fall back to the raw key.
void LocalizationController::OnLocaleChanged() {
    if (!m_Params) return;
    // The label keeps its text when the new table has no entry for the key.
    std::optional<std::string> translated = DynamicLocalizator::GetTextStatic(m_Params->I18Label());
    if (!translated) return;
    if (engine::Text* label = m_Text.Get()) label->SetText(Compose(*m_Params, *translated));
}

void LocalizationController::OnDestroy() {
    if (m_LocaleToken != 0) DynamicLocalizator::OnLocaleChange.Remove(m_LocaleToken);
    m_LocaleToken = 0;
}

}  // namespace zk
