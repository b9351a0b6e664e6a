/*
 * Gives each of these heroes an effect that lasts for a run: Begin switches it on and Undo takes
 * it back. Visible parts and motor changes are applied on each copy that runs, while events to the
 * room server go out only where OwnerRun holds. Values that a run overwrites, such as scale, jump
 * force, aim stop type or fire points, are stored in members first, so Begin and Undo have to stay
 * in step. SeniorX differs, overriding Execute to run an enemy hero's ultimate. Bombs and zones
 * are placed locally through MakeLocal, from registered or built-in templates.
 */
#include "characters/ultimates/timed/TimedHeroUltimates.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "characters/projectiles/StickyBomb.hpp"
#include "characters/ultimates/Ultimates.hpp"
#include "characters/ultimates/zones/UAV.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "characters/ultimates/zones/ZoneTemplates.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/OlderRoomEvents.hpp"

namespace zk {

using engine::GameObject;
using engine::Vector3;
namespace kit = engine::kit;
// The aim ability (the kit also has an aiming function of that name).
using AimAbility = class engine::kit::Aim;

namespace {

constexpr const char* kArea = "[ultimates] ";
constexpr const char* kDisableFeather = "DisableFeather";
constexpr const char* kEnableDual = "EnableDual";
constexpr const char* kFireSecond = "FireSecond";
constexpr float kFeatherSeconds = 3;
constexpr float kDualDelay = 0.5f;

// A hidden child of the ultimate's object (the designer's shield, feathers, radar, aura...).
engine::Ref<GameObject> Part(GameObject& owner, const char* name) {
    GameObject& part = GameObject::Create(name, &owner);
    part.SetActive(false);
    return part;
}

// A networked view on the ultimate's own object, for the calls it sends and hears; it keeps no state.
engine::rooms::NetworkView& OwnView(GameObject& owner) {
    auto& view = owner.AddComponent<engine::rooms::NetworkView>();
    view.synchronization = engine::rooms::ViewSynchronization::Off;
    view.observedSearch = engine::rooms::ObservedSearch::Manual;
    return view;
}

void BuildStickyBomb(GameObject& root) {
    root.SetName("StickyBomb");
    root.AddComponent<StickyBomb>();
}

void BuildClone(GameObject& root) {
    root.SetName("JesterClone");
    auto& view = root.AddComponent<engine::rooms::NetworkView>();
    view.synchronization = engine::rooms::ViewSynchronization::Off;
    GameObject::Create("Model", &root);
}

// Searches the built-in list from the front. An unknown key gives an empty builder, which
// MakeLocal tests as false before it logs. The match is returned by value because the list made
// for the loop is gone afterwards.
engine::TemplateBuilder FallbackBuilder(const std::string& key) {
    for (auto& [k, builder] : TimedUltimateTemplates())
        if (k == key) return builder;
    return {};
}

// A local copy of a template at a pose: the registered template when there is one, else the built-in one.
GameObject* MakeLocal(const engine::TemplateRef& ref, Vector3 position, engine::Quaternion rotation,
                      GameObject* parent = nullptr) {
    engine::InstantiateOptions options;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    // The copy is handed over inactive, so a caller can set team or originator before it takes
    // effect, and has to switch it on itself. The null returned for an unknown key must be
    // checked.
    options.active = false;
    if (engine::Engine* e = engine::Engine::TryCurrent(); e && e->GetTemplates().IsRegistered(ref.key))
        return e->GetTemplates().Instantiate(ref.key, options);
    if (engine::TemplateBuilder builder = FallbackBuilder(ref.key))
        return engine::Templates::InstantiateFrom(ref.key, builder, options);
    engine::Log::Error(std::string(kArea) + "no template '" + ref.key + "'; nothing placed");
    return nullptr;
}

// The character's uniform scale relative to its own size.
void ScaleCharacter(GameObject* character, Vector3 base, float factor) {
    // Sets base times factor outright instead of multiplying the current scale, so calling it
    // frame after frame does not compound: base 1 with 0.35 stays 0.35.
    if (character) character->GetTransform().SetLocalScale(base * factor);
}

}  // namespace

// --- Knight.

bool KnightUltimateAttack::Begin() {
    // While the last run's shrink is still going, the present scale is an enlarged one, and
    // storing it would leave the character too big for good. The earlier base is kept then, and
    // the shrink is dropped.
    if (GameObject* root = character.Get(); root && !m_Shrinking) m_BaseScale = root->GetTransform().LocalScale();
    m_Shrinking = false;
    ScaleMotor(1 / kRate);
    m_Grow = 0;
    if (OwnerRun()) DamageReductionPlayer(UserId(), 70).SendToServer(Client());
    return true;
}

// The shrink only begins here; Step carries it through after the run is over. The motor and the
// server's reduction are reset at once.
void KnightUltimateAttack::Undo() {
    m_Shrink = 0;
    m_Shrinking = true;
    RestoreMotor();
    if (OwnerRun()) DamageReductionPlayer(UserId(), 0).SendToServer(Client());
}

void KnightUltimateAttack::SetScale(float factor) { ScaleCharacter(character.Get(), m_BaseScale, factor); }

void KnightUltimateAttack::Step() {
    const float dt = engine::Time::DeltaTime();
    // Kept outside the started test below, since shrinking follows the end of a run. The scale
    // goes from 1 + kGrowth down to 1 in 1 / kRate seconds: at m_Shrink 0.25, three quarters of
    // kGrowth are left.
    if (m_Shrinking) {
        SetScale(1 + kGrowth - kGrowth * std::min(std::max(m_Shrink, 0.0f), 1.0f));
        if (m_Shrink < 1) m_Shrink += dt * kRate;
        if (m_Shrink >= 1) {
            // The scale above was set from m_Shrink before it advanced, so the last frame would
            // stop just short of 1. This sets it exactly.
            SetScale(1);
            m_Shrinking = false;
        }
    }
    UltimateAttack::Step();
    // Read after UltimateAttack::Step, so that if that step ended the run, no enlarged scale is
    // written after it.
    if (started) {
        SetScale(1 + kGrowth * std::min(std::max(m_Grow, 0.0f), 1.0f));
        if (m_Grow < 1) m_Grow += dt * kRate;
    }
}

// --- Alien.

bool AlienUltimateAttack::Begin() {
    SetShown(sphereShield, true);
    return true;
}

void AlienUltimateAttack::Undo() { SetShown(sphereShield, false); }

// --- Chicken.

void ChickenUltimateAttack::Awake() {
    TimedUltimateAttack::Awake();
    RegisterMessage(kDisableFeather, [this] { SetShown(featherEffect, false); });
}

bool ChickenUltimateAttack::Begin() {
    if (GameObject* root = character.Get()) m_BaseScale = root->GetTransform().LocalScale();
    ScaleCharacter(character.Get(), m_BaseScale, 0.35f);
    ScaleMotor(1.25f);
    SetShown(featherEffect, true);
    // An earlier Undo may still have a hide pending, which would cut this burst short. An end at 0
    // s plans the hide for 3 s; a new run at 2 s moves it to 5 s.
    CancelInvoke(kDisableFeather);
    Invoke(kDisableFeather, kFeatherSeconds);
    return true;
}

void ChickenUltimateAttack::Undo() {
    SetShown(collider, false);
    // The feathers show again for the change back, and the named timer hides them 3 s later
    // although the run is over.
    SetShown(featherEffect, true);
    CancelInvoke(kDisableFeather);
    Invoke(kDisableFeather, kFeatherSeconds);
    ScaleCharacter(character.Get(), m_BaseScale, 1);
    RestoreMotor();
}

// --- SpaceX.

bool SpaceXUltimateAttack::Begin() {
    kit::Jump* jump = characterLocomotion ? characterLocomotion->GetAbility<kit::Jump>() : nullptr;
    if (jump) {
        m_SavedForce = jump->m_Force;
        jump->m_Force = kJumpForce;
    }
    return true;
}

void SpaceXUltimateAttack::Undo() {
    if (kit::Jump* jump = characterLocomotion ? characterLocomotion->GetAbility<kit::Jump>() : nullptr)
        jump->m_Force = m_SavedForce;
}

// --- Superman.

void SupermanUltimateAttack::SendBuffs(float extraDamage, float reduction) const {
    // Both values travel together, so one call with zeros lifts the two buffs. OwnerRun is not
    // tested here; the callers do that.
    ExtraDamageEvent(UserId(), extraDamage).SendToServer(Client());
    DamageReductionPlayer(UserId(), reduction).SendToServer(Client());
}

bool SupermanUltimateAttack::Begin() {
    ScaleMotor(2);
    if (OwnerRun()) SendBuffs(m_Strength, 50);
    return true;
}

void SupermanUltimateAttack::Undo() {
    RestoreMotor();
    if (OwnerRun()) SendBuffs(0, 0);
}

void SupermanUltimateAttack::OnDestroy() {
    // The buffs must not outlive the character's copy that asked for them.
    if (OwnerRun() && !UserId().empty()) SendBuffs(0, 0);
    TimedUltimateAttack::OnDestroy();
}

// --- Soldier.

bool SoldierUltimateAttack::Begin() {
    // The whole effect is this event: true here, false in Undo. A copy without the owner's run
    // sends nothing and still returns true.
    if (OwnerRun()) UltimatumPlayer(UserId(), true).SendToServer(Client());
    return true;
}

void SoldierUltimateAttack::Undo() {
    if (OwnerRun()) UltimatumPlayer(UserId(), false).SendToServer(Client());
}

// --- Superwoman.

void SuperwomanUltimateAttack::Heal() const {
    if (!OwnerRun()) return;
    const HealZone* zone = healCircle ? healCircle->GetComponent<HealZone>() : nullptr;
    // The zone's amount goes first, then this ultimate's own if the circle has no HealZone. A
    // result of 0 or less falls back to kDefaultHeal.
    const float amount = zone ? zone->healAmount : healAmount;
    HealPlayerEvent(UserId(), amount > 0 ? amount : kDefaultHeal).SendToServer(Client());
}

bool SuperwomanUltimateAttack::Begin() {
    SetShown(healCircle, true);
    SetShown(particles, true);
    Heal();
    // Repeats come on top of the direct call above, the first after 1 s: a run undone at 3.5 s has
    // healed at 0, 1, 2 and 3 s. The handle is kept so that Undo can stop it.
    m_HealRoutine = InvokeRepeating([this] { Heal(); }, 1, 1);
    return true;
}

void SuperwomanUltimateAttack::Undo() {
    CancelInvoke(m_HealRoutine);
    m_HealRoutine = 0;
    // A circle hidden with characters inside hears none of them leave: it forgets them, and heals them
    // afresh when it shows again.
    if (HealZone* zone = healCircle ? healCircle->GetComponent<HealZone>() : nullptr) zone->healeds.clear();
    SetShown(particles, false);
    SetShown(healCircle, false);
}

// --- Hero (reflection).

bool HeroUltimateAttack::Begin() {
    // Bound to this character's own damage event. Undo must unregister the token: a listener left
    // behind would still reflect between runs, and the next run would add a second one that
    // reflects the same damage again.
    m_Token = engine::EventBus::Register<float, GameObject*, GameObject*>(
        character.Get(), "OnCharacterDamage",
        [this](float amount, GameObject* attacker, GameObject* /*victim*/) { Reflect(amount, attacker); });
    return true;
}

void HeroUltimateAttack::Undo() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void HeroUltimateAttack::Reflect(float amount, GameObject* attacker) {
    if (!OwnerRun()) return;
    if (!attacker) {
        engine::Log::Warning("Attacker null, posibly storm");
        return;
    }
    auto* theirs = attacker->GetComponent<engine::rooms::NetworkView>();
    auto* theirHub = attacker->GetComponent<CharacterManager>();
    engine::rooms::NetworkView* mine = CharacterView();
    if (!theirs || !mine || !theirHub || !theirHub->Character()) return;
    // The roles turn round here: whoever dealt the damage becomes the victim of the event, and
    // this character the attacker.
    const int victimActor = theirs->ControllerActorNr();
    const int attackerActor = mine->ControllerActorNr();
    const Vector3 at = attacker->GetTransform().Position();
    // Equal actor numbers with different views are taken for a bot driven by the same client:
    // actor 1 with views 1001 and 1002 gives true, while the same view twice gives false.
    const bool bot = victimActor == attackerActor && theirs->ViewId() != mine->ViewId();
    // The room server charges an ultimate's damage by the users it names and the strength it is given: the
    // damage taken goes back whole, within the server's bound.
    DamageEvent(victimActor, attackerActor, theirs->ViewId(), mine->ViewId(), at.x, at.y, at.z, 2, amount, bot,
                UserId(), theirHub->Character()->UserId(), true, "weaponId")
        .SendToServer(Client());
}

// --- Terrorist (sticky bombs).

bool TerroristUltimateAttack::Begin() {
    // Emptied per run, so a character stuck in the last run can take a bomb again.
    m_Victims.clear();
    m_Token = kit::Listen(character.Get(), kit::events::OnHitscanImpactLanded,
                          [this](int victim, int attacker, Vector3 point, bool /*isBot*/, Vector3 /*force*/) {
                              OnLanded(victim, attacker, point);
                          });
    return true;
}

void TerroristUltimateAttack::Undo() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void TerroristUltimateAttack::OnLanded(int victimViewId, int attackerViewId, Vector3 point) {
    engine::rooms::NetworkView* mine = CharacterView();
    // Landings by other shooters are ignored, and a victim's view id counts once per run: ten hits
    // on one character leave one bomb.
    if (!started || !mine || attackerViewId != mine->ViewId() || m_Victims.contains(victimViewId)) return;
    engine::rooms::NetworkView* victim = mine->Client().Network().Find(victimViewId);
    if (!victim) return;
    // Noted before the bomb is made, so a missing template is logged once per victim and not at
    // each hit.
    m_Victims.insert(victimViewId);
    GameObject* bomb = MakeLocal(stickyBomb, point, character->GetTransform().Rotation(), &victim->GetGameObject());
    if (!bomb) return;
    bomb->SetActive(true);
    if (auto* sticky = bomb->GetComponent<StickyBomb>()) sticky->Configure(character.Get());
}

// --- Chemical and Ninja (zones).

bool ChemicalUltimateAttack::Begin() {
    GameObject* root = character.Get();
    if (!root) return false;
    if (GameObject* zone = MakeLocal(venomSmokeZone, root->GetTransform().Position(), {})) {
        Keep(*zone);
        // Team and originator are set while the zone is still inactive, so its first contact
        // already finds both. A zone that cannot be made does not refuse the run; a missing
        // character does.
        if (auto* venom = zone->GetComponent<VenomSmokeZone>()) venom->SetLayerTeam(root->Layer());
        // Whoever the cloud poisons is hit in the thrower's name.
        if (auto* gas = zone->GetComponent<kit::Explosion>()) gas->SetOriginator(root);
        zone->SetActive(true);
    }
    return true;
}

void NinjaUltimateAttack::ExecuteRPC(ExecuteCallback onExecute) {
    // The flag lasts just for this call: Begin reads it to tell a mirrored press from the owner's
    // own. It is cleared afterwards, so a later direct Execute counts as the owner's again.
    m_FromCall = true;
    Execute(std::move(onExecute));
    m_FromCall = false;
}

bool NinjaUltimateAttack::Begin() {
    GameObject* root = character.Get();
    if (!root) return false;
    if (GameObject* zone = MakeLocal(smokeZone, root->GetTransform().Position(), {})) {
        Keep(*zone);
        zone->SetActive(true);
        zone->GetTransform().SetPosition(root->GetTransform().Position());
        // The owner's zone knows whose smoke it is; the mirrored ones hide nobody by name.
        if (auto* smoke = zone->GetComponent<SmokeZone>(); smoke && !m_FromCall) {
            smoke->SetOriginatorUserId(UserId());
            smoke->m_Invisible = &InvisiblePartsOf(*root);
        }
    }
    return true;
}

// --- Jester (clone).

void JesterUltimateAttack::Awake() {
    TimedUltimateAttack::Awake();
    if (auto* view = GetComponent<engine::rooms::NetworkView>())
        view->AddRpc(kDestroyJesterClone, *this,
                     [this](const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info) {
                         OnDestroyClone(args, info);
                     });
}

bool JesterUltimateAttack::Begin() {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    // Undo's destroy call travels over this view. Without it a clone could not be taken away
    // again, so the run is refused before one is made.
    if (!view) {
        engine::Log::Error(std::string(kArea) + "JesterUltimateAttack on " + CharacterName() +
                           ": no networked view on the ultimate; nothing started");
        return false;
    }
    // Other copies run along without making anything; the network instantiation below is done
    // once, by the owner's copy.
    if (!OwnerRun()) return true;
    GameObject* root = character.Get();
    GameObject* model = characterClone.Get();
    if (!root || !model) return true;
    // The model child's name doubles as the template key for the network, so renaming that child
    // stops clones from being made.
    const std::string key = model->Name();
    if (!IsUltimateTemplate(key)) {
        engine::Log::Error(std::string(kArea) + "JesterUltimateAttack on " + CharacterName() + ": '" + key +
                           "' is no clone template; no clone made");
        return true;
    }
    model->SetActive(false);
    // The offset lies along the world's x axis, not to the character's own side, so where the
    // clone appears relative to the character depends on its facing.
    const Vector3 at = root->GetTransform().Position() + Vector3{kCloneOffset, 0, 0};
    engine::Ref<GameObject> made = Client().Network().Instantiate(key, at, root->GetTransform().Rotation());
    if (GameObject* clone = made.Get()) {
        clone->SetActive(true);
        m_Clone = clone;
    }
    model->SetActive(true);
    return true;
}

void JesterUltimateAttack::Undo() {
    if (!OwnerRun()) return;
    if (auto* view = GetComponent<engine::rooms::NetworkView>(); view && view->ViewId() != 0)
        view->RPC(kDestroyJesterClone, engine::rooms::RpcTarget::All);
}

void JesterUltimateAttack::OnDestroyClone(const engine::rooms::RoomArray& args,
                                          const engine::rooms::NetworkMessageInfo& info) {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view) return;
    if (!args.empty()) {
        RefuseCall(*view, kDestroyJesterClone, "it takes no arguments");
        return;
    }
    if (!FromController(*view, info, kDestroyJesterClone)) return;
    // The call reaches all clients, yet m_Clone is set only on the copy that made the clone, so
    // one client destroys it and the others find an empty reference.
    if (GameObject* clone = m_Clone.Get()) Client().Network().Destroy(clone);
    m_Clone = nullptr;
}

