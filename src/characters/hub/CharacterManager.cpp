#include "characters/hub/CharacterManager.hpp"

#include <utility>

#include "characters/weapons/NetworkWeaponContainer.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/ai/DeathmatchAgent.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

template <typename T>
void FindIfUnset(const engine::Component& self, engine::Ref<T>& ref) {
    if (!ref) ref = self.GetComponent<T>();
}

}  // namespace

void CharacterManager::Awake() {
    FindIfUnset(*this, m_Locomotion);
    FindIfUnset(*this, m_Respawner);
    FindIfUnset(*this, m_Inventory);
    FindIfUnset(*this, m_PlayerInput);
    FindIfUnset(*this, m_View);
}

bool CharacterManager::IsOwnedHere() const {
    const engine::rooms::NetworkView* view = m_View.Get();
    return !view || view->ViewId() == 0 || view->IsMine();
}

void CharacterManager::Initialize(CharacterPtr character) {
    if (!character) return;
    m_Character = std::move(character);
    const float scale = m_Character->Scale();
    GetTransform().SetLocalScale({scale, scale, scale});
    ConfigureWeapons();
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterInitialized", m_Character->UserId());
    if (!m_NameSetted) {
        GetGameObject().SetName(GetGameObject().Name() + " - " + m_Character->Nickname());
        m_NameSetted = true;
    }
    // Only the local player's own character listens to this client's input; a bot is its agent's.
    if (kit::PlayerInput* input = m_PlayerInput.Get()) input->SetEnabled(!m_Character->IsBot() && IsOwnedHere());
}

void CharacterManager::SetAbilities(bool enabled) {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return;
    if (kit::Jump* jump = locomotion->GetAbility<kit::Jump>()) jump->SetEnabled(enabled);
    if (kit::Use* use = locomotion->GetAbility<kit::Use>()) use->SetEnabled(enabled);
}

void CharacterManager::Play(bool force) {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion || (m_Stopped && !force) || !m_Character) return;
    const float speed = m_Character->Speed();
    locomotion->SetMotorAcceleration({speed, 0, speed});
    SetAbilities(true);
}

void CharacterManager::Pause() {
    kit::CharacterLocomotion* locomotion = m_Locomotion.Get();
    if (!locomotion) return;
    locomotion->SetMotorAcceleration({0, 0, 0});
    SetAbilities(false);
}

void CharacterManager::Stop() {
    Pause();
    m_Stopped = true;
}

void CharacterManager::Death() {
    Pause();
    m_Dead = true;
    if (kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) {
        locomotion->StopAllEffects();
        locomotion->SetEnabled(false);
    }
    if (m_Character) m_Character->Die();
}

void CharacterManager::Revive() { m_Dead = false; }

void CharacterManager::Respawn() {
    kit::CharacterRespawner* respawner = m_Respawner.Get();
    if (!respawner) {
        Respawn(GetTransform().Position(), GetTransform().Rotation());
        return;
    }
    Respawn(respawner->StartPosition(), respawner->StartRotation());
}

void CharacterManager::Respawn(engine::Vector3 position, engine::Quaternion rotation) {
    Play(false);
    if (kit::CharacterRespawner* respawner = m_Respawner.Get())
        respawner->Respawn(position, rotation);
    else
        GetTransform().SetPositionAndRotation(position, rotation);
    if (kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) locomotion->SetEnabled(IsOwnedHere());
    if (m_Character) m_Character->Heal();
    ConfigureWeapons();
    m_Dead = false;
}

void CharacterManager::CanDeploy() { m_CanDeploy = true; }

bool CharacterManager::HasArmy() const {
    if (!m_Character) return false;
    return m_Character->PrimaryWeapon().DefinitionId() != -1 || m_Character->SecondaryWeapon().DefinitionId() != -1 ||
           m_Character->ComplementWeapon().DefinitionId() != -1;
}

std::array<engine::GameObject*, CharacterManager::kSlots> CharacterManager::CurrentWeapons() const {
    std::array<engine::GameObject*, kSlots> out{};
    for (std::size_t slot = 0; slot < kSlots; ++slot) out[slot] = m_CurrentWeapons[slot].Get();
    return out;
}

