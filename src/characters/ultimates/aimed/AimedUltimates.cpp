/*
 * Drives the ultimates that are aimed with one press and released with a later one. Execute reads
 * its stage from platformEnabled, or for the dashes from whether the marker is active, and calls
 * onExecute only at a firing press. Between the presses, trigger contacts fill
 * AttackZone::enemyPool, and the firing press takes its victims from there. Movement is spread
 * over frames: Execute stores a target or a point and raises the motor acceleration, then Step
 * drives the chase and puts the saved acceleration back on arrival, which can come after
 * EndUltimate.
 */
#include "characters/ultimates/aimed/AimedUltimates.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/CharacterRemoteCalls.hpp"
#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/ultimates/Ultimates.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/MoveTowards.hpp"
#include "engine/kit/abilities/SpeedChange.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/OlderRoomEvents.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

constexpr float kArrival = 2;      // metres: a chase or a dash is over
constexpr float kDashFactor = 15;  // times the saved speed, across the ground
constexpr float kMarkerAhead = 4;  // metres in front of the character
constexpr const char* kAttack = "Attack";
constexpr const char* kUnstunt = "Unstunt";

// Sets y to 0, so the boost adds no lift. With a factor of 15, a saved (0.2, 0, 0.2) becomes (3,
// 0, 3). Callers pass the saved value, not the current one, so repeated dashes do not multiply up.
engine::Vector3 Faster(engine::Vector3 saved, float factor) { return {saved.x * factor, 0, saved.z * factor}; }

// One frame of a chase towards the point; true once the character is within 2 m (the chase is then over).
bool ChaseStep(kit::CharacterLocomotion& locomotion, const engine::GameObject& character, engine::Vector3 towards) {
    if (auto* speed = locomotion.GetAbility<kit::SpeedChange>()) locomotion.TryStartAbility(*speed);
    auto* move = locomotion.GetAbility<kit::MoveTowards>();
    if (move) move->MoveTowardsLocation(towards, character.GetTransform().Rotation());
    // The distance counts height too and must be below 2: at 1.5 m across and 1 m up it is about
    // 1.8 and the chase ends; at exactly 2 it goes on.
    return (character.GetTransform().Position() - towards).Magnitude() < kArrival;
}

// Called once on arrival. The acceleration handed in has to be the one stored before Faster was
// applied, or the boosted value would stay on the motor.
void StopChase(kit::CharacterLocomotion& locomotion, engine::Vector3 savedAcceleration) {
    if (auto* move = locomotion.GetAbility<kit::MoveTowards>()) locomotion.TryStopAbility(*move, true);
    if (auto* speed = locomotion.GetAbility<kit::SpeedChange>()) locomotion.TryStopAbility(*speed, true);
    locomotion.SetMotorAcceleration(savedAcceleration);
}

// Changes only how the ability may start next. It does not stop a move under way, so a chase can
// outlast the EndUltimate that calls this.
void ManualMoveTowards(kit::CharacterLocomotion* locomotion) {
    if (!locomotion) return;
    if (auto* move = locomotion->GetAbility<kit::MoveTowards>()) move->m_StartType = kit::AbilityStartType::Manual;
}

void StartShake(engine::GameObject* character, bool mini) {
    auto* locomotion = character ? character->GetComponent<kit::CharacterLocomotion>() : nullptr;
    if (!locomotion) return;
    kit::Effect* shake = mini ? static_cast<kit::Effect*>(locomotion->GetEffect<kit::MiniShake>())
                              : static_cast<kit::Effect*>(locomotion->GetEffect<kit::Shake>());
    if (shake) locomotion->TryStartEffect(*shake);
}

// A body that only carries its colliders' contacts: it follows the character and never moves by itself.
void StillBody(engine::GameObject& object) {
    object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

// The marker in front of the character: a trigger that collects, seen through its renderer's colour.
engine::GameObject& BuildPlatform(engine::GameObject& parent) {
    engine::GameObject& platform = engine::GameObject::Create("Platform", &parent);
    platform.GetTransform().SetLocalPosition({0, 0, kMarkerAhead});
    auto& box = platform.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    // Centred 4 m ahead with a depth of 4, the box reaches from 2 m to 6 m in front and 2 m to
    // either side.
    box.SetSize({4, 2, 4});
    StillBody(platform);
    auto& renderer = platform.AddComponent<engine::MeshRenderer>();
    // Each platform gets a material of its own, so turning one marker red leaves the others alone.
    engine::MaterialPtr material = engine::Material::Create("PlatformMarker");
    material->SetMainColor({1, 1, 1, 0.5f});
    renderer.SetMaterial(material);
    platform.AddComponent<AttackZone>();
    platform.SetActive(false);
    return platform;
}

template <typename T>
T& AddPlatformUltimate(UltimateAttackHandler& handler, const std::string& asset, const std::string& name) {
    T& attack = AddHeroUltimate<T>(handler, asset, name);
    attack.povPlatform = &BuildPlatform(attack.GetGameObject());
    return attack;
}

void BuildBearBlast(engine::GameObject& root) { root.SetActive(false); }

}  // namespace

