/*
 * Keeps a freeze in step across the clients. A start on a copy driven elsewhere raises the kit's
 * event, OnEffectStarted() sends the effect's index to the others, and their OnStartedRpc() checks
 * the sender and starts it through StartEffectHere(). The stop runs the other way: the driving
 * client's OnEffectStopped() tells the others, and OnStoppedRpc() ends it there. Awake() must fill
 * the references before OnEnable() listens on the character.
 */
#include "characters/status/NetworkEffectHandler.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "characters/status/EffectCauses.hpp"
#include "characters/status/Freeze.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace kit = engine::kit;
using engine::rooms::NetworkMessageInfo;
using engine::rooms::RoomArray;

void NetworkEffectHandler::Awake() {
    // References set in advance are kept; the rest are looked up on the character, which defaults
    // to this object. Without a view no remote call is registered, and none is sent either.
    if (!m_Character) m_Character = &GetGameObject();
    if (!m_CharacterLocomotion) m_CharacterLocomotion = m_Character->GetComponent<kit::CharacterLocomotion>();
    if (!m_View) m_View = m_Character->GetComponent<engine::rooms::NetworkView>();
    if (engine::rooms::NetworkView* view = m_View.Get()) {
        view->AddRpc(kOnEffectStartedRPC, *this,
                     [this](const RoomArray& args, const NetworkMessageInfo& info) { OnStartedRpc(args, info); });
        view->AddRpc(kOnEffectStoppedRPC, *this,
                     [this](const RoomArray& args, const NetworkMessageInfo& info) { OnStoppedRpc(args, info); });
    }
}

void NetworkEffectHandler::OnEnable() {
    if (!m_Character) return;
    m_StartedToken =
        kit::Listen(m_Character.Get(), kit::events::OnEffectStarted, this, &NetworkEffectHandler::OnEffectStarted);
    m_StoppedToken =
        kit::Listen(m_Character.Get(), kit::events::OnEffectStopped, this, &NetworkEffectHandler::OnEffectStopped);
}

void NetworkEffectHandler::OnDisable() {
    engine::EventBus::Unregister(m_StartedToken);
    engine::EventBus::Unregister(m_StoppedToken);
    m_StartedToken = m_StoppedToken = 0;
}

// Three cases: a running locomotion takes the effect through the kit as usual, a dead or inactive
// character refuses it, and a copy whose locomotion is merely switched off gets it switched on for
// the length of the call.
bool NetworkEffectHandler::StartEffectHere(kit::Effect& effect) {
    kit::CharacterLocomotion& locomotion = effect.Locomotion();
    if (locomotion.IsActiveAndEnabled()) return locomotion.TryStartEffect(effect);
    // A dead character's locomotion is off on every copy: nothing starts on it.
    const auto* hub = locomotion.GetComponent<CharacterManager>();
    // Enabled() can be true here when the component is on but not active. Such a locomotion is
    // refused, since the switch below would leave it off afterwards.
    if ((hub && hub->IsDead()) || !locomotion.GetGameObject().ActiveInHierarchy() || locomotion.Enabled()) return false;
    // A copy driven elsewhere: its locomotion is off only so that it does not move by itself.
    locomotion.SetEnabled(true);
    const bool started = locomotion.TryStartEffect(effect);
    // Switched off again whether or not the effect started, or this copy would begin to move by
    // itself.
    locomotion.SetEnabled(false);
    return started;
}

void NetworkEffectHandler::Update() {
    // The kit runs no effect frames on a copy whose locomotion is off; this copy's effects still end on time.
    kit::CharacterLocomotion* locomotion = m_CharacterLocomotion.Get();
    // An active locomotion runs its effects itself; updating them here as well would count their
    // time twice and end a freeze early.
    if (!locomotion || locomotion->IsActiveAndEnabled()) return;
    for (int i = 0; i < locomotion->EffectCount(); ++i)
        if (kit::Effect* effect = locomotion->GetEffect(i); effect && effect->IsActive()) effect->Update();
}

void NetworkEffectHandler::OnEffectStarted(kit::Effect* effect) {
    engine::rooms::NetworkView* view = m_View.Get();
    // A start that came by a remote call was sent to every client already; told again, it would reach copies
    // that have ended it since and start them anew.
    if (!effect || !view || view->IsMine() || view->ViewId() == 0 || m_StartingFromCall) return;
    view->RPC(kOnEffectStartedRPC, engine::rooms::RpcTarget::Others, static_cast<std::int32_t>(effect->Index()));
}

