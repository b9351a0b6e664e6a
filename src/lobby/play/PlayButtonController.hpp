#pragma once
// The lobby's play button: it shows the selected game mode and starts the road into a match through the
// game starter. The private-room widget only holds its inputs; the scene binds its buttons to the game
// starter (CreatePrivate with the create input's text, PlayPrivate with the enter input's).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/Params.hpp"
#include "heroes/GameModeData.hpp"
#include "match/flow/GameStarterService.hpp"

namespace zk {

class PlayButton : public Params {
public:
    PlayButton(CategoryModeDataPtr category, GameModeDataPtr mode)
        : m_CategoryModeData(std::move(category)), m_GameModeData(std::move(mode)) {}
    [[nodiscard]] const CategoryModeDataPtr& CategoryModeData() const { return m_CategoryModeData; }
    [[nodiscard]] const GameModeDataPtr& GameModeData() const { return m_GameModeData; }

private:
    CategoryModeDataPtr m_CategoryModeData;
    GameModeDataPtr m_GameModeData;
};

struct PlayButtonIconStruct {
    engine::Ref<engine::GameObject> m_Icon;  // the icon's object
    std::int32_t m_GameModeId = 0;
    [[nodiscard]] const engine::Ref<engine::GameObject>& Icon() const { return m_Icon; }
    [[nodiscard]] std::int32_t GameModeId() const { return m_GameModeId; }
};

class PlayButtonController : public Controller {
public:
    static constexpr const char* kLoaderScene = GameStarterService::kLoaderScene;

    // Designer-set.
    std::vector<PlayButtonIconStruct> m_PlayButtonIcons;
    engine::Ref<engine::Text> m_GameMode;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<GameStarterService> m_GameStarterService;  // empty: the process's starter

    // A PlayButton: the button becomes interactable and shows the mode's short name and icon (the first icon
    // when no entry carries the mode). Reports nothing loaded.
    void Initialize(const ParamsPtr& params) override;
    using Controller::Initialize;
    // Bound to the button.
    void StartGame();
    // Fills the button again from the stored mode choice.
    void OnModeSelected();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static engine::FireAndForget StartRoad(engine::Ref<PlayButtonController> self,
                                           engine::Ref<GameStarterService> starter);
};

class PrivateRoomController : public Controller {
public:
    engine::Ref<engine::InputField> m_CreatePrivateRoomCodeInput;
    engine::Ref<engine::InputField> m_EnterPrivateRoomCodeInput;
    engine::Ref<engine::GameObject> m_CreatePrivateRoomButton;
    engine::Ref<engine::GameObject> m_EnterPrivateRoomButton;

    void Initialize(const ParamsPtr& /*params*/) override {}
    using Controller::Initialize;
};

}  // namespace zk
