/*
 * Builds the prize wheel and turns it frame by frame, from the first push to the rest on the won
 * slot. Initialize lays out the slots and has to run before Spin is accepted. Spin starts the
 * states that Update steps through: Charge, Indefinite, Slowdown, Stop. Claim brings the result
 * while the wheel turns and sets the target angle; it must come after Spin, which clears the flag
 * Claim raises. A finished turn raises OnRouletteFinish with the result, while Abort raises
 * OnRouletteAborted instead.
 */
#include "shop/RouletteController.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/PlayClip.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/TextFormat.hpp"

namespace zk::Zentrik {

namespace {

constexpr float kSlotStep = 45.0f;
constexpr float kStopDelaySeconds = 3.0f;

void Diagnostic(const char* event, const char* description) {
    const auto user = SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId);
    ServerEventDispatcher::Send(event, description, user);
}

// Brings an angle into [0, 360): -45 gives 315 and 765 gives 45. The last test covers a tiny
// negative remainder, where adding 360 rounds to exactly 360.
float Wrapped(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

}  // namespace

// Without a prize item the picture and the amount keep what they had, but the cell is still
// activated.
void RouletteRewardController::Initialize(const ParamsPtr& params) {
    m_Reward = std::dynamic_pointer_cast<RouletteReward>(params);
    const InventoryItemPtr item = m_Reward ? m_Reward->Reward() : nullptr;
    if (item) {
        if (m_SpritesContainer && m_RewardImage) m_SpritesContainer->SetPrizeSpriteAsync(m_RewardImage, item->ItemId());
        if (m_RewardAmount) m_RewardAmount->SetText("x" + TextFormat::Shortest(item->ItemAmount()));
    }
    Controller::Initialize(params);
    Activate();
}

void RouletteController::Initialize(const ParamsPtr& params) {
    Controller::Initialize(params);
    const auto collection = std::dynamic_pointer_cast<RouletteRewardCollection>(params);
    // A null collection is only reported, so the wheel keeps the slots and prizes it had.
    if (!collection) {
        Diagnostic("roulette_collection_null", "Collection is null");
        return;
    }
    for (const engine::Ref<engine::GameObject>& slot : m_Slots)
        if (slot) engine::Destroy(slot.Get());
    m_Slots.clear();
    m_Rewards = collection->Rewards();
    float angle = 0.0f;
    for (const RouletteRewardPtr& reward : m_Rewards) {
        if (!reward) {
            Diagnostic("roulette_reward_null", "Roulette reward is null");
            continue;
        }
        if (!m_RewardControllerTemplate) break;
        engine::GameObject* copy =
            engine::Instantiate(*m_RewardControllerTemplate,
                                m_RewardControllerParent ? &m_RewardControllerParent->GetGameObject() : nullptr);
        if (!copy) break;
        copy->SetActive(true);
        copy->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, angle});
        if (auto* slot = copy->GetComponent<RouletteRewardController>()) slot->Initialize(reward);
        m_Slots.emplace_back(copy);
        // Placed slots lie at 0, -45, -90 and so on, so eight of them fill the circle.
        angle -= kSlotStep;
    }
    // Until Claim picks a prize the target is the first slot. The axis lies 180 degrees past the
    // rest angle because Slowdown brakes over the half turn that follows the axis.
    m_StopAtRotationAxis = (m_RewardRotations.empty() ? 0.0f : m_RewardRotations[0]) + 180.0f;
    // -1 marks a speed that was not saved yet: the first Initialize keeps the configured one,
    // which Spin restores for each turn.
    if (m_InitialRotationSpeed == -1.0f) m_InitialRotationSpeed = m_RotationSpeed;
}

bool RouletteController::Spin() {
    // Before its slots arrived the wheel has nothing to stop on and no speed of its own.
    if (m_Rewards.empty() || m_InitialRotationSpeed < 0.0f) {
        engine::Log::Error("[roulette] a spin was asked before the wheel had its prizes");
        return false;
    }
    // A stop still pending from an earlier turn would end this one too soon.
    if (m_StopInvoke) CancelInvoke(m_StopInvoke);
    m_StopInvoke = 0;
    if (m_SpinButton) m_SpinButton->GetGameObject().SetActive(false);
    if (m_SeeAdButton) m_SeeAdButton->GetGameObject().SetActive(false);
    m_ShouldRotationStop = m_Decelerating = m_CanStop = m_ChargeFinish = false;
    m_RotationSpeed = m_InitialRotationSpeed;
    m_CurrentRotationState = RotationState::Charge;
    return true;
}

void RouletteController::Claim(const std::shared_ptr<RouletteClaimedRewardCollection>& result) {
    m_RouletteClaimedRewardCollection = result;
    int index = -1;
    const std::string picked = result && result->Picked() ? result->Picked()->Id() : std::string();
    for (std::size_t i = 0; i < m_Rewards.size(); ++i)
        if (m_Rewards[i] && m_Rewards[i]->Id() == picked) index = static_cast<int>(i);
    if (index < 0) {
        engine::Log::Error("[roulette] the spin's prize \"" + picked +
                           "\" is not on the wheel; it stops on the first slot");
        index = 0;
    }
    m_TargetIndex = index;
    // Without a configured rotation the slot's own offset is used: index 3 rests at -135, which
    // puts the axis at 45.
    const float rest = static_cast<std::size_t>(index) < m_RewardRotations.size()
                           ? m_RewardRotations[static_cast<std::size_t>(index)]
                           : -kSlotStep * static_cast<float>(index);
    m_StopAtRotationAxis = rest + 180.0f;
    m_CanStop = true;
}

