#pragma once
// A season button of the battle-pass screen, and the season-change notice, which is also raised after every
// battle-pass change on the backend (the screen's reload signal). The button marks the season the screen shows:
// the mark moves once that season's load succeeded, never on the request alone.
#include <cstdint>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk::Zentrik {

class BattlePassSeassonButtonController : public Controller {
public:
    // The season chosen (or changed on the backend).
    static inline engine::Event<std::int32_t> OnChange;

    std::int32_t m_Seasson = 1;
    engine::Ref<engine::Image> m_ButtonImage;
    std::string m_SelectedSprite = "season_selected";
    std::string m_UnselectedSprite = "season_unselected";

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    // The button: asks for its season (also the one shown, which reloads it).
    void ChangeBattlePassSeasson();
    // Marks the button when `seasson` is its own.
    void OnSeassonChange(std::int32_t seasson);
    [[nodiscard]] bool Selected() const { return m_ButtonImage && m_ButtonImage->SpriteId() == m_SelectedSprite; }

protected:
    // Before the first update: marks the shown season and follows the loads.
    void Start() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    engine::EventToken m_LoadedToken{};
};

}  // namespace zk::Zentrik
