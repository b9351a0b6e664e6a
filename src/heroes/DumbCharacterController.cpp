/*
 * Turns a loadout into a figure holding its primary weapon. Awake indexes the designer data by
 * series, Initialize keeps the loadout and starts a weapon routine, and that routine looks up the
 * data, waits for the template to load and places the copy. DumbWeaponSeries does the lookup and
 * the loading. The index has to be built before a weapon is configured, and the kept routine id is
 * what lets a newer loadout stop an older load.
 */
#include "heroes/DumbCharacterController.hpp"

#include <string>
#include <utility>

#include "engine/assets/Addressables.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "heroes/DecimalText.hpp"

namespace zk {

DumbWeaponSeries::DumbWeaponSeries(const std::vector<DumbWeaponDataSerieCollection>& collections) {
    // emplace keeps the existing entry and reports false for a repeated series, so a duplicate is
    // noticed instead of silently dropped.
    for (const DumbWeaponDataSerieCollection& collection : collections)
        if (!m_BySerie.emplace(collection.m_Serie, collection).second)
            throw std::invalid_argument("[heroes] two weapon data collections of series '" + collection.m_Serie + "'");
}

const DumbWeaponData& DumbWeaponSeries::For(const Zentrik::Hero& weapon) const {
    const std::int32_t code = Zentrik::TryParseInt32(weapon.AssetChain()).value_or(-1);
    auto serie = m_BySerie.find(weapon.Serie());
    if (serie == m_BySerie.end()) throw MissingWeaponData("[heroes] no weapon data of series '" + weapon.Serie() + "'");
    for (const DumbWeaponData& data : serie->second.m_Weapons) {
        // Compared as numbers, so "7" matches "07". An index that does not parse is an empty
        // optional and equals no code, not even the -1 fallback.
        if (Zentrik::TryParseInt32(data.m_AssetIndex) == code) return data;
    }
    throw MissingWeaponData("[heroes] no weapon data for asset " + weapon.AssetChain() + " in series '" +
                            weapon.Serie() + "'");
}

// The key and parent are taken by value because the routine runs on after the call, but `made` is
// a reference: the caller's variable must live until the routine ends.
engine::Routine DumbWeaponSeries::MakeModel(std::string key, engine::Ref<engine::GameObject> parent,
                                            engine::Ref<engine::GameObject>& made) {
    made = nullptr;
    auto load = engine::Addressables::LoadAssetAsync<engine::TemplateAsset>(key);
    co_await engine::WaitUntil{[&load] { return load.IsDone(); }};
    // The parent is tested after the wait, as frames have passed and it may be gone by then.
    if (load.Status() != engine::AsyncOperationStatus::Succeeded || !load.Result() || !parent) co_return;
    engine::InstantiateOptions options;
    options.parent = parent.Get();
    options.worldSpace = false;
    // Kept inactive so the caller can position the copy before it is seen.
    options.active = false;
    made = load.Result()->Instantiate(options);  // none when the template's builder failed and said so
}

std::string DumbCharacterController::TemplateKey(const Zentrik::Hero& character) {
    const std::string& serie = character.Serie();
    // Series "SX" with asset "00" gives "DumbCharacter/SX/SX_00".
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
    // The old model goes before the lookup, so a failure further down leaves the hand empty rather
    // than holding the wrong weapon.
    if (engine::GameObject* shown = m_CurrentWeapon.Get()) engine::Destroy(shown);
    m_CurrentWeapon = nullptr;
    const std::int32_t code = Zentrik::TryParseInt32(weapon->AssetChain()).value_or(-1);
    const DumbWeaponData data = m_Series.For(*weapon);
    engine::Ref<engine::GameObject> made;
    // Without a designer-set hand the model hangs under the figure itself.
    engine::Ref<engine::GameObject> parent(m_WeaponParent ? &m_WeaponParent->GetGameObject() : &GetGameObject());
    engine::Routine making = DumbWeaponSeries::MakeModel(data.m_AddressableKey, parent, made);
    co_await std::move(making);
    engine::GameObject* instance = made.Get();
    if (!instance) co_return;
    instance->GetTransform().SetLocalPosition(data.m_Position);
    instance->GetTransform().SetLocalEulerAngles(data.m_Rotation);
    m_CurrentWeapon = instance;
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
