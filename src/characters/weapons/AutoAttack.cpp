/*
 * Switches the start and stop types of the locomotion's use ability between button and automatic.
 * SetUp reads the rig and goes back to the button; the events registered in OnEnable rerun it or
 * schedule Automatic, and OnDisable unregisters them. The ability is looked up anew each time, and
 * a switch does nothing while it is missing.
 */
#include "characters/weapons/AutoAttack.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Use.hpp"

namespace zk {

namespace kit = engine::kit;

void AutoAttack::Awake() { SetUp(); }

// Any stored value but 1, or none, gives NORMAL. Automatic start is dropped here too, so after a
// respawn it takes a new "OnNoobCanAutoAttack" to bring it back.
void AutoAttack::SetUp() {
    m_RType = engine::Preferences::GetInt(kRigTypeKey, 0) == 1 ? RigType::PRO : RigType::NORMAL;
    ByButton();
}

kit::Use* AutoAttack::UseAbility() const {
    const kit::CharacterLocomotion* l = locomotion.Get();
    return l ? l->GetAbility<kit::Use>() : nullptr;
}

void AutoAttack::ByButton() {
    if (kit::Use* use = UseAbility()) {
        use->m_StartType = kit::AbilityStartType::ButtonDown;
        use->m_StopType = kit::AbilityStopType::ButtonUp;
    }
}

void AutoAttack::Automatic(bool on) {
    kit::Use* use = UseAbility();
    if (!use) return;
    if (on) {
        use->m_StartType = kit::AbilityStartType::Automatic;
        use->m_StopType = kit::AbilityStopType::Automatic;
        return;
    }
    // The types go back to the button first, so that the use stopped next is not set to start
    // again by itself.
    ByButton();
    if (kit::CharacterLocomotion* l = locomotion.Get(); l && use->IsActive()) l->TryStopAbility(*use);
}

void AutoAttack::OnEnable() {
    m_RigToken = engine::EventBus::Register("OnRigChanged", std::function<void()>([this] { SetUp(); }));
    engine::GameObject* c = character.Get();
    if (!c) return;
    m_RespawnToken = kit::Listen(c, kit::events::OnRespawn, [this] { SetUp(); });
    m_CanToken = engine::EventBus::Register(c, "OnNoobCanAutoAttack", std::function<void()>([this] {
                                                if (m_RType == RigType::NORMAL)
                                                    Invoke([this] { Automatic(true); }, kSwitchDelay);
                                            }));
    m_CanNotToken = engine::EventBus::Register(c, "OnNoobCanNotAutoAttack", std::function<void()>([this] {
                                                   if (m_RType == RigType::NORMAL)
                                                       Invoke([this] { Automatic(false); }, kSwitchDelay);
                                               }));
}

void AutoAttack::OnDisable() {
    for (engine::EventToken* t : {&m_RigToken, &m_RespawnToken, &m_CanToken, &m_CanNotToken}) {
        engine::EventBus::Unregister(*t);
        *t = 0;
    }
    // "OnNoobCanNotAutoAttack" is no longer heard from here on, so the ability is not left firing
    // by itself.
    ByButton();
}

// The use ability may not exist yet when SetUp runs. On the PRO rig this tries each frame until it
// does, then setted ends the tries for good.
void AutoAttack::Update() {
    if (m_RType != RigType::PRO || setted) return;
    if (UseAbility()) {
        ByButton();
        setted = true;
    }
}

void AutoAttack::Use() {
    kit::CharacterLocomotion* l = locomotion.Get();
    if (!l) {
        engine::Log::Error("Error");
        return;
    }
    if (kit::Use* use = UseAbility()) l->TryStartAbility(*use);
}

void AutoAttack::Stop() {
    if (kit::CharacterLocomotion* l = locomotion.Get()) l->TryStopAllActiveAbilities();
}

}  // namespace zk
