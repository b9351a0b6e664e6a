/*
 * Takes a hit through one of two entries that both end in the health trait's damage step. Damage
 * is the local entry: in a room it goes on only for the copy this client controls, sends the hit's
 * numbers and two view ids to the others, then applies the hit here. OnDamageRpc is the receiving
 * entry: it checks the sender, the arguments and their finiteness in that order, turns the ids
 * back into objects and applies the hit. Both entries work through the references stored by Awake.
 */
#include "engine/kit/health/NetworkHealthMonitor.hpp"

#include <cstdint>
#include <optional>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine::kit {

using rooms::NetworkMessageInfo;
using rooms::NetworkView;
using rooms::RoomArray;

namespace {

// No object and an object without a view both give 0, so the receiver cannot tell them apart.
std::int32_t ViewIdOf(const Ref<GameObject>& object) {
    if (!object) return 0;
    const NetworkView* view = object->GetComponent<NetworkView>();
    return view ? view->ViewId() : 0;
}

// The ids stay beside the data because turning them into objects needs the monitor's network
// client, which ReadDamageCall does not have.
struct DamageCall {
    DamageData data;
    std::int32_t ownerView = 0;
    std::int32_t originatorView = 0;
};

// The arguments of a damage call, when there are eight of the right kinds.
std::optional<DamageCall> ReadDamageCall(const RoomArray& args) {
    if (args.size() != 8) return std::nullopt;
    // Get answers null for an argument of another kind, so a single int where a float belongs
    // drops the whole call.
    const auto* amount = args[0].Get<float>();
    const auto* position = args[1].Get<Vector3>();
    const auto* direction = args[2].Get<Vector3>();
    const auto* force = args[3].Get<float>();
    const auto* frames = args[4].Get<std::int32_t>();
    const auto* radius = args[5].Get<float>();
    const auto* ownerView = args[6].Get<std::int32_t>();
    const auto* originatorView = args[7].Get<std::int32_t>();
    if (!amount || !position || !direction || !force || !frames || !radius || !ownerView || !originatorView)
        return std::nullopt;
    return DamageCall{DamageData::Of(*amount, *position, *direction, *force, *frames, *radius, nullptr, nullptr),
                      *ownerView, *originatorView};
}

}  // namespace

std::string NetworkHealthMonitor::Name() const { return GetGameObject().Name(); }

void NetworkHealthMonitor::Awake() {
    m_NetworkView = GetComponent<NetworkView>();
    m_Health = GetComponent<CharacterHealth>();
    // Reported but not a stop: the receiver is still added, and both entries test m_Health again
    // before using it.
    if (!m_Health) Log::Error("[kit] health monitor of " + Name() + ": no health trait on the object");
    if (m_NetworkView)
        m_NetworkView->AddRpc(kDamageRpc, *this, [this](const RoomArray& args, const NetworkMessageInfo& info) {
            OnDamageRpc(args, info);
        });
}

void NetworkHealthMonitor::Damage(float amount, Vector3 position, Vector3 direction, float forceMagnitude,
                                  int forceFrames, float radius, const IDamageOriginator* originator,
                                  Collider* hitCollider) {
    DamageData data =
        DamageData::Of(amount, position, direction, forceMagnitude, forceFrames, radius, originator, hitCollider);
    // Tested before the question of control, so a bad call is reported on whichever copy it was
    // made and is not sent.
    if (!data.IsFinite()) {
        Log::Error("[kit] health monitor of " + Name() + ": a damage call with a non-finite number refused");
        return;
    }
    if (!m_Health) {
        Log::Error("[kit] health monitor of " + Name() + ": no health trait to damage");
        return;
    }
    NetworkView* view = m_NetworkView.Get();
    if (view && view->Client().InRoom()) {
        if (!view->IsMine()) return;
        // Others leaves this client out, so the direct call below is the one hit its copy takes.
        // The ids are read before that call, while no listener of the local hit has run yet.
        view->RPC(kDamageRpc, rooms::RpcTarget::Others, amount, position, direction, forceMagnitude,
                  static_cast<std::int32_t>(forceFrames), radius, ViewIdOf(data.m_Originator.Owner()),
                  ViewIdOf(data.m_Originator.OriginatorObject()));
    }
    if (CharacterHealth* health = m_Health.Get()) health->Damage(data);
}

Ref<GameObject> NetworkHealthMonitor::ObjectOfView(int viewId, const char* role) const {
    if (viewId == 0 || !m_NetworkView) return nullptr;
    NetworkView* view = m_NetworkView->Client().Network().Find(viewId);
    if (!view) {
        Log::Warning("[kit] health monitor of " + Name() + ": the " + role + " view " + std::to_string(viewId) +
                     " is not known here; taken as none");
        return nullptr;
    }
    return Ref<GameObject>(view->GetGameObject());
}

void NetworkHealthMonitor::OnDamageRpc(const RoomArray& args, const NetworkMessageInfo& info) {
    NetworkView* view = m_NetworkView.Get();
    if (!view) return;
    // The receiving half of the IsMine test in Damage, judged by who controls the view on this
    // client when the call arrives.
    if (info.sender != view->ControllerActorNr()) {
        Log::Error("[kit] health monitor of " + Name() + ": a damage call from actor " + std::to_string(info.sender) +
                   ", who does not control the view; ignored");
        return;
    }
    std::optional<DamageCall> call = ReadDamageCall(args);
    if (!call) {
        Log::Error("[kit] health monitor of " + Name() + ": a malformed damage call (" + std::to_string(args.size()) +
                   " arguments); ignored");
        return;
    }
    if (!call->data.IsFinite()) {
        Log::Error("[kit] health monitor of " + Name() + ": a damage call with a non-finite number; ignored");
        return;
    }
    // An id unknown here leaves that owner or originator empty; the hit still lands.
    call->data.m_Originator = DefaultDamageOriginator(ObjectOfView(call->ownerView, "owner"),
                                                      ObjectOfView(call->originatorView, "originator"));
    if (CharacterHealth* health = m_Health.Get()) health->Damage(call->data);
}

}  // namespace engine::kit
