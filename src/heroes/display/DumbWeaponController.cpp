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
    DumbWeaponData data;
    engine::Routine swap = m_Series.SwapModel(std::move(hero), *this, m_WeaponParent, m_CurrentWeapon, data);
    co_await std::move(swap);
    engine::GameObject* instance = m_CurrentWeapon.Get();
    if (!instance) co_return;
    instance->SetLayerRecursively(m_Layer);
    instance->GetTransform().SetLocalPosition({});
    instance->GetTransform().SetLocalEulerAngles({});
    if (m_Rotate) instance->AddComponent<DumbWeaponSpin>();
    instance->SetActive(true);
}

}  // namespace zk
