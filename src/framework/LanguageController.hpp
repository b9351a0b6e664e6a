#pragma once
// The language screen other flows open. With CanBack cleared (the older first-run road) it has no back button
// and moves on to "Auth" through its scene loader (so the transition cover plays) once a language is chosen;
// otherwise it keeps the button and stays open.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/localization/Locale.hpp"
#include "framework/Controller.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

class LanguageController : public Controller {
public:
    // The scene that follows a choice made with CanBack cleared.
    static constexpr const char* kNextScene = "Auth";
    // True when the process starts; the older first-run quality screen clears it.
    static bool CanBack;

    // Designer-set: the scene's loader and the back button's object.
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_Back;

    using Controller::Initialize;
    // Does nothing (the screen does not announce itself loaded).
    void Initialize(const ParamsPtr& params) override;
    // Selects the available locale whose code is stored under "language"; nothing when there is none.
    void SetLanguage();
    // A language button: stores "language", selects the locale and, with CanBack cleared, loads "Auth"
    // through m_SceneLoader (an error line when it is not set).
    // An unknown locale is refused with an error line: nothing is stored and the screen stays.
    void SelectLanguage(const engine::Locale& locale);

protected:
    // Once, when created: hides the back button unless CanBack is set.
    void Awake() override;
};

}  // namespace zk
