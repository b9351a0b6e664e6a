/*
 * Charges, starts, follows and ends weapon ultimates. The handler counts the character's landed
 * hits; with a full charge the input goes through Update, Attack and HandleAttack to Prepare,
 * which finds the attack by asset code and sets its end callback, and then Execute runs. Other
 * clients receive the asset by remote call and go through the same Prepare to ExecuteRPC. The
 * attack sets executed through its onExecute callback, and the end callback clears executed and
 * charge, so an attack must call onExecute and reach the base EndUltimate.
 */
#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"

#include <algorithm>
#include <exception>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/OlderRoomEvents.hpp"

namespace zk {

using engine::rooms::NetworkMessageInfo;
using engine::rooms::RoomArray;

namespace {
constexpr const char* kArea = "[ultimates] ";
constexpr const char* kLanded = "OnHitscanImpactLanded";

// The weapon object of the character's record slot that holds the asset, else the one in hand.
engine::kit::ShootableWeapon* WeaponOf(const CharacterManager& hub, const std::string& asset) {
    const auto weapons = hub.CurrentWeapons();
    if (const CharacterPtr& record = hub.Character()) {
        // slots[i] describes weapons[i], so this order must match the order of CurrentWeapons.
        const zk::Weapon* slots[] = {&record->PrimaryWeapon(), &record->SecondaryWeapon(), &record->ComplementWeapon()};
        for (std::size_t i = 0; i < weapons.size(); ++i)
            if (weapons[i] && slots[i]->WeaponAsset() == asset)
                if (auto* gun = weapons[i]->GetComponent<engine::kit::ShootableWeapon>()) return gun;
    }
    // A negative index turns into a huge number here, so the single size check below refuses it
    // too.
    const auto selected = static_cast<std::size_t>(hub.SlotSelectedIndex());
    if (selected < weapons.size() && weapons[selected])
        return weapons[selected]->GetComponent<engine::kit::ShootableWeapon>();
    return nullptr;
}
}  // namespace

// ---- WeaponUltimateAttack

void WeaponUltimateAttack::OnConfig() {
    // Set anew on every Config, so a weapon changed since the last run is picked up.
    m_Weapon = shootableWeapon;
    if (!m_Weapon)
        if (const CharacterManager* hub = Hub()) m_Weapon = WeaponOf(*hub, m_Asset);
}

engine::kit::ShootableWeapon* WeaponUltimateAttack::Weapon() const { return m_Weapon.Get(); }
engine::kit::UsableItem* WeaponUltimateAttack::WeaponItem() const { return m_Weapon.Get(); }

void WeaponUltimateAttack::EndUltimate() {
    // Hits are no longer heard when the end callback runs, and the cancelled timer cannot cut a
    // later run short. m_Weapon stays set, because subclasses call this first and then restore
    // their saved values through Weapon().
    StopListening();
    CancelInvoke(kEndUltimate);
    UltimateAttack::EndUltimate();
}

void WeaponUltimateAttack::SendExtraDamage(float amount) const {
    // Copies on other clients stop here, so the server hears of the change from the owner alone.
    if (OwnerRun()) ExtraDamageEvent(UserId(), amount).SendToServer(Client());
}

void WeaponUltimateAttack::SendDebuff(int victimViewId, std::int32_t index) const {
    if (OwnerRun()) DebuffPlayerEvent("", victimViewId, index).SendToServer(Client());
}

void WeaponUltimateAttack::ListenToOwnHits() {
    // Dropping an earlier registration first keeps one hit from reaching OnOwnHit twice.
    StopListening();
    engine::GameObject* root = character.Get();
    const engine::rooms::NetworkView* view = CharacterView();
    if (!root || !view) return;
    const int own = view->ViewId();
    m_HitToken = engine::EventBus::Register(
        root, kLanded, [this, own](int victim, int attacker, engine::Vector3 point, bool, engine::Vector3) {
            if (attacker == own) OnOwnHit(victim, point);
        });
}

void WeaponUltimateAttack::StopListening() {
    if (m_HitToken) engine::EventBus::Unregister(m_HitToken);
    m_HitToken = 0;
}

void WeaponUltimateAttack::Run(const ExecuteCallback& onExecute, float seconds) {
    if (onExecute) onExecute();
    Invoke(kEndUltimate, seconds);
}

// ---- WeaponUltimateAttackHandler

void WeaponUltimateAttackHandler::Awake() {
    if (!m_CharacterManager) m_CharacterManager = Character().GetComponent<CharacterManager>();
    if (auto* view = Character().GetComponent<engine::rooms::NetworkView>()) {
        view->AddRpc(kHandleWeaponAttackRPC, *this,
                     [this](const RoomArray& args, const NetworkMessageInfo& info) { OnStartRpc(args, info); });
        view->AddRpc(kEndWeaponAttackRPC, *this,
                     [this](const RoomArray& args, const NetworkMessageInfo& info) { OnEndRpc(args, info); });
    }
    // Heard for the handler's whole life, not just during a run. The callback holds this, so
    // OnDestroy must unregister it.
    m_HitToken = engine::EventBus::Register(
        &Character(), kLanded,
        [this](int victim, int attacker, engine::Vector3, bool, engine::Vector3) { OnLandedHit(victim, attacker); });
}

void WeaponUltimateAttackHandler::OnDestroy() {
    if (m_HitToken) engine::EventBus::Unregister(m_HitToken);
    m_HitToken = 0;
}

engine::GameObject& WeaponUltimateAttackHandler::Character() const { return character ? *character : GetGameObject(); }

std::string WeaponUltimateAttackHandler::Name() const { return Character().Name(); }

void WeaponUltimateAttackHandler::OnLandedHit(int /*victimViewId*/, int attackerViewId) {
    const auto* view = Character().GetComponent<engine::rooms::NetworkView>();
    if (!view || attackerViewId != view->ViewId()) return;
    // A run starts with a full charge and its end sets zero, so hits landed during the run do not
    // count towards the next one.
    if (charge < maxCharge) ++charge;
}

void WeaponUltimateAttackHandler::Update() {
    const CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character() || hub->IsBot() || !hub->IsOwnedHere()) return;
    engine::kit::PlayerInput* input = m_PlayerInput ? m_PlayerInput.Get() : hub->m_PlayerInput.Get();
    // CanAttack does not look at executed: a press during a run passes it and is turned down in
    // HandleAttack.
    if (input && input->Enabled() && input->GetButtonDown(kUltimateWeaponInput) && CanAttack()) Attack();
}

