#pragma once
// The battle-pass screen's widgets: the grid (container, step container, step columns with one reward cell
// per track, level labels and the purchase-level button), the track purchaser buttons, the scroll to the
// current level, and the animations after a level purchase (button bubble and shrink, then the slider +1,
// whose end reloads the screen).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SpritesContainer.hpp"
#include "shop/BattlePass.hpp"

namespace zk::Zentrik {

class BattlePassClaimService;
class BattlePassPointPurchaseService;
class BattlePassPurchaseService;

// One reward cell: the step's prize, its claimed mark and its claim button.
class BattlePassRewardController : public Controller {
public:
    static constexpr std::int32_t kNoStep = 99999;

    engine::Ref<engine::Button> m_RewardButton;
    engine::Ref<engine::Image> m_RewardImage;
    engine::Ref<engine::Text> m_RewardName;
    engine::Ref<engine::CanvasGroup> m_ClaimedImage;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<BattlePassClaimService> m_ClaimService;
    engine::Ref<engine::CanvasGroup> m_SkinGlow;
    engine::Ref<engine::CanvasGroup> m_HeroEffect;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

    using Controller::Initialize;
    void Initialize(const BattlePassRewardPtr& reward);
    // No prize: hidden and dead.
    void Empty();
    // The claim button: asks the claim of an unclaimed step (the service ignores a step already being claimed).
    void Claim();

    [[nodiscard]] std::int32_t Step() const;
    [[nodiscard]] bool IsEmpty() const { return m_Empty; }
    [[nodiscard]] bool IsFree() const;
    [[nodiscard]] bool Locked() const;
    [[nodiscard]] bool Claimed() const;
    [[nodiscard]] const BattlePassRewardPtr& Reward() const { return m_Reward; }
    // The name text of a prize: the hero's name, the skin's name, else "x<amount> " and the item's label.
    [[nodiscard]] static std::string NameOf(const BattlePassReward& reward);

private:
    BattlePassRewardPtr m_Reward;
    bool m_Empty = false;
};

class BattlePassLevelController : public Controller {
public:
    engine::Ref<engine::Text> m_LevelNumber;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    // Shows level + 1.
    void Configure(std::int32_t level, std::int32_t unlocked);
};

// The button that buys the next level, shown in the column of the current level only.
class BattlePassPurchaseLevelController : public Controller {
public:
    static constexpr std::int32_t kMaxPoints = 150;

    engine::Ref<engine::GameObject> m_Slot;
    engine::Ref<BattlePassPointPurchaseService> m_BattlePassPointPurchaseService;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    engine::Ref<engine::Button> m_Button;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Configure(std::int32_t points, std::int32_t step);
    // Opacity 1 (the button's reaction is left as it is).
    void Activate() override;
    // Opacity 0 and dead.
    void Deactivate() override;
    void Purchase();
    [[nodiscard]] bool IsActive() const { return m_IsActived; }

private:
    bool m_IsActived = false;
};

// One step column: level label, purchase-level button and one cell per track.
class BattlePassStepController : public Controller {
public:
    engine::Ref<BattlePassRewardController> m_FreeBattlePassRewardController;
    engine::Ref<BattlePassRewardController> m_GoldBattlePassRewardController;
    engine::Ref<BattlePassRewardController> m_CryptoBattlePassRewardController;
    engine::Ref<BattlePassLevelController> m_BattlePassLevelController;
    engine::Ref<BattlePassPurchaseLevelController> m_BattlePassPurchaseLevelController;
    // The CRYPTO row, shown in the three-row layout.
    engine::Ref<engine::GameObject> m_CryptoRewardSlotContainer;

    using Controller::Initialize;
    // [FREE step, GOLD step, CRYPTO step or none, 0-based index, points].
    void Initialize(const std::vector<ParamsPtr>& params) override;
};

class BattlePassNormalContainerController : public Controller {
public:
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::GameObject> m_GoldLockedBattlePass;
    std::vector<engine::Ref<BattlePassStepController>> m_BattlePassStepController;

    using Controller::Initialize;
    // [FREE, GOLD, CRYPTO or none]; fails when there are fewer columns than steps.
    void Initialize(const std::vector<ParamsPtr>& params) override;
};

// The grid the service fills: the layout (two rows, or three for a crypto wallet) and the locked overlays.
class BattlePassContainerController : public Controller {
public:
    engine::Ref<BattlePassNormalContainerController> m_BattlePassNormalContainerController;
    engine::Ref<engine::GameObject> m_LeftCryptoTicket;
    engine::Ref<engine::GameObject> m_GoldLockedPass;
    engine::Ref<engine::GameObject> m_CryptoLockedPass;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

    using Controller::Initialize;
    // [FREE, GOLD, CRYPTO, Profile].
    void Initialize(const std::vector<ParamsPtr>& params) override;
    [[nodiscard]] bool CryptoLayout() const { return m_Crypto; }

private:
    bool m_Crypto = false;
};

// A button that buys the GOLD or the CRYPTO track.
class BattlePassPurchaserController : public Controller {
public:
    engine::Ref<BattlePassPurchaseService> m_Service;
    Zentrik::BattlePassType m_BattlePassType = Zentrik::BattlePassType::GOLD;
    std::int32_t m_Price = 0;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Purchase();
    [[nodiscard]] Zentrik::BattlePassType BattlePassType() const { return m_BattlePassType; }
    [[nodiscard]] std::int32_t Price() const { return m_Price; }
};

// Scrolls the strip to the player's level of the season the screen shows, over 2 s.
class BattlePassScrollToCurrentController : public Controller {
public:
    engine::Ref<engine::ScrollRect> m_NormalScrollRect;
    engine::Ref<engine::ScrollRect> m_CryptoScrollRect;

    // The scroll's progress, shared by every instance.
    static inline float t = 0.0f;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Scroll();
    void ScrollTo(std::int32_t level);
    [[nodiscard]] bool Animating() const { return m_Animate; }

protected:
    // When created: the scroll view of the player's layout.
    void Awake() override;
    // Every frame: moves toward the target while scrolling.
    void Update() override;

private:
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    float m_Current = 0.0f;
    float m_Next = 0.0f;
    bool m_Animate = false;
};

// After a level purchase, on the column that shows the purchase slot: bubble up, shrink away.
class BattlePassButtonPurchaseAnimationController : public Core {
public:
    engine::Ref<engine::GameObject> m_Slot;
    engine::Ref<engine::Transform> m_ButtonRectTransform;

    static inline engine::Event<> OnBattlePassButtonPurchaseAnimationScaleDown;

protected:
    // When created: follows the level purchases.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::Routine Animate(engine::Ref<BattlePassButtonPurchaseAnimationController> self);
    engine::EventToken m_PurchasedToken{};
};

// Then the level slider advances by one; its end reloads the screen.
class BattlePassSliderPuchaseAnimationController : public Core {
public:
    engine::Ref<engine::Slider> m_Slider;

    static inline engine::Event<> OnBattlePassSliderPurchaseAnimationIncreased;

protected:
    // When created: follows the end of the button animation.
    void Awake() override;
    // When destroyed: stops following it.
    void OnDestroy() override;

private:
    static engine::Routine Animate(engine::Ref<BattlePassSliderPuchaseAnimationController> self);
    engine::EventToken m_ScaleDownToken{};
};

}  // namespace zk::Zentrik
