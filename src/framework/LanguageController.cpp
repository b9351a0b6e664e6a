/*
 * Applies the chosen UI language and controls the back button of the language screen. The static
 * CanBack decides both: while it is false, the button is hidden and a successful choice loads the
 * next scene.
 */
#include "framework/LanguageController.hpp"

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/localization/Localization.hpp"
#include "framework/LanguageSetterService.hpp"

namespace zk {

bool LanguageController::CanBack = true;

void LanguageController::Awake() {
    if (engine::GameObject* back = m_Back.Get(); back && !CanBack) back->SetActive(false);
}

void LanguageController::Initialize(const ParamsPtr&) {}

void LanguageController::SetLanguage() {
    std::string code = engine::Preferences::GetString(kLanguagePreference, "");
    // A code without a known locale leaves the current language in place.
    if (engine::Localization::GetLocale(code)) engine::Localization::SelectLocale(code);
}

void LanguageController::SelectLanguage(const engine::Locale& locale) {
    // When the choice is not taken, the screen stays open and no scene is loaded.
    if (!StoreAndSelectLanguage(locale)) return;
    if (CanBack) return;
    if (SceneLoader* loader = m_SceneLoader.Get())
        loader->Load(kNextScene);
    else
        engine::Log::Error("[language] LanguageController.m_SceneLoader is not set: \"Auth\" cannot be loaded");
}

}  // namespace zk