// --- Sheriff (radar).

void SheriffUltimateAttack::Awake() {
    TimedUltimateAttack::Awake();
    if (auto* view = GetComponent<engine::rooms::NetworkView>())
        view->AddRpc(kEnableUAV, *this, [](const engine::rooms::RoomArray&, const engine::rooms::NetworkMessageInfo&) {
            engine::Log::Warning("Remember to make sheriff ultimate uav mini map marker");
        });
}

int SheriffUltimateAttack::EnemyTeam() const {
    const engine::rooms::Player* local = Client().LocalPlayer();
    // Team 1 is assumed when there is no local player or no PlayerTeam value of the right type.
    // The answer is the other side: 1 gives 0, 0 gives 1, and any other number also gives 1.
    int team = 1;
    if (local)
        if (auto it = local->customProperties.find("PlayerTeam"); it != local->customProperties.end())
            if (const std::int32_t* t = it->second.Get<std::int32_t>()) team = *t;
    return team != 1 ? 1 : 0;
}

bool SheriffUltimateAttack::Begin() {
    auto* view = GetComponent<engine::rooms::NetworkView>();
    if (!view) return false;
    SetShown(radar, true);
    // The markers are this client's screen: only the local player's own radar draws them.
    const CharacterManager* hub = Hub();
    if (UAV* r = uav.Get(); r && hub && hub->IsOwnedHere() && !hub->IsBot()) r->SetEnabled(true);
    if (OwnerRun() && view->ViewId() != 0)
        view->RPC(kEnableUAV, engine::rooms::RpcTarget::Others, static_cast<std::int32_t>(EnemyTeam()));
    return true;
}

