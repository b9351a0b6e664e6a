/*
 * Drives a box model from tap to the end of its animation. Initialize names and activates it,
 * Update turns a press into Open, and the animation later calls OnAnimationEnd, which deactivates
 * it. Both events are static, so listeners hear every model and are not told which one raised
 * them.
 */
#include "heroes/box/BoxController.hpp"

#include <utility>

#include "engine/input/Input.hpp"
#include "framework/PlayClip.hpp"
#include "heroes/ItemNames.hpp"

namespace zk {

namespace {

bool PointerWentDown() {
    if (engine::Input::GetMouseButtonDown(0)) return true;
    // Looks at all touches, not just the first, so a second finger landing while another is held
    // also counts.
    for (int i = 0; i < engine::Input::TouchCount(); ++i)
        if (engine::Input::GetTouch(i).phase == engine::TouchPhase::Began) return true;
    return false;
}

}  // namespace

void BoxController::Initialize(const ParamsPtr& /*params*/) {
    if (LocalizationController* name = m_BoxName.Get())
        name->Initialize(
            std::make_shared<LocalizationParams>(Zentrik::ItemNames::GetFromSingleton(m_BoxId).I18Label(), "", ""));
    Activate();
}

void BoxController::Awake() {
    RegisterMessage("OnAnimationEnd", [this] { OnAnimationEnd(); });
}

void BoxController::Update() {
    if (PointerWentDown()) Open();
}

void BoxController::Open() {
    OnOpen.Invoke();
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(kOpenFlag, true);
}

void BoxController::OnAnimationEnd() {
    // Raised while the model is still active and its flag still set; listeners run before the
    // reset.
    OnEnded.Invoke();
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(kOpenFlag, false);
    Deactivate();
}

void BoxController::PlayAudio(const engine::AudioClip& clip) { PlayClip::PlayFX(clip, 0.85f, false); }

void ChestBoxController::Initialize(std::function<void()> onEnded) {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(BoxController::kOpenFlag, true);
    m_OnEnded = std::move(onEnded);
}

void ChestBoxController::OnAnimationEnd() {
    if (m_OnEnded) m_OnEnded();
    GetGameObject().SetActive(false);
}

}  // namespace zk