void NetworkEffectHandler::OnEffectStopped(kit::Effect* effect) {
    engine::rooms::NetworkView* view = m_View.Get();
    // The reverse of the start's test: just the driving client reports a stop, so a copy that ends
    // its freeze by its own clock or by a remote call sends nothing back.
    if (!effect || !view || !view->IsMine() || view->ViewId() == 0) return;
    view->RPC(kOnEffectStoppedRPC, engine::rooms::RpcTarget::Others, static_cast<std::int32_t>(effect->Index()));
}

std::string NetworkEffectHandler::Name() const { return m_Character ? m_Character->Name() : GetGameObject().Name(); }

// Checks a remote call's argument in order: exactly one value, of type int32, within the effect
// list, and a Freeze. With three effects, index 3 or -1 leaves effect null, which the cast turns
// into the same refusal as an effect of another kind.
kit::Effect* NetworkEffectHandler::NamedFreeze(const RoomArray& args, const char* method, int sender) const {
    const std::int32_t* index = args.size() == 1 ? args[0].Get<std::int32_t>() : nullptr;
    const std::string from = " from actor " + std::to_string(sender) + " on " + Name();
    if (!index) {
        engine::Log::Error(std::string("[characters] ") + method + from + ": not one effect index; ignored");
        return nullptr;
    }
    kit::CharacterLocomotion* locomotion = m_CharacterLocomotion.Get();
    kit::Effect* effect =
        locomotion && *index >= 0 && *index < locomotion->EffectCount() ? locomotion->GetEffect(*index) : nullptr;
    if (!dynamic_cast<Freeze*>(effect)) {
        engine::Log::Error(std::string("[characters] ") + method + from + ": effect " + std::to_string(*index) +
                           " is no freeze of this character; ignored");
        return nullptr;
    }
    return effect;
}

void NetworkEffectHandler::OnStartedRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    kit::Effect* effect = NamedFreeze(args, kOnEffectStartedRPC, info.sender);
    // A copy that runs it already ignores a start.
    if (!effect || effect->IsActive()) return;
    engine::rooms::NetworkView* view = m_View.Get();
    // The sender is judged by the characters it drives on this client, not by anything in the
    // call's arguments.
    if (!view || !ActorCanCause(view->Client(), info.sender, StatusCause::Freeze)) {
        engine::Log::Error(std::string("[characters] ") + kOnEffectStartedRPC + " from actor " +
                           std::to_string(info.sender) + " on " + Name() +
                           ": that client drives no character that can freeze; refused");
        return;
    }
    // Up just for the duration of the start, so that OnEffectStarted(), called from within it,
    // does not send the start out again. Starts made here later are still sent.
    m_StartingFromCall = true;
    StartEffectHere(*effect);
    m_StartingFromCall = false;
}

void NetworkEffectHandler::OnStoppedRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    kit::Effect* effect = NamedFreeze(args, kOnEffectStoppedRPC, info.sender);
    if (!effect) return;
    engine::rooms::NetworkView* view = m_View.Get();
    // The controller is read when the call arrives, so after a change of control the new
    // controller's stop counts and the former one's is refused.
    if (!view || info.sender != view->ControllerActorNr()) {
        engine::Log::Error(std::string("[characters] ") + kOnEffectStoppedRPC + " from actor " +
                           std::to_string(info.sender) + " on " + Name() +
                           ": only the character's controller ends it; refused");
        return;
    }
    effect->Locomotion().TryStopEffect(*effect);
}

bool FreezeCharacter(engine::GameObject& character) {
    auto* locomotion = character.GetComponent<kit::CharacterLocomotion>();
    Freeze* freeze = locomotion ? locomotion->GetEffect<Freeze>() : nullptr;
    if (!freeze) return false;
    // Going through the handler lets the freeze start on a copy whose locomotion is off. Without a
    // handler the kit alone decides.
    if (auto* handler = character.GetComponent<NetworkEffectHandler>()) return handler->StartEffectHere(*freeze);
    return locomotion->TryStartEffect(*freeze);
}

}  // namespace zk