void SheriffUltimateAttack::Undo() {
    if (UAV* r = uav.Get()) {
        r->Disable();
        r->SetEnabled(false);
    }
    SetShown(radar, false);
}

// --- Sniper (see-through map).

namespace {
// Touches the materials of all renderers below the objects tagged Map, inactive ones included, and
// changes only the alpha of their colour. No earlier values are saved: Undo writes alpha 1 and
// mode 0, and that is what the map has after a run.
void SetMapAlpha(float alpha, float mode) {
    for (GameObject* map : GameObject::FindGameObjectsWithTag("Map"))
        for (engine::Renderer* renderer : map->GetComponentsInChildren<engine::Renderer>(true))
            for (const engine::MaterialPtr& material : renderer->Materials()) {
                if (!material) continue;
                engine::Color colour = material->MainColor();
                colour.a = alpha;
                material->SetMainColor(colour);
                material->SetFloat("_Mode", mode);
            }
}
}  // namespace

bool SniperUltimateAttack::Begin() {
    const CharacterManager* hub = Hub();
    // Only the player who fired sees through the walls (a bot's run would change the master client's map).
    if (!hub || !hub->Character() || hub->IsBot() || !hub->IsOwnedHere()) return false;
    SetMapAlpha(kSeeThroughAlpha, 2);
    return true;
}