bool WeaponUltimateAttackHandler::CanAttack() const {
    const CharacterManager* hub = m_CharacterManager.Get();
    return hub && hub->IsOwnedHere() && charge >= maxCharge;
}

void WeaponUltimateAttackHandler::Attack() {
    const CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->SelectedWeapon()) {
        engine::Log::Error(std::string(kArea) + "weapon ultimate of " + Name() +
                           ": no weapon in hand; nothing started");
        return;
    }
    HandleAttack(hub->SelectedWeapon()->WeaponAsset());
}

const UltimateAttackConfig* WeaponUltimateAttackHandler::GetAttack(const std::string& asset) const {
    // With two entries for one asset the first wins. The pointer goes into config, so do not keep
    // it across AddUltimate, which may move the entries.
    for (const UltimateAttackConfig& entry : config)
        if (entry.asset == asset) return &entry;
    return nullptr;
}

float WeaponUltimateAttackHandler::GetChargeProgress() const {
    // Guards the division. With maxCharge 10, 7 hits give 700 / 10 = 70; with maxCharge 3, 1 hit
    // gives 100 / 3 = 33.
    if (maxCharge == 0) return 0;
    const std::int32_t tens = charge * 100 / maxCharge;  // whole tens on purpose
    return static_cast<float>(tens);
}

