#include "heroes/DumbCharacterController.hpp"

#include <string>
#include <utility>

#include "engine/assets/Addressables.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "heroes/DecimalText.hpp"

namespace zk {

DumbWeaponSeries::DumbWeaponSeries(const std::vector<DumbWeaponDataSerieCollection>& collections) {
    for (const DumbWeaponDataSerieCollection& collection : collections)
        if (!m_BySerie.emplace(collection.m_Serie, collection).second)
            throw std::invalid_argument("[heroes] two weapon data collections of series '" + collection.m_Serie + "'");
}

const DumbWeaponData& DumbWeaponSeries::For(const Zentrik::Hero& weapon) const {
    const std::int32_t code = Zentrik::TryParseInt32(weapon.AssetChain()).value_or(-1);
    auto serie = m_BySerie.find(weapon.Serie());
    if (serie == m_BySerie.end()) throw MissingWeaponData("[heroes] no weapon data of series '" + weapon.Serie() + "'");
    for (const DumbWeaponData& data : serie->second.m_Weapons) {
        if (Zentrik::TryParseInt32(data.m_AssetIndex) == code) return data;
    }
    throw MissingWeaponData("[heroes] no weapon data for asset " + weapon.AssetChain() + " in series '" +
                            weapon.Serie() + "'");
}

engine::Routine DumbWeaponSeries::SwapModel(Zentrik::HeroPtr hero, engine::Behaviour& owner,
                                            const engine::Ref<engine::Transform>& parent,
                                            engine::Ref<engine::GameObject>& current, DumbWeaponData& data) const {
    if (engine::GameObject* shown = current.Get()) engine::Destroy(shown);
    current = nullptr;
    data = For(*hero);
    auto load = engine::Addressables::LoadAssetAsync<engine::TemplateAsset>(data.m_AddressableKey);
    co_await engine::WaitUntil{[&load] { return load.IsDone(); }};
    if (load.Status() != engine::AsyncOperationStatus::Succeeded || !load.Result()) co_return;
    engine::InstantiateOptions options;
    options.parent = parent ? &parent->GetGameObject() : &owner.GetGameObject();
    options.worldSpace = false;
    options.active = false;
    current = load.Result()->Instantiate(options);  // none when the template's builder failed and said so
}

std::string DumbCharacterController::TemplateKey(const Zentrik::Hero& character) {
    const std::string& serie = character.Serie();
    return "DumbCharacter/" + serie + "/" + serie + "_" + character.Asset();
}

void DumbCharacterController::Awake() { m_Series = DumbWeaponSeries(m_DumbWeaponDataSerieCollections); }

void DumbCharacterController::Initialize(const ParamsPtr& params) {
    auto army = std::dynamic_pointer_cast<Zentrik::HeroesArmy>(params);
    if (!army) return;
    m_Army = std::move(army);
    Activate();
    // A figure whose template carries no weapon data (the profile card's) shows the character alone.
    // Only the latest loadout's weapon may arrive: a load still running for the previous one is dropped.
    if (m_WeaponRoutine != 0) StopRoutine(m_WeaponRoutine);
    m_WeaponRoutine = 0;
    if (m_Army->Primary() && !m_DumbWeaponDataSerieCollections.empty())
        m_WeaponRoutine = StartRoutine(ConfigureWeaponV2Async(m_Army->Primary()));
}

engine::Routine DumbCharacterController::ConfigureWeaponV2Async(Zentrik::HeroPtr weapon) {
    const std::int32_t code = Zentrik::TryParseInt32(weapon->AssetChain()).value_or(-1);
    DumbWeaponData data;
    engine::Routine swap = m_Series.SwapModel(weapon, *this, m_WeaponParent, m_CurrentWeapon, data);
    co_await std::move(swap);
    engine::GameObject* instance = m_CurrentWeapon.Get();
    if (!instance) co_return;
    instance->GetTransform().SetLocalPosition(data.m_Position);
    instance->GetTransform().SetLocalEulerAngles(data.m_Rotation);
    instance->SetActive(true);
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetInteger("WeaponIndex",
                             data.m_PersonalizedAnimatorIndex == -1 ? code : data.m_PersonalizedAnimatorIndex);
}

void DumbCharacterController::Victory() {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetInteger("Victory", 0);
}

void DumbCharacterController::Defeat() {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetInteger("Victory", 1);
}

}  // namespace zk