// Called by the delay that FreeSpin sets; the flag takes effect on the next FreeSpin frame.
void RouletteController::Stop() {
    m_StopInvoke = 0;
    m_ShouldRotationStop = true;
}

void RouletteController::Abort() {
    if (m_StopInvoke) CancelInvoke(m_StopInvoke);
    m_StopInvoke = 0;
    m_CurrentRotationState = RotationState::Stop;
    m_ShouldRotationStop = m_Decelerating = m_CanStop = false;
    m_RouletteClaimedRewardCollection = nullptr;
    // Spin hid both buttons, so the remembered mode decides which one comes back.
    if (m_AdMode)
        SetAdMode();
    else
        SetSpinMode();
    TurnOnSpinButton();
    OnRouletteAborted.Invoke();
}

void RouletteController::SetSpinMode() {
    m_AdMode = false;
    if (m_SpinButton) m_SpinButton->GetGameObject().SetActive(true);
    if (m_SeeAdButton) m_SeeAdButton->GetGameObject().SetActive(false);
}

void RouletteController::SetAdMode() {
    m_AdMode = true;
    if (m_SpinButton) m_SpinButton->GetGameObject().SetActive(false);
    if (m_SeeAdButton) m_SeeAdButton->GetGameObject().SetActive(true);
}

void RouletteController::TurnOnSpinButton() {
    if (m_SpinButton) m_SpinButton->SetInteractable(true);
}

void RouletteController::Rotate(float degrees) {
    m_Angle = Wrapped(m_Angle + degrees);
    GetTransform().SetLocalEulerAngles({0.0f, 0.0f, m_Angle});
}

void RouletteController::Update() {
    if (m_CurrentRotationState == RotationState::Stop) return;
    const float dt = engine::Engine::Current().GetTime().deltaTime;
    // Clicks once the wheel has moved a slot's width since the last click: from 90, an angle of
    // 136 clicks and becomes the new reference.
    if (std::fabs(m_Angle - lastRotation) >= kSlotStep) {
        PlayClip::PlayFX(m_ClickAudioClip, false);
        ++m_Clicks;
        lastRotation = m_Angle;
    }
    switch (m_CurrentRotationState) {
        case RotationState::Indefinite:
            FreeSpin(dt);
            break;
        case RotationState::Charge:
            Charge(dt);
            break;
        case RotationState::Slowdown:
            Slowdown(dt);
            break;
        case RotationState::Stop:
            break;
    }
}

// Winds up in the negative direction, slowing from 360 degrees per second to 0 over
// m_SecondsInterval; halfway through it turns at 180.
void RouletteController::Charge(float dt) {
    const float f = std::clamp(m_ChargeTimer / m_SecondsInterval, 0.0f, 1.0f);
    Rotate(-(360.0f - 360.0f * f) * dt);
    m_ChargeTimer += dt;
    if (m_ChargeTimer >= m_SecondsInterval) {
        m_CurrentRotationState = RotationState::Indefinite;
        m_ChargeTimer = 0.0f;
        m_ChargeFinish = true;
    }
}

void RouletteController::FreeSpin(float dt) {
    if (m_ShouldRotationStop) {
        m_CurrentRotationState = RotationState::Slowdown;
        return;
    }
    Rotate(m_RotationSpeed * dt);
    // The result may arrive during the charge or long after it, and the wheel keeps turning until
    // then. Clearing m_CanStop makes sure the stop is scheduled once.
    if (m_ChargeFinish && m_CanStop) {
        m_StopInvoke = Invoke([this] { Stop(); }, kStopDelaySeconds);
        m_CanStop = false;
    }
}

void RouletteController::Slowdown(float dt) {
    // Signed distance to the axis, in (-180, 180]. The speed is not negative during a turn, so d
    // falls as the wheel moves: it passes 0 at the axis and nears -180 at the rest angle.
    float d = Wrapped(m_StopAtRotationAxis - m_Angle);
    if (d > 180.0f) d -= 360.0f;
    // Keeps full speed until d lies between -90 and 1, which leaves enough way to brake. Once
    // braking, m_Decelerating skips this test, or the wheel would speed up again below -90.
    if (!m_Decelerating && (d > 1.0f || (d >= -180.0f && d <= -90.0f))) {
        Rotate(m_RotationSpeed * dt);
        return;
    }
    // The speed fades with the distance past the axis: d = -90 gives half speed and d = -135 a
    // quarter.
    const float b = 1.0f - std::min(std::fabs(d) / 180.0f, 1.0f);
    float speed = b * m_RotationSpeed;
    // The speed tends to 0 at -180, so the turn ends 1.5 degrees early instead of creeping on.
    // With an axis of 45 that is an angle of about 223.5, just before the rest at 225.
    if (d <= -178.5f && m_Decelerating) {
        m_Decelerating = false;
        m_CurrentRotationState = RotationState::Stop;
        const std::shared_ptr<RouletteClaimedRewardCollection> result = std::move(m_RouletteClaimedRewardCollection);
        m_RouletteClaimedRewardCollection = nullptr;
        if (!OnRouletteFinish.Empty()) OnRouletteFinish.Invoke(result);
        speed = 0.0f;
    }
    Rotate(speed * dt);
    if (b < 1.0f) m_Decelerating = true;
}

}  // namespace zk::Zentrik