// ---- set-up

void RegisterAimedUltimateTemplates(engine::Templates& templates) {
    if (!templates.IsRegistered(kBearBlastTemplate)) templates.Register(kBearBlastTemplate, BuildBearBlast);
}

void AttachAimedUltimates(UltimateAttackHandler& handler) {
    RegisterAimedUltimateTemplates(engine::Engine::Current().GetTemplates());
    auto& bear = AddPlatformUltimate<BearUltimateAttack>(handler, "03", "BearUltimate");
    engine::GameObject& pose = engine::GameObject::Create("BearPose", &bear.GetGameObject());
    bear.bearPoseAnimator = &pose.AddComponent<engine::Animator>();
    auto& controller = pose.AddComponent<BearUltimateAnimationController>();
    controller.animator = bear.bearPoseAnimator;
    bear.controller = &controller;
    bear.bearPose = &pose;
    pose.SetActive(false);
    AddPlatformUltimate<DobleHUltimateAttack>(handler, "08", "DobleHUltimate");
    AddPlatformUltimate<RobotUltimateAttack>(handler, "17", "RobotUltimate");
    auto& samurai = AddHeroUltimate<SamuraiUltimateAttack>(handler, "18", "SamuraiUltimate");
    engine::GameObject& marker = engine::GameObject::Create("DashMarker", &samurai.GetGameObject());
    // 8 m ahead, twice the platform's distance. A dash counts as over within 2 m of the point, so
    // one from a standstill covers about 6 m.
    marker.GetTransform().SetLocalPosition({0, 0, kMarkerAhead * 2});
    auto& dash = marker.AddComponent<DashZone>();
    dash.point = &marker;
    marker.SetActive(false);
    samurai.dashZone = &dash;
    engine::GameObject& trail = engine::GameObject::Create("Trail", &samurai.GetGameObject());
    trail.AddComponent<engine::TrailRenderer>();
    trail.SetActive(false);
    samurai.trailRenderer = &trail;
    AddPlatformUltimate<RozerurUltimateAttack>(handler, "20", "RozerurUltimate");
}

// ---- AttackZone

void AttackZone::OnTriggerStay(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    // Its own character (any copy of it) is not a target.
    if (!c.IsCharacter() || c.userId == ZoneCharacterOf(GetGameObject()).userId) return;
    // Contacts repeat for as long as a collider stays inside, and one character may have several
    // colliders, so the id is checked to keep one entry each. Collecting on stay rather than on
    // entry also lets somebody already standing here be found again after ClearEnemies.
    const bool known =
        std::any_of(enemyPool.begin(), enemyPool.end(), [&](const auto& e) { return e.first == c.userId; });
    if (!known) enemyPool.emplace_back(c.userId, c.root);
}

void AttackZone::OnTriggerExit(engine::Collider& other) {
    const ZoneCharacter c = ZoneCharacterOf(other.GetGameObject());
    if (!c.IsCharacter()) return;
    // Erasing by id takes out the whole character even if just one of its colliders left. A
    // collider still inside brings it back through OnTriggerStay, now at the end of the order.
    std::erase_if(enemyPool, [&](const auto& e) { return e.first == c.userId; });
}

std::vector<engine::GameObject*> AttackZone::GetEnemiesOnZone() const {
    std::vector<engine::GameObject*> out;
    for (const auto& [id, object] : enemyPool)
        if (object) out.push_back(object.Get());
    return out;
}

// ---- BearUltimateAnimationController

void BearUltimateAnimationController::OnEnable() {
    GetTransform().SetLocalPosition({});
    GetTransform().SetLocalRotation(engine::Quaternion::Identity());
}

void BearUltimateAnimationController::BearAttack() {
    if (animator) animator->SetBool(kAttack, true);
    // The attack clip calls BearAttackFinished at its end.
    Invoke([this] { BearAttackFinished(); }, kAttackLength);
}

