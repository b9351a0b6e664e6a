#pragma once
// The game-mode picker's widgets: the mode button, the unlock-at label, the unlock reward's claim widget, the
// picker's entry button with its alert, a map entry and the mode pop-up with the mode's maps.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/ChangeModeMiddleware.hpp"
#include "heroes/GameModeData.hpp"
#include "lobby/shell/Popups.hpp"
#include "shop/RewardTracks.hpp"

namespace zk {

class GameModeUnlockAtController : public Controller {
public:
    engine::Ref<engine::Text> m_Text;

    using Controller::Initialize;
    // Shows why the mode is locked.
    void Initialize(const ChangeModeMiddleware& rule);
};

class GameModeUnlockClaimController : public Controller {
public:
    static inline engine::Event<const std::shared_ptr<Zentrik::UnlockModeReward>&> OnClaim;

    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_PrizeImage;
    engine::Ref<engine::Image> m_ShadowPrizeImage;
    engine::Ref<engine::Text> m_RewardName;
    engine::Ref<engine::Button> m_ClaimButton;

    using Controller::Initialize;
    // An UnlockModeReward: its prize, "x<amount> " and the item's label.
    void Initialize(const ParamsPtr& params) override;
    // The claim button: dead at once, then OnClaim with the reward.
    void Claim();
    [[nodiscard]] const std::shared_ptr<Zentrik::UnlockModeReward>& Reward() const { return m_Reward; }

private:
    std::shared_ptr<Zentrik::UnlockModeReward> m_Reward;
};

class GameModeController : public Controller {
public:
    static inline engine::Event<> OnSearchAllSelected;

    engine::Ref<engine::Text> m_GameModeName;
    engine::Ref<engine::Image> m_Background;
    engine::Ref<engine::Image> m_SplashArt;
    engine::Ref<engine::Button> m_GameModeButton;
    engine::Ref<engine::GameObject> m_Soon;
    engine::Ref<GameModeUnlockAtController> m_GameModeUnlockAtController;
    engine::Ref<GameModeUnlockClaimController> m_GameModeUnlockClaimController;
    engine::Ref<engine::GameObject> m_InfoButton;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Initialize(const GameModeDataPtr& mode, CategoryModeDataPtr category,
                    const std::shared_ptr<Zentrik::UnlockModeReward>& reward);
    // Stores the choice; a locked mode stores nothing.
    void Select();
    [[nodiscard]] bool Unlocked() const { return m_Unlocked; }
    [[nodiscard]] bool Unclaimed() const { return m_Unclaimed; }
    [[nodiscard]] const GameModeDataPtr& Mode() const { return m_GameModeData; }
    [[nodiscard]] std::int32_t ModeId() const { return m_ModeId; }

private:
    GameModeDataPtr m_GameModeData;
    CategoryModeDataPtr m_CategoryModeData;
    std::int32_t m_ModeId = 0;
    bool m_Unlocked = true;
    bool m_Unclaimed = false;
};

class ChangeModeButtonController : public Controller {
public:
    engine::Ref<engine::Image> m_ButtonImage;
    engine::Ref<engine::GameObject> m_CircleAlert;
    std::string m_AlertButtonSprite = "button_alert";
    std::string m_NormalButtonSprite = "button_normal";

    using Controller::Initialize;
    // A NativeTypeControllerParams<bool>: the alert look or the normal one.
    void Initialize(const ParamsPtr& params) override;
};

class MapItemController : public Controller {
public:
    engine::Ref<engine::Text> m_MapName;
    engine::Ref<engine::Image> m_MapImage;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Initialize(const MapItemData& map);
};

class ChangeGameModePopupManager : public PopupManager {
public:
    engine::Ref<engine::Text> m_TitleText;
    engine::Ref<engine::Text> m_DescriptionText;
    engine::Ref<engine::GameObject> m_MapTemplate;
    engine::Ref<engine::GameObject> m_MapContainer;

    // A mode that is not enabled leaves the pop-up as it is.
    void InitializeAndOpen(const GameModeController& button);
    [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& Maps() const { return m_MapPool; }

private:
    std::vector<engine::Ref<engine::GameObject>> m_MapPool;
};

}  // namespace zk