void CharacterManager::ConfigureWeapons() {
    if (!HasArmy()) {
        m_WeaponsLoaded = true;
        return;
    }
    // The catalogue by series, kept at the first set-up (the designer list may be filled after creation).
    if (m_SeriesBySerie.empty()) m_SeriesBySerie = WeaponSeriesBySerie(m_NetworkWeaponDataSerieCollections);
    const std::array<const Weapon*, kSlots> weapons{&m_Character->PrimaryWeapon(), &m_Character->SecondaryWeapon(),
                                                    &m_Character->ComplementWeapon()};
    engine::GameObject& parent = m_WeaponParent ? *m_WeaponParent : GetGameObject();
    std::vector<kit::ItemDefinitionAmount> loadout;
    std::optional<std::size_t> first;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const Weapon& weapon = *weapons[slot];
        if (weapon.DefinitionId() == -1) continue;
        const NetworkWeaponData* data = FindWeaponData(m_SeriesBySerie, weapon.SkinSerie(), weapon.DefinitionId());
        if (!data) {
            engine::Log::Error("[characters] " + m_Character->UserId() + ": no weapon template for weapon " +
                               std::to_string(weapon.DefinitionId()) + " of series \"" + weapon.SkinSerie() +
                               "\"; slot " + std::to_string(slot) + " stays empty");
            continue;
        }
        NetworkWeaponContainer* container = m_UsedWeaponsDictionary[weapon.DefinitionId()].Get();
        if (!container && m_WeaponBuilder) {
            container = m_WeaponBuilder(*data, parent);
            m_UsedWeaponsDictionary[weapon.DefinitionId()] = container;
        }
        if (!container) continue;
        container->Configure(weapon, static_cast<std::int32_t>(slot), m_Character->IsBot());
        // A bot's reserve never runs out: the server keeps no total (a reload pause refills a clip), and a bot
        // that ran dry after the record's rounds would stand unarmed for the rest of the match.
        if (m_Character->IsBot())
            if (auto* gun = dynamic_cast<kit::ShootableWeapon*>(container->m_UsableItem.Get()))
                gun->m_ConsumableItemDefinition = nullptr;
        m_CurrentWeapons[slot] = &container->GetGameObject();
        m_CurrentWeaponItem[slot] = container->m_Item;
        for (kit::ItemDefinitionAmount& entry : data->LoadoutEntries(weapon.Ammo()))
            loadout.push_back(std::move(entry));
        if (!first) first = slot;
    }
    if (kit::Inventory* inventory = m_Inventory.Get()) {
        inventory->SetDefaultLoadout(std::move(loadout));
        inventory->LoadDefaultLoadout();
        if (first && m_CurrentWeaponItem[*first]) inventory->EquipItem(*m_CurrentWeaponItem[*first], 0);
    }
    if (first) {
        m_SlotSelectedIndex = static_cast<std::int32_t>(*first);
        m_SelectedWeapon = *weapons[*first];
        m_SelectedWeaponId = weapons[*first]->WeaponId();
    }
    m_WeaponsLoaded = true;
}

// --- BotCharacterManager

void BotCharacterManager::Awake() {
    m_RespawnToken = kit::Listen(&GetGameObject(), kit::events::OnRespawn, [this] { OnRespawn(); });
    FindIfUnset(*this, m_BehaviorTree);
    FindIfUnset(*this, m_Agent);
    CharacterManager::Awake();
}

void BotCharacterManager::OnDestroy() { engine::EventBus::Unregister(m_RespawnToken); }

void BotCharacterManager::StartBehavior() { m_RestartBehaviorOnEnable = true; }

void BotCharacterManager::DisableBehavior() {
    if (engine::ai::BehaviorTree* tree = m_BehaviorTree.Get()) tree->DisableBehavior(true);
}

namespace {

// Pauses the tree at the end of this frame and brings it back at the end of the next one, so that it starts
// afresh from the respawn pose.
engine::Routine RestartTree(engine::Ref<BotCharacterManager> self) {
    co_await engine::EndOfFrame{};
    if (!self || !self->m_BehaviorTree) co_return;
    self->m_BehaviorTree->DisableBehavior(true);
    co_await engine::EndOfFrame{};
    if (!self || !self->m_BehaviorTree) co_return;
    self->m_BehaviorTree->EnableBehavior();
}

}  // namespace

void BotCharacterManager::OnRespawn() {
    if (!m_RestartBehaviorOnEnable) return;
    m_RestartBehaviorOnEnable = false;
    StartRoutine(RestartTree(engine::Ref<BotCharacterManager>(this)));
}

}  // namespace zk
