#pragma once
// The prize wheel of the roulette pop-up: one slot per prize, 45 degrees apart, and a spin stepped once per
// frame: a short backward swing, a free spin until the backend's result is known and 3 s more, then a slowdown
// that brings the won slot to rest under the pointer and raises OnRouletteFinish once. A spin whose request
// failed is ended with Abort(): the wheel stops where it is, the buttons come back, OnRouletteAborted is raised.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SpritesContainer.hpp"
#include "shop/Roulette.hpp"

namespace zk::Zentrik {

// One slot: the prize's picture and "x<amount>".
class RouletteRewardController : public Controller {
public:
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_RewardImage;
    engine::Ref<engine::Text> m_RewardAmount;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] const RouletteRewardPtr& Reward() const { return m_Reward; }

private:
    RouletteRewardPtr m_Reward;
};

class RouletteController : public Controller {
public:
    enum class RotationState { Indefinite = 0, Charge = 1, Slowdown = 2, Stop = 3 };

    static inline engine::Event<const std::shared_ptr<RouletteClaimedRewardCollection>&> OnRouletteFinish;
    // A spin whose result never came: the wheel stopped without a prize.
    static inline engine::Event<> OnRouletteAborted;

    engine::Ref<engine::Transform> m_RewardControllerParent;
    engine::Ref<engine::GameObject> m_RewardControllerTemplate;
    bool m_ShouldRotationStop = false;
    float m_RotationSpeed = 1000.0f;
    // Slot i rests under the pointer at this wheel angle.
    std::vector<float> m_RewardRotations;
    engine::AudioClip m_ClickAudioClip{"roulette_click", 0.05f};
    engine::Ref<engine::Button> m_SpinButton;
    engine::Ref<engine::Button> m_SeeAdButton;
    float m_StopAtRotationAxis = 180.0f;
    bool m_Decelerating = false;
    float m_InitialRotationSpeed = -1.0f;
    float m_ChargeTimer = 0.0f;
    float m_SecondsInterval = 0.5f;
    bool m_CanStop = false;
    bool m_ChargeFinish = false;

    using Controller::Initialize;
    // A RouletteRewardCollection: one slot per prize.
    void Initialize(const ParamsPtr& params) override;
    // Starts a spin (the charge first); false, with nothing started, while the wheel has no slots.
    bool Spin();
    // The result: the wheel will stop on the picked slot (slot 0, with an error line, when none matches).
    void Claim(const std::shared_ptr<RouletteClaimedRewardCollection>& result);
    // Requests the slowdown.
    void Stop();
    // Ends a spin whose result will not come: at rest, buttons shown again in the mode they had.
    void Abort();
    void SetSpinMode();
    void SetAdMode();
    void TurnOnSpinButton();

    [[nodiscard]] RotationState CurrentState() const { return m_CurrentRotationState; }
    [[nodiscard]] float Angle() const { return m_Angle; }
    [[nodiscard]] const std::vector<RouletteRewardPtr>& Rewards() const { return m_Rewards; }
    [[nodiscard]] int Clicks() const { return m_Clicks; }
    // The slot index whose rest angle the wheel is heading for.
    [[nodiscard]] int TargetIndex() const { return m_TargetIndex; }

protected:
    // Every frame: one step of the spin.
    void Update() override;

private:
    void Rotate(float degrees);
    void FreeSpin(float dt);
    void Charge(float dt);
    void Slowdown(float dt);

    std::shared_ptr<RouletteClaimedRewardCollection> m_RouletteClaimedRewardCollection;
    RotationState m_CurrentRotationState = RotationState::Stop;
    float lastRotation = 0.0f;
    float m_Angle = 0.0f;
    std::vector<RouletteRewardPtr> m_Rewards;
    std::vector<engine::Ref<engine::GameObject>> m_Slots;
    engine::InvokeId m_StopInvoke = 0;
    bool m_AdMode = false;
    int m_Clicks = 0;
    int m_TargetIndex = 0;
};

}  // namespace zk::Zentrik