// The callback comes last because it leads through BearBlow to EndUltimate, which hides the figure
// this controller sits on.
void BearUltimateAnimationController::BearAttackFinished() {
    if (animator) animator->SetBool(kAttack, false);
    if (onBearAttack) onBearAttack();
}

// ---- PlatformUltimateAttack

void PlatformUltimateAttack::Awake() {
    UltimateAttack::Awake();
    if (engine::GameObject* platform = povPlatform.Get())
        if (auto* renderer = platform->GetComponent<engine::Renderer>())
            if (engine::MaterialPtr material = renderer->GetMaterial()) m_MarkerColour = material->MainColor();
}

AttackZone* PlatformUltimateAttack::Zone() const {
    return povPlatform ? povPlatform->GetComponent<AttackZone>() : nullptr;
}

// Takes the character that has been in the pool longest and still exists. It works on a hidden
// platform too: hiding does not empty the pool, which DobleH and Robot rely on when they hide the
// marker before asking.
engine::GameObject* PlatformUltimateAttack::FirstTarget() const {
    const AttackZone* zone = Zone();
    if (!zone) return nullptr;
    const auto enemies = zone->GetEnemiesOnZone();
    return enemies.empty() ? nullptr : enemies.front();
}

engine::Color PlatformUltimateAttack::MarkerColour() const {
    const engine::Renderer* renderer = povPlatform ? povPlatform->GetComponent<engine::Renderer>() : nullptr;
    const engine::MaterialPtr material = renderer ? renderer->GetSharedMaterial() : nullptr;
    return material ? material->MainColor() : m_MarkerColour;
}

void PlatformUltimateAttack::Step() {
    if (!PaintsMarker() || !povPlatform) return;
    auto* renderer = povPlatform->GetComponent<engine::Renderer>();
    const AttackZone* zone = Zone();
    if (!renderer || !zone) return;
    if (engine::MaterialPtr material = renderer->GetMaterial())
        material->SetMainColor(zone->enemyPool.empty() ? m_MarkerColour : engine::Color::Red());
}

void PlatformUltimateAttack::ShowPlatform(bool shown) {
    if (povPlatform) povPlatform->SetActive(shown);
}

// ---- Bear

void BearUltimateAttack::Awake() {
    PlatformUltimateAttack::Awake();
    if (controller) controller->OnBearAttack([this] { BearBlow(); });
}

// The first press only shows the marker and the figure. On the second, onExecute is called as the
// swing starts, but platformEnabled stays true until BearBlow, 1 s later, ends the run.
void BearUltimateAttack::Execute(ExecuteCallback onExecute) {
    started = true;
    if (!platformEnabled) {
        platformEnabled = true;
        ShowPlatform(true);
        if (bearPose) bearPose->SetActive(true);
        return;
    }
    if (controller) controller->BearAttack();
    if (onExecute) onExecute();
}

void BearUltimateAttack::BearBlow() {
    StartShake(character.Get(), true);
    if (explosion.IsSet())
        if (engine::GameObject* made = engine::Engine::Current().GetTemplates().Instantiate(explosion.key)) {
            made->SetActive(true);
            engine::Destroy(made, kBlastLife);
        }
    EndUltimate();
}

void BearUltimateAttack::EndUltimate() {
    ShowPlatform(false);
    if (bearPose) bearPose->SetActive(false);
    if (bearPoseAnimator) bearPoseAnimator->SetBool(kAttack, false);
    ManualMoveTowards(characterLocomotion.Get());
    platformEnabled = false;
    PlatformUltimateAttack::EndUltimate();
}

// ---- DobleH

void DobleHUltimateAttack::Execute(ExecuteCallback onExecute) {
    started = true;
    if (!platformEnabled) {
        // Hiding the marker leaves old entries in the pool, so they are dropped before a new aim.
        // Whoever stands there now is collected again by the next contacts.
        if (AttackZone* zone = Zone()) zone->ClearEnemies();
        // Saved at the aiming press, before the firing press boosts the motor. The boost is
        // computed from it and StopChase writes it back.
        if (characterLocomotion) m_SavedAcceleration = characterLocomotion->MotorAcceleration();
        platformEnabled = true;
        ShowPlatform(true);
        return;
    }
    platformEnabled = false;
    ShowPlatform(false);
    if (engine::GameObject* first = FirstTarget()) {
        target = first;
        if (characterLocomotion) characterLocomotion->SetMotorAcceleration(Faster(m_SavedAcceleration, kDashFactor));
    }
    if (onExecute) onExecute();
    // The run ends here although the chase is only set up: Step carries it on until arrival.
    // EndUltimate must therefore leave target and the saved acceleration alone. With nobody on the
    // platform, onExecute is still called and no chase starts.
    EndUltimate();
}

