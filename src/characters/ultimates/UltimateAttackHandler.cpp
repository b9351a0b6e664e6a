/*
 * Charges the hero ultimate and turns a press or a remote call into a run. Attack leads to
 * HandleAttack on the driving copy, which starts the ultimate and then calls the other copies;
 * there OnHandleAttackRpc checks the call and hands it to HandleAttackRemote. Both paths go
 * through Prepare, which wires the end callback, and through Started, which sets executed. That
 * flag blocks a second start until the end callback clears it.
 */
#include "characters/ultimates/UltimateAttackHandler.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

using engine::rooms::NetworkMessageInfo;
using engine::rooms::RoomArray;

namespace {
constexpr const char* kArea = "[ultimates] ";
}

void UltimateAttackHandler::Awake() {
    // A hub set beforehand is kept; the lookup only fills an empty reference.
    if (!m_CharacterManager) m_CharacterManager = GetComponent<CharacterManager>();
    if (auto* view = GetComponent<engine::rooms::NetworkView>())
        view->AddRpc(kHandleAttackRPC, *this,
                     [this](const RoomArray& args, const NetworkMessageInfo& info) { OnHandleAttackRpc(args, info); });
}

void UltimateAttackHandler::Update() {
    // This stands before the ownership test so that every copy charges, bots included. The last
    // step can pass maxCharge by part of a frame, and charge also grows during a run, but the end
    // callback sets it to 0.
    if (charge < maxCharge) charge += engine::Time::DeltaTime();
    CharacterManager* hub = m_CharacterManager.Get();
    // Bots leave here: their presses come through Attack, not from an input.
    if (!hub || !hub->Character() || hub->IsBot() || !hub->IsOwnedHere()) return;
    engine::kit::PlayerInput* input = m_PlayerInput ? m_PlayerInput.Get() : hub->m_PlayerInput.Get();
    if (input && input->Enabled() && input->GetButtonDown(m_InputName)) Attack();
}

void UltimateAttackHandler::Attack() {
    const CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character()) return;
    HandleAttack(hub->Character()->CharacterAsset());
}

const UltimateAttackConfig* UltimateAttackHandler::GetAttack(const std::string& asset) const {
    for (const UltimateAttackConfig& entry : config)
        if (entry.asset == asset) return &entry;
    return nullptr;
}

UltimateAttack* UltimateAttackHandler::Running() const { return executed ? m_Running.Get() : nullptr; }

float UltimateAttackHandler::GetChargeProgress() const {
    // While running, 3 s left of 12 gives 25; otherwise a charge of 5 out of 20 gives 25. A zero
    // maxDuration reads as 0, a zero maxCharge as full.
    if (executed) return maxDuration > 0 ? coolDown * 100 / maxDuration : 0;
    return maxCharge > 0 ? charge * 100 / maxCharge : 100;
}

std::string UltimateAttackHandler::Name() const { return GetGameObject().Name(); }

UltimateAttack* UltimateAttackHandler::Prepare(const std::string& assetChain, const char* what) {
    // Both refusals come before the ultimate is touched, so a failed start leaves its callbacks
    // and character as they were.
    const UltimateAttackConfig* entry = GetAttack(assetChain);
    UltimateAttack* attack = entry ? entry->attack.Get() : nullptr;
    if (!attack) {
        engine::Log::Error(std::string(kArea) + what + " on " + Name() + ": no ultimate for asset \"" + assetChain +
                           "\"; nothing started");
        return nullptr;
    }
    const CharacterManager* hub = m_CharacterManager.Get();
    if (hub && hub->IsDead()) {
        engine::Log::Error(std::string(kArea) + what + " on " + Name() + ": the character is dead; nothing started");
        return nullptr;
    }
    // Set again for each start, because the callback carries the asset code of its own run.
    // Charging begins from 0 at the end of the run, not at its start.
    attack->OnEnd([this, assetChain] {
        charge = 0;
        executed = false;
        engine::Log::Info(std::string(kArea) + Name() + ": ultimate " + assetChain + " ended");
    });
    attack->Config(GetGameObject());
    return attack;
}

void UltimateAttackHandler::Started(const std::string& assetChain) {
    executed = true;
    engine::Log::Info(std::string(kArea) + Name() + ": ultimate " + assetChain + " started");
}

bool UltimateAttackHandler::HandleAttack(const std::string& assetChain) {
    const CharacterManager* hub = m_CharacterManager.Get();
    if (hub && !hub->IsOwnedHere()) {
        engine::Log::Error(std::string(kArea) + "HandleAttack on " + Name() +
                           ": this client does not drive the character; nothing started");
        return false;
    }
    if (!Ready()) return false;
    UltimateAttack* attack = Prepare(assetChain, "HandleAttack");
    if (!attack) return false;
    attack->OnCooldown([this](float remaining, float duration) {
        coolDown = remaining;
        maxDuration = duration;
    });
    attack->SetOwnerRun(true);
    // Set before Execute, since the start callback may come inside that call and Running() must
    // already have the right ultimate once executed is true.
    m_Running = attack;
    attack->Execute([this, assetChain] { Started(assetChain); });
    if (auto* view = GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
        view->RPC(kHandleAttackRPC, engine::rooms::RpcTarget::Others, assetChain);
    // True only if the start callback has already come; an ultimate that holds it back gives false
    // here although Execute was called.
    return executed;
}

bool UltimateAttackHandler::HandleAttackRemote(const std::string& assetChain) {
    if (executed) return false;
    UltimateAttack* attack = Prepare(assetChain, kHandleAttackRPC);
    if (!attack) return false;
    attack->SetOwnerRun(false);
    m_Running = attack;
    attack->ExecuteRPC([this, assetChain] { Started(assetChain); });
    return executed;
}

void UltimateAttackHandler::OnHandleAttackRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view) return;
    // The count is tested before the element is read, and a value of another type gives nullptr,
    // so both kinds of bad call end in the same refusal.
    const std::string* asset = args.size() == 1 ? args[0].Get<std::string>() : nullptr;
    if (!asset) {
        RefuseCall(*view, kHandleAttackRPC, "not one asset code");
        return;
    }
    if (!FromController(*view, info, kHandleAttackRPC)) return;
    HandleAttackRemote(*asset);
}

void UltimateAttackHandler::ConfigureUltimates(const std::string& asset) {
    // All entries are visited: several entries of the asset are all activated, and for one
    // ultimate listed under two assets the last entry decides.
    for (const UltimateAttackConfig& entry : config)
        if (UltimateAttack* attack = entry.attack.Get()) attack->GetGameObject().SetActive(entry.asset == asset);
}

void UltimateAttackHandler::AddUltimate(const std::string& asset, UltimateAttack& attack) {
    // Duplicates are not refused, but GetAttack finds the first entry, so a later one for the same
    // asset is never started. Growing the list may move its entries, so a pointer from GetAttack
    // must not be kept across this call.
    config.push_back({asset, &attack});
}

}  // namespace zk