void SniperUltimateAttack::Undo() { SetMapAlpha(1, 0); }

// --- SeniorX (borrowed ultimate).

std::vector<std::string> SeniorXUltimateAttack::EnemyAssets() const {
    std::vector<std::string> assets;
    const CharacterManager* self = Hub();
    if (!self || !self->Character()) return assets;
    // By the records' teams, which every client shares (the layers are each client's own view of the teams).
    for (CharacterManager* other : engine::Scenes().FindObjectsOfType<CharacterManager>()) {
        if (other == self || !other->Character()) continue;
        if (other->Character()->Team() == self->Character()->Team()) continue;
        assets.push_back(other->Character()->CharacterAsset());
    }
    // The characters may be found in a different order on each client; sorting makes the index in
    // Execute point at the same asset on all of them. Duplicates stay: with two enemies of 03 and
    // one of 08, 03 comes up twice as often over the runs.
    std::sort(assets.begin(), assets.end());
    return assets;
}

void SeniorXUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (started) return;
    auto* handler = character ? character->GetComponent<UltimateAttackHandler>() : nullptr;
    const std::vector<std::string> assets = EnemyAssets();
    if (!handler || assets.empty()) return;
    // The same choice on every copy: the character and its count of runs pick it, not each client's dice.
    const CharacterManager* hub = Hub();
    const auto seed = static_cast<std::uint32_t>(hub && hub->Character() ? hub->Character()->HashedUserId() : 0);
    // Seed plus run count gives the place in the sorted list: seed 7 and m_Runs 2 with four assets
    // give 9 % 4 = 1, the second one. The unsigned seed keeps the index from going negative.
    const std::string& asset = assets[(seed + m_Runs) % assets.size()];
    const UltimateAttackConfig* entry = handler->GetAttack(asset);
    UltimateAttack* borrowed = entry ? entry->attack.Get() : nullptr;
    // An enemy with this same hero leads back to this ultimate, which would then call itself
    // without end, and one already executing is in use. Either way the press is dropped with
    // started still false.
    if (!borrowed || borrowed == this || borrowed->Executing()) return;
    // The end and cooldown callbacks are emptied because the borrowed ultimate runs as part of
    // this one, and Undo ends it.
    borrowed->OnEnd({});
    borrowed->OnCooldown({});
    // Passing OwnerRun on keeps the borrowed ultimate's server events to the owner's copy.
    borrowed->SetOwnerRun(OwnerRun());
    borrowed->Config(*character);
    borrowed->Execute(onExecute);
    m_Borrowed = borrowed;
    ++m_Runs;
    started = true;
    Invoke(kEndUltimate, GetDuration());
    // A borrowed ultimate that waits for a second press still counts this one as running.
    if (onExecute) onExecute();
}

