/*
 * Runs the areas that ultimates put into the match: fire, healing, the smoke that hides its
 * originator, and the venom cloud. Contact callbacks resolve the touched collider to its root
 * character, and a list of user ids or a flag turns the repeated stay callbacks into a single
 * entry. Debuff, heal and hide messages leave only from the client that drives the character, so
 * the copies on other clients do not repeat them. The hidden state travels as a remote call to
 * InvisibleStateReceiver on the character, while DebuffStatusWatch passes on the local player's
 * debuff changes.
 */
#include "characters/ultimates/zones/UltimateZones.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/ultimates/zones/MaterialExtensions.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/OlderRoomEvents.hpp"

namespace zk {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
void Remove(std::vector<std::string>& list, const std::string& id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// A puff of smoke that goes by itself.
void Puff(const engine::TemplateRef& puff, const engine::InstantiateOptions& options, float life) {
    if (!puff.IsSet()) return;
    engine::GameObject* made = engine::Engine::Current().GetTemplates().Instantiate(puff, options);
    if (!made) return;
    made->SetActive(true);
    engine::Destroy(made, life);
}

}  // namespace

// The root is set for any object, but the user id stays empty unless the root has a network view,
// a hub and a character in that hub. Zones therefore have to ask IsCharacter before they use the
// id.
ZoneCharacter ZoneCharacterOf(engine::GameObject& object) {
    ZoneCharacter c;
    c.root = &RootOf(object);
    c.view = c.root->GetComponent<engine::rooms::NetworkView>();
    c.hub = c.root->GetComponent<CharacterManager>();
    if (c.view && c.hub && c.hub->Character()) c.userId = c.hub->Character()->UserId();
    return c;
}

// Trigger contacts need a rigidbody on at least one side, so the zone brings its own, frozen so
// that physics does not move it. A body that is already there keeps its own constraints.
void EnsureContactBody(engine::GameObject& zone) {
    if (!zone.GetComponent<engine::Rigidbody>())
        zone.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

bool ZoneCharacter::DrivenHere() const { return hub && hub->IsOwnedHere(); }
int ZoneCharacter::ViewId() const { return view ? view->ViewId() : 0; }

// ---- DebuffStatusWatch

void DebuffStatusWatch::Start(engine::Component& part, std::function<void(std::int32_t)> onStatus) {
    // Starting again replaces the earlier registration; otherwise one change would be reported
    // twice.
    Stop();
    auto* view = part.GetComponentInParent<engine::rooms::NetworkView>(true);
    m_Client = view ? &view->Client() : &engine::rooms::RoomClient::Default();
    m_Token = m_Client->OnPlayerPropertiesUpdate.Add(
        [onStatus = std::move(onStatus)](const engine::rooms::Player& player, const engine::rooms::RoomMap& changes) {
            constexpr const char* kDebuffStatus = "debuffStatus";
            // Changes of other players, and changes that do not touch this key, are ignored. A key
            // without a usable number reports 0.
            if (player.isLocal && changes.contains(kDebuffStatus))
                onStatus(engine::rooms::FieldOf(changes, kDebuffStatus).IntOr(0));
        });
}

void DebuffStatusWatch::Stop() {
    // Token 0 stands for "not registered", which makes a second Stop, or a Stop before any Start,
    // harmless.
    if (m_Client && m_Token) m_Client->OnPlayerPropertiesUpdate.Remove(m_Token);
    m_Client = nullptr;
    m_Token = 0;
}

// ---- FireZone

void FireZone::Awake() {
    engine::Transform& t = GetTransform();
    t.SetRotation(engine::Quaternion::Identity());
    // Lowered once by kSink from wherever it was spawned, after its rotation has been levelled.
    t.SetPosition(t.Position() - engine::Vector3{0, kSink, 0});
    EnsureContactBody(GetGameObject());
    engine::Destroy(&GetGameObject(), kLifetime);
}

void FireZone::OnTriggerStay(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    if (!c.IsCharacter() || Contains(damageds, c.userId)) return;
    // The id is noted on every client, but only the driving one sends. However many stay callbacks
    // follow, the burn goes out once until an exit removes the id.
    damageds.push_back(c.userId);
    if (c.DrivenHere()) DebuffPlayerEvent(c.userId, c.ViewId(), kBurn).SendToServer(c.view->Client());
}

void FireZone::OnTriggerExit(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    if (!c.IsCharacter() || !Contains(damageds, c.userId)) return;
    Remove(damageds, c.userId);
    if (c.DrivenHere()) DebuffPlayerEvent(c.userId, c.ViewId(), kCleared).SendToServer(c.view->Client());
}

// ---- HealZone

void HealZone::Awake() { EnsureContactBody(GetGameObject()); }

void HealZone::OnTriggerStay(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    if (!c.IsCharacter() || Healing(c.userId)) return;
    // The id has to be listed before the routine starts, because the routine's loop ends as soon
    // as the list lacks it.
    healeds.push_back(c.userId);
    StartRoutine(HealPlayer(c.userId, kRepeatRate, c.view));
    if (particles) particles->SetActive(true);
}

void HealZone::OnTriggerExit(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    if (!c.IsCharacter() || !Healing(c.userId)) return;
    Remove(healeds, c.userId);  // its routine ends at its next step
    // The particles stay while anyone is still being healed.
    if (healeds.empty() && particles) particles->SetActive(false);
}

bool HealZone::Healing(const std::string& userId) const { return Contains(healeds, userId); }

// Heals at once and then after each wait: with a rate of 1 s, at 0, 1 and 2 s while the id stays
// listed. The id is taken by value because the routine outlives the contact callback that started
// it. The view is held as a reference that is tested at each step, since the character can be
// destroyed during a wait, and ownership is asked again each time.
engine::Routine HealZone::HealPlayer(std::string userId, float repeatRate,
                                     engine::Ref<engine::rooms::NetworkView> view) {
    while (Healing(userId)) {
        if (!view) co_return;
        const auto* hub = view->GetComponent<CharacterManager>();
        if (hub && hub->IsOwnedHere()) HealPlayerEvent(userId, healAmount).SendToServer(view->Client());
        co_await engine::WaitSeconds{repeatRate};
    }
}

// ---- SmokeZone

void SmokeZone::Awake() {
    originatorInside = false;
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    // Only the height is replaced, so the cloud sits at kHeight whatever the height it was spawned
    // at.
    t.SetPosition({p.x, kHeight, p.z});
    EnsureContactBody(GetGameObject());
}

void SmokeZone::OnTriggerStay(engine::Collider& other) {
    // Contacts do nothing until an originator id has been filled in, and nothing more once that
    // character is hidden.
    if (originatorUserId.empty() || originatorInside) return;
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    // The copy this client drives: the one whose controller may tell the others that it hides.
    if (!c.IsCharacter() || c.userId != originatorUserId || !c.DrivenHere()) return;
    // Has to come before SetHidden, which finds the network view for the remote call through this
    // reference.
    originator = c.root;
    SetHidden(true, {}, {}, true);
}

void SmokeZone::OnTriggerExit(engine::Collider& other) {
    if (!originatorInside) return;
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    // Compared with the remembered root, not the user id, so only the very object that was hidden
    // can end the hiding.
    if (!c.IsCharacter() || c.root != originator.Get()) return;
    const engine::Transform& t = c.root->GetTransform();
    SetHidden(false, t.Position(), t.Rotation(), false);
}

// Puts back what SetHidden(true) did when the cloud goes with its originator still inside;
// otherwise the character would stay faded here and on the other clients. Parts and originator may
// already be gone, hence the tests.
void SmokeZone::OnDestroy() {
    if (!originatorInside) return;
    // No puff while the scene goes: only the parts and the other clients are put right.
    if (m_Invisible)
        for (const engine::Ref<engine::GameObject>& part : m_Invisible->m_ActiveObjects)
            if (part) SetSeeThrough(*part, 1, false);
    if (engine::GameObject* o = originator.Get())
        if (auto* view = o->GetComponent<engine::rooms::NetworkView>())
            view->RPC(kChangeInvisibleStateRPC, engine::rooms::RpcTarget::All, originatorUserId, false);
    originatorInside = false;
}

// Applies one state in three places: the parts listed by m_Invisible, the other clients through
// the remote call, and the flag that gates the contact callbacks. With atTemplate true the given
// position and rotation are ignored and the instantiate options keep their defaults.
void SmokeZone::SetHidden(bool hidden, engine::Vector3 puffAt, engine::Quaternion puffRotation, bool atTemplate) {
    if (m_Invisible)
        for (const engine::Ref<engine::GameObject>& part : m_Invisible->m_ActiveObjects)
            if (part) SetSeeThrough(*part, hidden ? kHiddenAlpha : 1, hidden);
    engine::InstantiateOptions options;
    if (!atTemplate) {
        options.position = puffAt;
        options.rotation = puffRotation;
    }
    Puff(smokeExplosion, options, kPuffLife);
    if (engine::GameObject* o = originator.Get())
        if (auto* view = o->GetComponent<engine::rooms::NetworkView>())
            view->RPC(kChangeInvisibleStateRPC, engine::rooms::RpcTarget::All, originatorUserId, hidden);
    originatorInside = hidden;
}

// ---- InvisibleStateReceiver

void InvisibleStateReceiver::Awake() {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view) return;
    view->AddRpc(kChangeInvisibleStateRPC, *this,
                 [this](const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info) {
                     auto* v = GetComponent<engine::rooms::NetworkView>();
                     const auto* hub = GetComponent<CharacterManager>();
                     if (!v || !hub || !FromController(*v, info, kChangeInvisibleStateRPC)) return;
                     // The size test comes first, so a short argument list is never indexed. The
                     // order, user id then bool, must match what SmokeZone sends.
                     const bool fits = args.size() == 2 && args[0].Get<std::string>() && args[1].Get<bool>();
                     if (!fits || !hub->Character() || *args[0].Get<std::string>() != hub->Character()->UserId())
                         return RefuseCall(*v, kChangeInvisibleStateRPC, "not (this character's user id, bool)");
                     const bool hidden = *args[1].Get<bool>();
                     // A repeated state changes nothing. The new state is stored before the
                     // ownership test, so the owner's copy keeps track of it as well.
                     if (hidden == m_Hidden) return;
                     m_Hidden = hidden;
                     // The owner's own copy fades its parts through its smoke cloud already.
                     if (hub->IsOwnedHere()) return;
                     engine::Transform* model = GetTransform().Find("Model");
                     // m_Parts wins over the child named "Model"; with neither, the state is kept
                     // but nothing fades.
                     engine::GameObject* parts = m_Parts ? m_Parts.Get() : (model ? &model->GetGameObject() : nullptr);
                     if (parts) SetSeeThrough(*parts, hidden ? SmokeZone::kHiddenAlpha : 1, hidden);
                 });
}

// ---- VenomSmokeZone: the characters poison themselves (their status effect); the cloud only looks.

void VenomSmokeZone::Awake() { EnsureContactBody(GetGameObject()); }
void VenomSmokeZone::OnTriggerStay(engine::Collider& other) { (void)RootOf(other.GetGameObject()).Layer(); }
void VenomSmokeZone::OnTriggerExit(engine::Collider& other) { (void)RootOf(other.GetGameObject()).Layer(); }

}  // namespace zk