void DobleHUltimateAttack::Step() {
    PlatformUltimateAttack::Step();
    engine::GameObject* chased = target.Get();
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (!chased || !locomotion || !character) return;
    if (!ChaseStep(*locomotion, *character, chased->GetTransform().Position())) return;
    StartShake(chased, false);
    target = {};
    StopChase(*locomotion, m_SavedAcceleration);
}

void DobleHUltimateAttack::EndUltimate() {
    ManualMoveTowards(characterLocomotion.Get());
    PlatformUltimateAttack::EndUltimate();
}

// ---- Rozerur

void RozerurUltimateAttack::Start() {
    // Status 5 turns the camera's vignette on and any other status turns it off. Without a main
    // camera or a volume animator nothing is shown.
    m_Watch.Start(*this, [](std::int32_t status) {
        if (kit::CameraController* camera = kit::CameraController::Main())
            if (engine::Animator* volume = camera->VolumeAnimator().Get())
                volume->SetBool(kit::CameraController::kVignetteParameter, status == kVignette);
    });
}

void RozerurUltimateAttack::OnDestroy() {
    m_Watch.Stop();
    PlatformUltimateAttack::OnDestroy();
}

void RozerurUltimateAttack::Execute(ExecuteCallback onExecute) {
    started = true;
    if (!platformEnabled) {
        platformEnabled = true;
        ShowPlatform(true);
        return;
    }
    if (onExecute) onExecute();
    // The server is told only by the owner's copy, with one event per character: three in the zone
    // make three events.
    if (OwnerRun())
        if (AttackZone* zone = Zone())
            for (engine::GameObject* victim : zone->GetEnemiesOnZone()) {
                const ZoneCharacter c = ZoneCharacterOf(*victim);
                if (c.IsCharacter()) DebuffPlayerEvent(c.userId, c.ViewId(), kVignette).SendToServer(Client());
            }
    EndUltimate();
}

void RozerurUltimateAttack::EndUltimate() {
    ShowPlatform(false);
    platformEnabled = false;
    PlatformUltimateAttack::EndUltimate();
}

// ---- Robot

void RobotUltimateAttack::Awake() {
    PlatformUltimateAttack::Awake();
    RegisterMessage(kUnstunt, [this] { Unstunt(); });
    auto* view = GetComponentInParent<engine::rooms::NetworkView>(true);
    if (!view) return;
    view->AddRpc(kRobotStuntEnemyRPC, *this,
                 [this](const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info) {
                     auto* v = GetComponentInParent<engine::rooms::NetworkView>(true);
                     if (!v || !FromController(*v, info, kRobotStuntEnemyRPC)) return;
                     // The size is tested first, so the indexes are valid, and the values are
                     // dereferenced only after all three types matched. The view id must be this
                     // character's: 2001 is refused on view 1001.
                     const bool fits = args.size() == 3 && args[0].Get<std::string>() && args[1].Get<std::int32_t>() &&
                                       args[2].Get<bool>();
                     if (!fits || *args[1].Get<std::int32_t>() != v->ViewId())
                         return RefuseCall(*v, kRobotStuntEnemyRPC, "not (user id, this character's view, bool)");
                     RobotStuntEnemy(*args[0].Get<std::string>(), *args[1].Get<std::int32_t>(), *args[2].Get<bool>());
                 });
}

void RobotUltimateAttack::Execute(ExecuteCallback onExecute) {
    started = true;
    if (!platformEnabled) {
        if (AttackZone* zone = Zone()) zone->ClearEnemies();
        platformEnabled = true;
        ShowPlatform(true);
        return;
    }
    platformEnabled = false;
    ShowPlatform(false);
    target = FirstTarget();
    if (onExecute) onExecute();
    EndUltimate();
}