void SeniorXUltimateAttack::Undo() {
    if (UltimateAttack* borrowed = m_Borrowed.Get()) borrowed->EndUltimate();
    m_Borrowed = nullptr;
}

// --- Rambo (dual weapons).

void RamboUltimateAttack::Awake() {
    TimedUltimateAttack::Awake();
    RegisterMessage(kEnableDual, [this] { EnableDual(); });
    RegisterMessage(kFireSecond, [this] { FireSecond(); });
}

namespace {
GameObject* ActiveWeapon(GameObject* character) {
    auto* inventory = character ? character->GetComponentInChildren<kit::Inventory>(true) : nullptr;
    kit::Item* item = inventory ? inventory->GetActiveItem(0) : nullptr;
    return item ? &item->GetGameObject() : nullptr;
}
constexpr float kSecondGunOffset = 0.3f;  // metres to the left of the weapon

// The weapon's second gun: its DualWeapon, or one made beside it (a hidden gun with its own fire point).
DualWeapon* DualOf(GameObject* weapon, bool make) {
    if (!weapon) return nullptr;
    // The search includes hidden children, so a gun made earlier is found again and a weapon gets
    // only one. Callers that just look up or hide pass make as false and may get null.
    if (auto* found = weapon->GetComponentInChildren<DualWeapon>(true)) return found;
    if (!make) return nullptr;
    GameObject& holder = GameObject::Create("DualWeapon", weapon);
    auto& dual = holder.AddComponent<DualWeapon>();
    GameObject& gun = GameObject::Create("SecondGun", &holder);
    gun.GetTransform().SetLocalPosition({-kSecondGunOffset, 0, 0});
    gun.SetActive(false);
    GameObject& fire = GameObject::Create("FirePoint", &gun);
    fire.GetTransform().SetLocalPosition({0, 0, 0.5f});
    dual.dualWeapon = &gun;
    dual.firePoint = &fire;
    dual.muzzleFlashPoint = &fire;
    return &dual;
}
void ShowDual(GameObject* weapon, bool shown) {
    if (DualWeapon* dual = DualOf(weapon, shown); dual && dual->dualWeapon) dual->dualWeapon->SetActive(shown);
}
kit::ShootableWeapon* GunOf(GameObject* weapon) {
    return weapon ? weapon->GetComponentInChildren<kit::ShootableWeapon>(true) : nullptr;
}
}  // namespace