UltimateAttack* WeaponUltimateAttackHandler::Prepare(const std::string& asset, const char* what) {
    // Nothing on the handler changes until the lookup and the check for a dead character have
    // passed, so a refusal leaves charge and executed as they were.
    const UltimateAttackConfig* entry = GetAttack(asset);
    UltimateAttack* attack = entry ? entry->attack.Get() : nullptr;
    if (!attack) {
        engine::Log::Error(std::string(kArea) + what + " on " + Name() +
                           ": Ultimate attack for weapon with asset chain \"" + asset +
                           "\" not setted; nothing started");
        return nullptr;
    }
    const CharacterManager* hub = m_CharacterManager.Get();
    if (hub && hub->IsDead()) {
        engine::Log::Error(std::string(kArea) + what + " on " + Name() + ": the character is dead; nothing started");
        return nullptr;
    }
    const bool owner = hub && hub->IsOwnedHere();
    // Set before Execute, so a run that ends at once still resets the handler. Asset and ownership
    // are copied at the start, so a later change of owner does not alter who sends the end call. A
    // view id of 0 sends nothing.
    attack->OnEnd([this, asset, owner] {
        charge = 0;
        executed = false;
        // The copies whose run has no end of its own end with the owner's.
        if (!owner) return;
        if (auto* view = Character().GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
            view->RPC(kEndWeaponAttackRPC, engine::rooms::RpcTarget::Others, asset);
    });
    attack->Config(Character());
    attack->SetOwnerRun(owner);
    m_Running = attack;
    m_RunningAsset = asset;
    return attack;
}

bool WeaponUltimateAttackHandler::HandleAttack(const std::string& asset) {
    const CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->IsOwnedHere()) {
        engine::Log::Error(std::string(kArea) + "weapon ultimate on " + Name() +
                           ": this client does not drive the character; nothing started");
        return false;
    }
    // A run in progress or a missing charge is an ordinary refusal and leaves no log line. The
    // charge is not spent here but by the end callback.
    if (executed || charge < maxCharge) return false;
    try {
        UltimateAttack* attack = Prepare(asset, "weapon ultimate");
        if (!attack) return false;
        attack->Execute([this] { executed = true; });
        // Sent after Execute, so a start that throws is not announced to the others.
        if (auto* view = Character().GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
            view->RPC(kHandleWeaponAttackRPC, engine::rooms::RpcTarget::Others, asset);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kArea) + "weapon ultimate on " + Name() + " failed: " + e.what() +
                           "; Ultimate attack for weapon with asset chain not setted");
        return false;
    }
    return executed;
}

bool WeaponUltimateAttackHandler::HandleAttackRemote(const std::string& asset) {
    // The charge is not checked: hits are counted on the client that fires, so this copy's count
    // says nothing about the owner's.
    if (executed) return false;
    try {
        UltimateAttack* attack = Prepare(asset, kHandleWeaponAttackRPC);
        if (!attack) return false;
        attack->ExecuteRPC([this] { executed = true; });
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kArea) + kHandleWeaponAttackRPC + " on " + Name() + " failed: " + e.what());
        return false;
    }
    return executed;
}

const std::string* WeaponUltimateAttackHandler::CalledAsset(const RoomArray& args, const NetworkMessageInfo& info,
                                                            const char* method) const {
    auto* view = Character().GetComponent<engine::rooms::NetworkView>();
    if (!view) return nullptr;
    // The size test comes first, so an empty call does not reach args[0]. The result points into
    // args; use it before the call returns.
    const std::string* asset = args.size() == 1 ? args[0].Get<std::string>() : nullptr;
    if (!asset) {
        RefuseCall(*view, method, "not one asset code");
        return nullptr;
    }
    return FromController(*view, info, method) ? asset : nullptr;
}

void WeaponUltimateAttackHandler::OnStartRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    if (const std::string* asset = CalledAsset(args, info, kHandleWeaponAttackRPC)) HandleAttackRemote(*asset);
}

void WeaponUltimateAttackHandler::OnEndRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    const std::string* asset = CalledAsset(args, info, kEndWeaponAttackRPC);
    UltimateAttack* running = Running();
    // The end must name the running asset, so a late one for another weapon is ignored. An owner's
    // run is not ended by this call.
    if (asset && running && m_RunningAsset == *asset && !running->OwnerRun()) running->EndUltimate();
}

void WeaponUltimateAttackHandler::ConfigureUltimates(const std::string& asset) {
    // This switches whole objects, so attacks that shared one object would overrule each other.
    for (const UltimateAttackConfig& entry : config)
        if (UltimateAttack* attack = entry.attack.Get()) attack->GetGameObject().SetActive(entry.asset == asset);
}

void WeaponUltimateAttackHandler::ConfigureUltimates(const std::vector<std::string>& assets) {
    for (const UltimateAttackConfig& entry : config)
        if (UltimateAttack* attack = entry.attack.Get())
            attack->GetGameObject().SetActive(std::find(assets.begin(), assets.end(), entry.asset) != assets.end());
}

void WeaponUltimateAttackHandler::PreconfigureUltimates() {
    engine::Log::Error(std::string(kArea) + "Configure ultimates!");
}

void WeaponUltimateAttackHandler::AddUltimate(const std::string& asset, UltimateAttack& attack) {
    config.push_back({asset, &attack});
}

}  // namespace zk