void RobotUltimateAttack::Step() {
    PlatformUltimateAttack::Step();
    engine::GameObject* stunned = target.Get();
    if (!stunned) return;
    // Cleared before anything is sent, so one press gives at most one call. Copies without the
    // owner's run clear it as well but send nothing.
    target = {};
    const ZoneCharacter c = ZoneCharacterOf(*stunned);
    engine::rooms::NetworkView* own = CharacterView();
    if (OwnerRun() && own && c.IsCharacter())
        own->RPC(kRobotStuntEnemyRPC, engine::rooms::RpcTarget::All, c.userId, own->ViewId(), false);
}

void RobotUltimateAttack::RobotStuntEnemy(const std::string& userId, int /*attackerViewId*/, bool isBot) {
    engine::Log::Info("[ultimates] Is Bot " + std::string(isBot ? "true" : "false"));
    if (isBot) return;
    // This client's copy of the named character: the one on the same room client as this ultimate's.
    const engine::rooms::NetworkView* own = GetComponentInParent<engine::rooms::NetworkView>(true);
    if (!own) return;
    // The user id alone does not settle the match: the view must also belong to the same room
    // client as this ultimate. The first match ends the search, whether or not it can be stunned.
    for (CharacterManager* hub : engine::Scenes().FindObjectsOfType<CharacterManager>()) {
        const auto* view = hub->GetComponent<engine::rooms::NetworkView>();
        if (!view || &view->Client() != &own->Client() || !hub->Character() || hub->Character()->UserId() != userId)
            continue;
        // Only the copy driven here moves; the others follow it.
        if (!hub->IsOwnedHere()) return;
        auto* locomotion = hub->GetComponent<kit::CharacterLocomotion>();
        if (!locomotion) return;
        locomotion->SetEnabled(false);
        victim = &hub->GetGameObject();
        // The wait starts afresh when the same character is hit again: stunned at 0 s and at 3 s,
        // it is released at 8 s, not at 5 s.
        CancelInvoke(kUnstunt);
        Invoke(kUnstunt, kStunTime);
        return;
    }
}

void RobotUltimateAttack::Unstunt() {
    engine::GameObject* stunned = victim.Get();
    victim = {};
    if (!stunned) return;
    const auto* hub = stunned->GetComponent<CharacterManager>();
    auto* locomotion = stunned->GetComponent<kit::CharacterLocomotion>();
    // A character that died meanwhile is put back by its respawn.
    if (locomotion && (!hub || !hub->IsDead())) locomotion->SetEnabled(true);
}

// ---- Samurai

void SamuraiUltimateAttack::Execute(ExecuteCallback onExecute) {
    // With each dash over before the next launch, the first press shows the marker, the second
    // launches and leaves dashs at 2, the third and fourth bring it to 1, and the fifth and sixth
    // to 0. Aiming presses return early and do not count down, so onExecute is called at the
    // sixth.
    started = true;
    engine::GameObject* marker = dashZone ? &dashZone->GetGameObject() : nullptr;
    const bool shown = marker && marker->ActiveSelf();
    if (!shown && dashs > 0) {
        if (trailRenderer) trailRenderer->SetActive(true);
        if (marker) marker->SetActive(true);
        return;
    }
    if (shown) {
        if (dashs == kDashes && characterLocomotion) m_SavedAcceleration = characterLocomotion->MotorAcceleration();
        if (dashs >= 1 && !dashing) {
            const engine::GameObject* point = dashZone->point ? dashZone->point.Get() : marker;
            // A copy of the world position, because the marker hangs under the ultimate's object
            // and moves along with the character during the dash.
            nextPoint = point->GetTransform().Position();
            if (characterLocomotion)
                characterLocomotion->SetMotorAcceleration(Faster(m_SavedAcceleration, kDashFactor));
            marker->SetActive(false);
            dashing = true;
        }
    }
    --dashs;
    if (dashs == 0) {
        if (onExecute) onExecute();
        // dashing is still set here, so Step finishes the third dash after EndUltimate, which for
        // that reason leaves dashing and the saved acceleration alone.
        Invoke(kEndUltimate, 0);
    }
}

void SamuraiUltimateAttack::Step() {
    kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (!dashing || !locomotion || !character) return;
    if (!ChaseStep(*locomotion, *character, nextPoint)) return;
    StopChase(*locomotion, m_SavedAcceleration);
    dashing = false;
}

void SamuraiUltimateAttack::EndUltimate() {
    ManualMoveTowards(characterLocomotion.Get());
    dashs = kDashes;
    if (trailRenderer) trailRenderer->SetActive(false);
    if (dashZone) dashZone->GetGameObject().SetActive(false);
    UltimateAttack::EndUltimate();
}

}  // namespace zk