namespace {
// The main camera's controller, which the dual weapons keep from zooming while they come out.
kit::CameraController* MainCameraController() {
    engine::Camera* camera = engine::Camera::Main();
    return camera ? camera->GetComponent<kit::CameraController>() : nullptr;
}
}  // namespace

void RamboUltimateAttack::SetDualAnimation(bool dual) const {
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (engine::Animator* animator = locomotion ? locomotion->GetAnimator() : nullptr) animator->SetBool("Dual", dual);
}

// Only the drawing of the weapons starts here: the motor slows, zoom and firing are locked, and
// EnableDual unlocks them kDualDelay, 0.5 s, later.
bool RamboUltimateAttack::Begin() {
    ScaleMotor(1 / kSlowdown);
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    // Only the copy whose camera follows the character holds its zoom.
    if (Hub() && Hub()->IsOwnedHere() && !Hub()->IsBot())
        if (kit::CameraController* camera = MainCameraController()) camera->SetCanZoom(false);
    if (AimAbility* aim = locomotion ? locomotion->GetAbility<AimAbility>() : nullptr) {
        // Stored for Undo, because EnableDual sets ButtonUp and does not bring the old value back.
        m_AimStop = aim->m_StopType;
        aim->m_StopType = kit::AbilityStopType::Automatic;
    }
    if (kit::Use* use = locomotion ? locomotion->GetAbility<kit::Use>() : nullptr) {
        locomotion->TryStopAbility(*use, true);
        use->SetEnabled(false);
    }
    SetDualAnimation(true);
    SetShown(aura, true);
    Invoke(kEnableDual, kDualDelay);
    return true;
}

