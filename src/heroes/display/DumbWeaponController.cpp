/*
 * Replaces the single weapon model under the parent with that of the kept hero whenever the
 * controller is enabled. Awake has to build the series map first, because Show looks the hero's
 * model data up in it. The model is made over later frames, then recorded as the current weapon,
 * laid out and activated last.
 */
#include "heroes/display/DumbWeaponController.hpp"

#include <utility>

#include "engine/Time.hpp"

namespace zk {

void DumbWeaponSpin::Update() {
    GetGameObject().GetTransform().Rotate(engine::Vector3{0, 1, 0}, m_DegreesPerSecond * engine::Time::DeltaTime());
}

void DumbWeaponController::Awake() { m_Series = DumbWeaponSeries(m_DumbWeaponDataSerieCollections); }

void DumbWeaponController::OnEnable() {
    if (m_CurrentHero) StartRoutine(Show(m_CurrentHero));
}

void DumbWeaponController::Reset() {
    engine::GameObject* shown = m_CurrentWeapon.Get();
    if (!shown) return;
    engine::Destroy(shown);
    m_CurrentWeapon = nullptr;
    m_CurrentHero = nullptr;
}

engine::Routine DumbWeaponController::Show(Zentrik::HeroPtr hero) {
    if (engine::GameObject* shown = m_CurrentWeapon.Get()) engine::Destroy(shown);
    m_CurrentWeapon = nullptr;
    const DumbWeaponData data = m_Series.For(*hero);
    engine::Ref<engine::GameObject> made;
    engine::Ref<engine::GameObject> parent(m_WeaponParent ? &m_WeaponParent->GetGameObject() : &GetGameObject());
    engine::Routine making = DumbWeaponSeries::MakeModel(data.m_AddressableKey, parent, made);
    co_await std::move(making);
    engine::GameObject* instance = made.Get();
    // When no model was made the controller shows nothing, since the previous one was already
    // destroyed and forgotten.
    if (!instance) co_return;
    m_CurrentWeapon = instance;
    instance->SetLayerRecursively(m_Layer);
    instance->GetTransform().SetLocalPosition({});
    instance->GetTransform().SetLocalEulerAngles({});
    if (m_Rotate) instance->AddComponent<DumbWeaponSpin>();
    instance->SetActive(true);
}

}  // namespace zk