void RamboUltimateAttack::EnableDual() {
    if (!started) return;
    kit::StateManager::SetState(character.Get(), "DualWeapon", true);
    kit::StateManager::SetState(character.Get(), "DualWaponAim", true);
    GameObject* weapon = ActiveWeapon(character.Get());
    if (!weapon) {
        engine::Log::Warning("Current weapon null on RamboUltimateAttack");
        return;
    }
    ShowDual(weapon, true);
    m_Dual = true;
    m_Weapon = weapon;
    if (kit::ShootableWeapon* gun = GunOf(weapon)) {
        // Taken while the weapon still fires from its own points. SetMuzzleDual swaps them for the
        // second gun's, and RestoreFirePoints writes these back.
        m_FirePoint = gun->m_FirePointLocation;
        m_RaycastOrigin = gun->m_RaycastOriginLocation;
        m_MuzzleFlash = gun->m_MuzzleFlashLocation;
    }
    engine::EventBus::Unregister(m_ShotToken);
    m_ShotToken = kit::Listen(character.Get(), kit::events::OnUseAbilityUsedItem,
                              [this](kit::UsableItem* /*item*/) { OnShot(); });
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (AimAbility* aim = locomotion ? locomotion->GetAbility<AimAbility>() : nullptr)
        aim->m_StopType = kit::AbilityStopType::ButtonUp;
    if (Hub() && Hub()->IsOwnedHere() && !Hub()->IsBot())
        if (kit::CameraController* camera = MainCameraController()) camera->SetCanZoom(true);
    if (kit::Use* use = locomotion ? locomotion->GetAbility<kit::Use>() : nullptr) use->SetEnabled(true);
}

void RamboUltimateAttack::Undo() {
    CancelInvoke(kEnableDual);
    SetShown(aura, false);
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (locomotion) locomotion->TryStopAllActiveAbilities();
    SetDualAnimation(false);
    kit::StateManager::SetState(character.Get(), "DualWeapon", false);
    kit::StateManager::SetState(character.Get(), "DualWaponAim", false);
    engine::EventBus::Unregister(m_ShotToken);
    m_ShotToken = 0;
    CancelInvoke(kFireSecond);
    if (GameObject* weapon = ActiveWeapon(character.Get())) {
        ShowDual(weapon, false);
        // Works on m_Weapon, whose points were stored, not on the active weapon, so it must run
        // before m_Weapon is cleared below. If EnableDual did not get that far, m_Weapon is empty
        // and nothing is written.
        RestoreFirePoints();
    } else {
        engine::Log::Warning("Current weapon null on RamboUltimateAttack");
    }
    m_Weapon = nullptr;
    m_Dual = false;
    // An end before the weapons came out must not leave the character unable to fire or zoom.
    if (kit::Use* use = locomotion ? locomotion->GetAbility<kit::Use>() : nullptr) use->SetEnabled(true);
    if (AimAbility* aim = locomotion ? locomotion->GetAbility<AimAbility>() : nullptr) aim->m_StopType = m_AimStop;
    if (Hub() && Hub()->IsOwnedHere() && !Hub()->IsBot())
        if (kit::CameraController* camera = MainCameraController()) camera->SetCanZoom(true);
    RestoreMotor();
}

void RamboUltimateAttack::OnShot() {
    // One second shot per shot of the weapon in hand, whichever comes first of the two timers.
    if (m_Dual) Invoke(kFireSecond, kSecondShotDelay);
}

void RamboUltimateAttack::SetMuzzleDual() {
    GameObject* weapon = ActiveWeapon(character.Get());
    kit::ShootableWeapon* gun = GunOf(weapon);
    DualWeapon* dual = DualOf(weapon, false);
    if (!gun || !dual) return;
    gun->m_FirePointLocation = dual->firePoint;
    gun->m_RaycastOriginLocation = dual->firePoint;
    gun->m_MuzzleFlashLocation = dual->muzzleFlashPoint;
}

void RamboUltimateAttack::RestoreFirePoints() {
    if (kit::ShootableWeapon* gun = GunOf(m_Weapon.Get())) {
        gun->m_FirePointLocation = m_FirePoint;
        gun->m_RaycastOriginLocation = m_RaycastOrigin;
        gun->m_MuzzleFlashLocation = m_MuzzleFlash;
    }
}

void RamboUltimateAttack::FireSecond() {
    GameObject* weapon = m_Weapon.Get();
    // The weapon put away or changed since the shot: the second gun went with it.
    if (!m_Dual || !weapon || weapon != ActiveWeapon(character.Get())) return;
    kit::ShootableWeapon* gun = GunOf(weapon);
    if (!gun) return;
    // Firing may lead to this ultimate being destroyed. The reference tells whether it is still
    // alive before a member is touched again.
    const engine::Ref<RamboUltimateAttack> self(this);
    // The gun's points are moved for just this one shot; the next ordinary shot must find its own
    // again.
    SetMuzzleDual();
    gun->Fire(gun->GetFireDirection());
    if (!self) return;
    RestoreFirePoints();
    ++m_SecondShots;
}

// --- The set.

std::vector<std::string> TimedUltimateTemplateKeys() { return {kJesterCloneKey}; }

// The built-in copies that MakeLocal falls back on when nothing is registered under a key. The
// clone is made over the network instead, and its key is the only one TimedUltimateTemplateKeys
// lists.
std::vector<std::pair<std::string, engine::TemplateBuilder>> TimedUltimateTemplates() {
    std::vector<std::pair<std::string, engine::TemplateBuilder>> all{
        {kJesterCloneKey, BuildClone},
        {kStickyBombKey, BuildStickyBomb},
    };
    for (auto& zone : ZoneTemplates()) all.push_back(std::move(zone));
    return all;
}

// The two-digit asset string is the key by which SeniorX finds an enemy's ultimate in the handler,
// so it has to match the character's asset. 03, 08, 17, 18 and 20 are added by
// AttachAimedUltimates.
void AttachTimedHeroUltimates(UltimateAttackHandler& handler) {
    AddHeroUltimate<SupermanUltimateAttack>(handler, "00", "SupermanUltimate");
    auto& superwoman = AddHeroUltimate<SuperwomanUltimateAttack>(handler, "01", "SuperwomanUltimate");
    superwoman.healCircle = Part(superwoman.GetGameObject(), "HealingCircle");
    superwoman.particles = MakeHealingCircle(*superwoman.healCircle, SuperwomanUltimateAttack::kCircleRadius).particles;
    auto& alien = AddHeroUltimate<AlienUltimateAttack>(handler, "02", "AlienUltimate");
    alien.sphereShield = Part(alien.GetGameObject(), "SphereShield");
    AddHeroUltimate<SniperUltimateAttack>(handler, "04", "SniperUltimate");
    auto& chicken = AddHeroUltimate<ChickenUltimateAttack>(handler, "05", "ChickenUltimate");
    chicken.featherEffect = Part(chicken.GetGameObject(), "FeatherEffect");
    auto& jester = AddHeroUltimate<JesterUltimateAttack>(handler, "06", "JesterUltimate");
    // Jester and sheriff look for this view on the ultimate's own object, and their Begin refuses
    // to start without it.
    OwnView(jester.GetGameObject());
    jester.characterClone = Part(jester.GetGameObject(), kJesterCloneKey);
    // Unlike the other parts, the clone model is left active; Begin hides it only while it makes
    // the networked copy.
    jester.characterClone->SetActive(true);
    AddHeroUltimate<SeniorXUltimateAttack>(handler, "07", "SeniorXUltimate");
    auto& sheriff = AddHeroUltimate<SheriffUltimateAttack>(handler, "09", "SheriffUltimate");
    OwnView(sheriff.GetGameObject());
    sheriff.radar = Part(sheriff.GetGameObject(), "Radar");
    sheriff.uav = &MakeRadar(*sheriff.radar, handler.GetGameObject());
    AddHeroUltimate<SpaceXUltimateAttack>(handler, "10", "SpaceXUltimate");
    auto& rambo = AddHeroUltimate<RamboUltimateAttack>(handler, "11", "RamboUltimate");
    rambo.aura = Part(rambo.GetGameObject(), "Aura");
    AddHeroUltimate<SoldierUltimateAttack>(handler, "12", "SoldierUltimate");
    AddHeroUltimate<TerroristUltimateAttack>(handler, "13", "TerroristUltimate");
    AddHeroUltimate<ChemicalUltimateAttack>(handler, "14", "ChemicalUltimate");
    AddHeroUltimate<KnightUltimateAttack>(handler, "15", "KnightUltimate");
    AddHeroUltimate<HeroUltimateAttack>(handler, "16", "HeroUltimate");
    AddHeroUltimate<NinjaUltimateAttack>(handler, "19", "NinjaUltimate");
}

}  // namespace zk
