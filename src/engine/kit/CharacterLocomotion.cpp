/*
 * Runs a character's abilities and effects each frame and moves its capsule in fixed steps by
 * casting rays against the solid layers. Update reads input, applies the start and stop rules,
 * runs the steps and writes the animator. FixedUpdate turns the input vector and the stored
 * velocity into a sideways move with sliding, then a vertical move, then a ground test whose
 * result picks the acceleration and damping of the next step. Overridable steps run through Call,
 * and a stop asked for while something is starting waits until its started step has run.
 */
#include "engine/kit/CharacterLocomotion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace engine::kit {

namespace {
// Size of the capsule WorldCapsule falls back on when there is no enabled capsule collider with a
// finite shape and a volume.
constexpr float kDefaultRadius = 0.4f;
constexpr float kDefaultHeight = 1.8f;
// Where the move rays leave the capsule's axis sideways, as shares of the radius: the centre and two on each
// side, so a corner narrower than the gap between two rays is the only thing missed.
constexpr std::array<float, 5> kMoveRays{0.0f, 0.5f, -0.5f, 0.95f, -0.95f};

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Walks from the collider's object up through its parents, so a collider on any child of the
// character counts as its own. A null collider gives false.
bool OwnCollider(const Collider* collider, const GameObject& self) {
    for (const GameObject* g = collider ? &collider->GetGameObject() : nullptr; g; g = g->Parent())
        if (g == &self) return true;
    return false;
}

// Animator parameters the kit writes.
const std::string kAbilityIndex = "AbilityIndex";
const std::string kAbilityIntData = "AbilityIntData";
const std::string kAbilityFloatData = "AbilityFloatData";
const std::string kSpeed = "Speed";
}  // namespace

CharacterLocomotion::CharacterLocomotion() = default;
CharacterLocomotion::~CharacterLocomotion() = default;

// --- Motion settings.

void CharacterLocomotion::SetMotorAcceleration(Vector3 acceleration) {
    // A NaN or infinity let in here would spread through Move into the velocity or position, so
    // this and the setters below keep the last good value instead.
    if (!acceleration.IsFinite()) {
        detail::Error(&GetGameObject(), "the motor acceleration must be finite; kept the old one");
        return;
    }
    m_MotorAcceleration = acceleration;
}

void CharacterLocomotion::SetMotorAirborneAcceleration(Vector3 acceleration) {
    if (!acceleration.IsFinite()) {
        detail::Error(&GetGameObject(), "the airborne acceleration must be finite; kept the old one");
        return;
    }
    m_MotorAirborneAcceleration = acceleration;
}

// Zero is accepted and freezes movement: Move returns at once for a step of no length, and pending
// forces keep their remaining steps.
void CharacterLocomotion::SetTimeScale(float timeScale) {
    if (!std::isfinite(timeScale) || timeScale < 0) {
        detail::Error(&GetGameObject(), "the time scale must be finite and not negative; kept the old one");
        return;
    }
    m_TimeScale = timeScale;
}

void CharacterLocomotion::SetGravityDirection(Vector3 direction) {
    if (!direction.IsFinite()) {
        detail::Error(&GetGameObject(), "the gravity direction must be finite; kept the old one");
        return;
    }
    // Stored without normalising. Move multiplies it by the gravity magnitude, so a direction of
    // length 2 doubles the pull.
    m_GravityDirection = direction;
}

// The character's own up, not the world's: slopes, the ground test and the split into sideways and
// vertical motion follow a tilted character.
Vector3 CharacterLocomotion::Up() const { return GetTransform().Rotation() * Vector3::Up(); }

void CharacterLocomotion::SetInputVector(Vector2 input) {
    if (!Finite(input)) {
        detail::Error(&GetGameObject(), "the input vector must be finite; kept the old one");
        return;
    }
    m_InputVector = input;
}

// Move reads only m_InputVector, so changing the raw vector does not steer the character.
void CharacterLocomotion::SetRawInputVector(Vector2 input) {
    if (!Finite(input)) {
        detail::Error(&GetGameObject(), "the raw input vector must be finite; kept the old one");
        return;
    }
    m_RawInputVector = input;
}

void CharacterLocomotion::AddForce(Vector3 force, int frames) {
    if (!force.IsFinite()) {
        detail::Error(&GetGameObject(), "a force must be finite; not added");
        return;
    }
    // Zero and negative counts become one step, which also keeps the division below valid.
    frames = std::max(frames, 1);
    // A force is a change of velocity, shared evenly and not scaled by the step time: 6 over 3
    // frames adds 2 in each of three Move calls.
    m_Forces.push_back({force / static_cast<float>(frames), frames});
}

// The parts come first because the capsule and the layer mask depend on them. Velocity is cleared
// before the ground test, since TestGrounded never reports ground for a character that is moving
// up.
void CharacterLocomotion::StartStep() {
    LookUpParts();
    m_Velocity = Vector3::Zero();
    m_Forces.clear();
    m_Moving = false;
    TestGrounded(WorldCapsule());
}

// The ground test reads the transform and not the parameters, so the object must already stand at
// its new place when this runs.
void CharacterLocomotion::OnRespawnPlacement(Vector3 /*position*/, Quaternion /*rotation*/) {
    m_Velocity = Vector3::Zero();
    m_Forces.clear();
    m_Moving = false;
    TestGrounded(WorldCapsule());
}

// --- Parts.

void CharacterLocomotion::LookUpParts() {
    // Runs in Awake and again in StartStep, so parts added in between are picked up.
    GameObject& self = GetGameObject();
    m_Inventory = self.GetComponent<Inventory>();
    m_PlayerInput = self.GetComponent<PlayerInput>();
    m_LayerManager = self.GetComponent<CharacterLayerManager>();
    m_Capsule = nullptr;
    // The first capsule that is not a trigger becomes the body that Move sweeps.
    for (CapsuleCollider* capsule : self.GetComponents<CapsuleCollider>())
        if (!capsule->IsTrigger()) {
            m_Capsule = capsule;
            break;
        }
    // A look source handed over by OnAttachLookSource is kept; the search only fills an empty
    // handle. The same goes for the animator.
    if (!m_LookSource) m_LookSource = self.GetComponentInChildren<LookSource>(true);
    if (!m_Animator) m_Animator = self.GetComponentInChildren<Animator>(true);

    // Relay the animator's animation events that item triggers wait for onto the character's bus.
    Animator* animator = m_Animator.Get();
    // The subscription moves only when the animator changes. Without this test the second lookup
    // would subscribe again and each animation event would be relayed twice.
    if (animator != m_ListenedAnimator.Get()) {
        if (Animator* old = m_ListenedAnimator.Get()) old->AnimationEvent.Remove(m_AnimatorToken);
        m_ListenedAnimator = animator;
        m_AnimatorToken = animator ? animator->AnimationEvent.Add(this, &CharacterLocomotion::OnAnimationEvent) : 0;
    }
}

void CharacterLocomotion::OnAnimationEvent(const std::string& name) {
    static constexpr std::array<KitEvent<>, 7> kRelayed{
        events::OnAnimatorItemUse,    events::OnAnimatorItemUseComplete, events::OnAnimatorItemEquip,
        events::OnAnimatorItemUnequip, events::OnAnimatorItemReload,     events::OnAnimatorItemReloadComplete,
        events::OnAnimatorItemReequip};
    // Animation events with other names are dropped here and never reach the character's bus.
    for (const KitEvent<>& relayed : kRelayed)
        if (name == relayed.name) detail::Raise(GetGameObject(), relayed);
}

void CharacterLocomotion::OnAttachLookSource(LookSource* source) { m_LookSource = source; }

Item* CharacterLocomotion::ActiveItem(int slot) const {
    Inventory* inventory = m_Inventory.Get();
    return inventory ? inventory->GetActiveItem(slot) : nullptr;
}

int CharacterLocomotion::SolidObjectLayers() const {
    const CharacterLayerManager* layers = m_LayerManager.Get();
    return layers ? layers->SolidObjectLayers() : CharacterLayerManager::DefaultSolidObjectLayers;
}

// --- Lists.

void CharacterLocomotion::Adopt(std::unique_ptr<Ability> ability) {
    // Taken before the pointer is moved into the list. The ability itself stays at the same
    // address when the list grows, so the reference remains good.
    Ability& a = *ability;
    a.m_Locomotion = this;
    a.m_Index = static_cast<int>(m_Abilities.size());
    m_Abilities.push_back(std::move(ability));
    // Before Awake the ability is only stored, and Awake runs its creation step later.
    if (m_Awoken) AwakeAbility(a);
}

void CharacterLocomotion::Adopt(std::unique_ptr<Effect> effect) {
    Effect& e = *effect;
    e.m_Locomotion = this;
    e.m_Index = static_cast<int>(m_Effects.size());
    m_Effects.push_back(std::move(effect));
    // Catches up on what Awake and OnEnable have already done for the older effects: the creation
    // step, then the start if the effect wants one when enabled.
    if (m_Awoken) {
        AwakeEffect(e);
        bool start = false;
        if (IsActiveAndEnabled())
            Call(e, Step::EffectWhenEnabled, "start-when-enabled step", [&] { start = e.CanStartWhenEnabled(); });
        if (start) TryStartEffect(e);
    }
}

void CharacterLocomotion::AwakeAbility(Ability& ability) {
    // Marked before the step runs, so the loop in Awake cannot run it a second time and OnDestroy
    // knows to run the matching destruction step.
    ability.m_Awoken = true;
    Call(ability, Step::Awake, "creation step", [&] { ability.Awake(); });
}

void CharacterLocomotion::AwakeEffect(Effect& effect) {
    effect.m_Awoken = true;
    Call(effect, Step::EffectAwake, "creation step", [&] { effect.Awake(); });
}

Ability* CharacterLocomotion::GetAbility(int index) const {
    if (index < 0 || index >= AbilityCount()) {
        detail::Error(&GetGameObject(), "no ability at index " + std::to_string(index) + " (the list holds " +
                                            std::to_string(AbilityCount()) + ")");
        return nullptr;
    }
    return m_Abilities[static_cast<std::size_t>(index)].get();
}

Effect* CharacterLocomotion::GetEffect(int index) const {
    if (index < 0 || index >= EffectCount()) {
        detail::Error(&GetGameObject(), "no effect at index " + std::to_string(index) + " (the list holds " +
                                            std::to_string(EffectCount()) + ")");
        return nullptr;
    }
    return m_Effects[static_cast<std::size_t>(index)].get();
}

// --- Abilities.

bool CharacterLocomotion::TryStartAbility(Ability& ability, bool force) {
    // These conditions hold for a forced start too: force skips only the start test and the
    // blocking tests below.
    if (ability.m_Locomotion != this || ability.m_Active || ability.m_Starting || !ability.m_Enabled ||
        !IsActiveAndEnabled())
        return false;
    if (!force) {
        bool can = false;
        // A test that did not complete counts as a refusal, as does an answer of false.
        if (!Call(ability, Step::CanStart, "start test", [&] { can = ability.CanStartAbility(); }) || !can)
            return false;
        for (const auto& other : m_Abilities) {
            // Only abilities that are running can block, and one is enough. A blocking test that
            // sets no answer leaves blocks false and does not hold up the start.
            if (!other->m_Active || other.get() == &ability) continue;
            bool blocks = false;
            Call(*other, Step::ShouldBlock, "blocks-start test",
                 [&] { blocks = other->ShouldBlockAbilityStart(ability); });
            if (blocks) return false;
        }
    }
    // Set before the event and the started step, so both see a running ability. m_Starting makes a
    // stop requested from inside them wait.
    ability.m_Active = true;
    ability.m_Starting = true;
    ability.m_ActivationTime = static_cast<float>(Time::GameTime());
    // Cleared so that values from the previous run do not reach the animator; the ability may then
    // supply its own int.
    ability.m_IntData = 0;
    ability.m_FloatData = 0;
    Call(ability, Step::IntData, "int data", [&] { ability.m_IntData = ability.AbilityIntData(); });
    // Announced first, as the base of the started step (which game abilities run before their own part).
    RaiseAbilityActive(ability, true);
    Call(ability, Step::Started, "started step", [&] { ability.AbilityStarted(); });
    ability.m_Starting = false;
    // A stop asked for during the start happens now, after the started step.
    if (ability.m_PendingStop) {
        // The held-back stop goes through the normal path with m_Starting now false. If it was not
        // forced, the stop test is asked again and may still refuse.
        ability.m_PendingStop = false;
        TryStopAbility(ability, ability.m_PendingStopForced);
    }
    // True even if the held-back stop has already ended the ability, because it did start.
    return true;
}

bool CharacterLocomotion::TryStopAbility(Ability& ability, bool force) {
    // There is no check that the locomotion is enabled, so abilities can also be stopped while it
    // is disabled.
    if (ability.m_Locomotion != this || !ability.m_Active) return false;
    if (!force) {
        bool can = false;
        if (!Call(ability, Step::CanStop, "stop test", [&] { can = ability.CanStopAbility(); }) || !can) return false;
    }
    if (ability.m_Starting) {
        ability.m_PendingStop = true;
        // One forced request is enough: a later unforced one during the same start does not weaken
        // it. The caller gets true although the stop has yet to happen.
        ability.m_PendingStopForced = ability.m_PendingStopForced || force;
        return true;
    }
    // Made inactive before the event and the stopped step, so a stop requested from either finds
    // nothing left to do and returns false.
    ability.m_Active = false;
    ability.m_PendingStopForced = false;
    RaiseAbilityActive(ability, false);
    Call(ability, Step::Stopped, "stopped step", [&] { ability.AbilityStopped(force); });
    return true;
}

int CharacterLocomotion::TryStopAllActiveAbilities(bool force) {
    int stopped = 0;
    // Last in the list first. The test comes before the decrement, so a list of 3 visits 2, 1, 0
    // and an empty list visits nothing.
    for (std::size_t i = m_Abilities.size(); i-- > 0;)
        if (m_Abilities[i]->m_Active && TryStopAbility(*m_Abilities[i], force)) ++stopped;
    return stopped;
}

void CharacterLocomotion::RaiseAbilityActive(Ability& ability, bool active) {
    GameObject* self = &GetGameObject();
    // The dynamic type decides, so an item ability raises only the item event and listeners to the
    // general one do not hear of it.
    if (auto* item = dynamic_cast<ItemAbility*>(&ability))
        detail::Raise(*self, events::OnCharacterItemAbilityActive, item, active);
    else
        detail::Raise(*self, events::OnCharacterAbilityActive, &ability, active);
}

// --- Effects.

bool CharacterLocomotion::TryStartEffect(Effect& effect) {
    // Unlike TryStartAbility there is no force and no blocking by others; the effect's own start
    // test decides.
    if (effect.m_Locomotion != this || effect.m_Active || effect.m_Starting || !IsActiveAndEnabled()) return false;
    bool can = false;
    if (!Call(effect, Step::EffectCanStart, "start test", [&] { can = effect.CanStartEffect(); }) || !can) return false;
    effect.m_Active = true;
    effect.m_Starting = true;
    Call(effect, Step::EffectStarted, "started step", [&] { effect.EffectStarted(); });
    effect.m_Starting = false;
    // Raised after the started step, the reverse of abilities, but before a held-back stop, so
    // listeners hear of the start before the stop.
    detail::Raise(GetGameObject(), events::OnEffectStarted, &effect);
    if (effect.m_PendingStop) {
        effect.m_PendingStop = false;
        TryStopEffect(effect);
    }
    return true;
}

bool CharacterLocomotion::TryStopEffect(Effect& effect) {
    if (effect.m_Locomotion != this || !effect.m_Active) return false;
    // Still inside EffectStarted: note the request and let TryStartEffect carry it out.
    if (effect.m_Starting) {
        effect.m_PendingStop = true;
        return true;
    }
    effect.m_Active = false;
    Call(effect, Step::EffectStopped, "stopped step", [&] { effect.EffectStopped(); });
    detail::Raise(GetGameObject(), events::OnEffectStopped, &effect);
    return true;
}

int CharacterLocomotion::StopAllEffects() {
    int stopped = 0;
    for (std::size_t i = m_Effects.size(); i-- > 0;)
        if (m_Effects[i]->m_Active && TryStopEffect(*m_Effects[i])) ++stopped;
    return stopped;
}

// --- Lifecycle.

void CharacterLocomotion::Awake() {
    // Set before the loops below, so an ability or effect added by a creation step is awakened at
    // once by Adopt; the loops then skip it.
    m_Awoken = true;
    m_LookSourceToken = Listen(&GetGameObject(), events::OnCharacterAttachLookSource, this,
                                           &CharacterLocomotion::OnAttachLookSource);
    LookUpParts();
    // Indices, not iterators: a creation step may add abilities or effects.
    for (std::size_t i = 0; i < m_Abilities.size(); ++i)
        if (!m_Abilities[i]->m_Awoken) AwakeAbility(*m_Abilities[i]);
    for (std::size_t i = 0; i < m_Effects.size(); ++i)
        if (!m_Effects[i]->m_Awoken) AwakeEffect(*m_Effects[i]);
}

void CharacterLocomotion::OnEnable() {
    for (std::size_t i = 0; i < m_Effects.size(); ++i) {
        Effect& effect = *m_Effects[i];
        // Effects still running from before a disable are left alone rather than started twice.
        if (effect.m_Active || !effect.m_Enabled) continue;
        bool start = false;
        Call(effect, Step::EffectWhenEnabled, "start-when-enabled step", [&] { start = effect.CanStartWhenEnabled(); });
        if (start) TryStartEffect(effect);
    }
}

void CharacterLocomotion::Start() { StartStep(); }

void CharacterLocomotion::OnDestroy() {
    // Both subscriptions call back into this object, so they are removed before it goes away.
    if (m_LookSourceToken != 0) EventBus::Unregister(m_LookSourceToken);
    m_LookSourceToken = 0;
    if (Animator* animator = m_ListenedAnimator.Get()) animator->AnimationEvent.Remove(m_AnimatorToken);
    m_ListenedAnimator = nullptr;
    // Only abilities whose creation step was run get a destruction step. One that is still active
    // gets no stopped step here.
    for (std::size_t i = 0; i < m_Abilities.size(); ++i)
        if (m_Abilities[i]->m_Awoken)
            Call(*m_Abilities[i], Step::Destroy, "destruction step", [&] { m_Abilities[i]->OnDestroy(); });
    for (std::size_t i = 0; i < m_Effects.size(); ++i)
        if (m_Effects[i]->m_Awoken)
            Call(*m_Effects[i], Step::EffectDestroy, "destruction step", [&] { m_Effects[i]->OnDestroy(); });
}

// --- The frame.

void CharacterLocomotion::Update() {
    // Input comes first so the start and stop rules and the updates all see this frame's values.
    // An ability started by the rules therefore gets its first Update in the same frame.
    ReadInput();
    RunStartStopRules();
    for (std::size_t i = 0; i < m_Abilities.size(); ++i) {
        Ability& ability = *m_Abilities[i];
        if (ability.m_Active)
            Call(ability, Step::Update, "update", [&] { ability.Update(); });
        else
            Call(ability, Step::InactiveUpdate, "inactive update", [&] { ability.InactiveUpdate(); });
    }
    // A second pass, so an ability sets its animator data after all updates have run;
    // WriteAnimator then sends it in the same frame.
    for (std::size_t i = 0; i < m_Abilities.size(); ++i) {
        Ability& ability = *m_Abilities[i];
        if (ability.m_Active) Call(ability, Step::UpdateAnimator, "animator step", [&] { ability.UpdateAnimator(); });
    }
    WriteAnimator();
    for (std::size_t i = 0; i < m_Effects.size(); ++i) {
        Effect& effect = *m_Effects[i];
        if (effect.m_Active) Call(effect, Step::EffectUpdate, "update", [&] { effect.Update(); });
    }
}

void CharacterLocomotion::ReadInput() {
    PlayerInput* input = m_PlayerInput.Get();
    // Without an active PlayerInput both vectors keep their last values, so other code can drive
    // the character through the setters.
    if (!input || !input->IsActiveAndEnabled()) return;
    const Vector2 move = input->MoveInput();
    // Both start the frame equal. An ability may then change the input vector in its update while
    // the raw one still tells what the player pressed.
    m_RawInputVector = move;
    m_InputVector = move;
}

void CharacterLocomotion::RunStartStopRules() {
    PlayerInput* input = m_PlayerInput.Get();
    const bool inputOn = input && input->IsActiveAndEnabled();
    // True when at least one of the ability's names went down (or up) this frame. It uses input
    // unchecked, so it may be called only when readsInput is true, which implies a live
    // PlayerInput.
    auto any = [&](const Ability& ability, bool down) {
        for (const std::string& name : ability.m_InputNames)
            if (down ? input->GetButtonDown(name) : input->GetButtonUp(name)) return true;
        return false;
    };
    // List order matters: an ability started early in the pass is already active when later ones
    // are tested and can block them.
    for (std::size_t i = 0; i < m_Abilities.size(); ++i) {
        Ability& ability = *m_Abilities[i];
        bool readsInput = false;
        if (inputOn && !ability.m_InputNames.empty())
            Call(ability, Step::CanReceiveInput, "input check", [&] { readsInput = ability.CanReceiveInput(); });
        // The state is looked at once per ability, so one started here is not considered for a
        // stop before the next frame, and a single press cannot do both.
        if (!ability.m_Active) {
            switch (ability.m_StartType) {
                case AbilityStartType::Automatic:
                    TryStartAbility(ability);
                    break;
                case AbilityStartType::ButtonDown:
                    if (readsInput && any(ability, true)) TryStartAbility(ability);
                    break;
                case AbilityStartType::ButtonUp:
                    if (readsInput && any(ability, false)) TryStartAbility(ability);
                    break;
                case AbilityStartType::Manual:
                    break;
            }
        } else {
            switch (ability.m_StopType) {
                case AbilityStopType::Automatic:
                    TryStopAbility(ability);
                    break;
                case AbilityStopType::ButtonDown:
                    if (readsInput && any(ability, true)) TryStopAbility(ability);
                    break;
                case AbilityStopType::ButtonUp:
                    if (readsInput && any(ability, false)) TryStopAbility(ability);
                    break;
                case AbilityStopType::Manual:
                    break;
            }
        }
    }
}

void CharacterLocomotion::WriteAnimator() {
    Animator* animator = m_Animator.Get();
    if (!animator) return;
    AnimatorState now;
    bool indexed = false;
    for (const auto& ability : m_Abilities) {
        if (!ability->m_Active) continue;
        // The first active ability with an index supplies index, int and float together, so they
        // always describe the same ability.
        if (!indexed && ability->m_AbilityIndexParameter != -1) {
            indexed = true;
            now.abilityIndex = ability->m_AbilityIndexParameter;
            now.intData = ability->m_IntData;
            now.floatData = ability->m_FloatData;
        }
        // Chosen separately from the index: if the first ability has index 1 and speed 0 and the
        // second has index 2 and speed 3, the animator gets index 1 and speed 3.
        if (now.speed == 0 && ability->m_SpeedParameter != 0) now.speed = ability->m_SpeedParameter;
    }
    // The first write sends all four values, since what the animator holds is not known yet; later
    // writes send only what changed.
    const bool all = !m_AnimatorWritten;
    if (all || now.abilityIndex != m_Written.abilityIndex) animator->SetInteger(kAbilityIndex, now.abilityIndex);
    if (all || now.intData != m_Written.intData) animator->SetInteger(kAbilityIntData, now.intData);
    if (all || now.floatData != m_Written.floatData) animator->SetFloat(kAbilityFloatData, now.floatData);
    if (all || now.speed != m_Written.speed) animator->SetFloat(kSpeed, now.speed);
    m_Written = now;
    m_AnimatorWritten = true;
}

// --- Movement.

void CharacterLocomotion::FixedUpdate() { Move(Time::DeltaTime() * m_TimeScale); }

CharacterLocomotion::Capsule CharacterLocomotion::WorldCapsule() const {
    const Vector3 up = Up();
    if (const CapsuleCollider* collider = m_Capsule.Get(); collider && collider->Enabled()) {
        const ColliderShape shape = collider->WorldShape();
        if (shape.IsFinite() && shape.HasVolume()) {
            // The collider's long axis: 0 is x, 2 is z, anything else is y.
            const Vector3 axis = shape.rotation * (shape.axis == 0   ? Vector3::Right()
                                                   : shape.axis == 2 ? Vector3::Forward()
                                                                     : Vector3::Up());
            // The sphere centres in the order bottom, top along the character's up.
            const Vector3 half = axis * (Vector3::Dot(axis, up) < 0 ? -shape.halfSegment : shape.halfSegment);
            // halfSegment reaches from the centre to a sphere's centre, so the two points exclude
            // the round caps.
            return {shape.center - half, shape.center + half, shape.radius};
        }
    }
    // The transform's position is taken as the foot: the sphere centres lie 0.4 and 1.4 above it,
    // which with the radius of 0.4 spans 0 to 1.8.
    const Vector3 foot = GetTransform().Position();
    return {foot + up * kDefaultRadius, foot + up * (kDefaultHeight - kDefaultRadius), kDefaultRadius};
}

bool CharacterLocomotion::Cast(Vector3 origin, Vector3 direction, float distance, RaycastHit& hit) const {
    const int mask = SolidObjectLayers();
    // One ray settles the usual case; the full list of hits is fetched only when this hit belongs
    // to the character itself.
    if (!Physics::Raycast(origin, direction, hit, distance, mask, QueryTriggerInteraction::Ignore)) return false;
    if (!OwnCollider(hit.collider, GetGameObject())) return true;
    // A collider of the character's own (a weapon, a child part) is in the way: take the next one.
    for (const RaycastHit& next :
         Physics::RaycastAll(origin, direction, distance, mask, QueryTriggerInteraction::Ignore))
        if (!OwnCollider(next.collider, GetGameObject())) {
            hit = next;
            return true;
        }
    return false;
}

void CharacterLocomotion::Move(float dt) {
    if (dt <= 0) return;
    const Vector3 up = Up();
    const Vector3 startPosition = GetTransform().Position();

    // Each entry gives its share once per step and is erased after its last one.
    for (PendingForce& force : m_Forces) {
        m_Velocity += force.perStep;
        --force.steps;
    }
    std::erase_if(m_Forces, [](const PendingForce& f) { return f.steps <= 0; });

    // Taken after the forces, so a jump force counts as rising in the very step it arrives, even
    // while m_Grounded is still true.
    const bool rising = Vector3::Dot(m_Velocity, up) > 0;
    // A standing character gets no gravity, so it builds up no fall speed while on the ground.
    if (!m_Grounded || rising) m_Velocity += m_GravityDirection * (m_GravityMagnitude * dt);
    // Only the part across up is damped, so jumps and falls keep their speed. With damping 10 and
    // a step of 0.02 the sideways part is multiplied by 0.8; the floor of zero keeps a large
    // damping from reversing it.
    const Vector3 along = Vector3::Project(m_Velocity, up);
    const float damping = m_Grounded ? m_GroundDamping : m_AirDamping;
    m_Velocity = along + (m_Velocity - along) * std::max(0.0f, 1.0f - damping * dt);

    if (!Finite(m_InputVector)) {
        // An ability wrote a non-finite input this frame: the character stands still until it is sane.
        if (!m_ReportedBadInput)
            detail::Error(&GetGameObject(), "the input vector is not finite; the character does not move by it");
        m_ReportedBadInput = true;
        m_InputVector = Vector2::Zero();
    } else {
        m_ReportedBadInput = false;
    }
    const Vector3 acceleration = m_Grounded ? m_MotorAcceleration : m_MotorAirborneAcceleration;
    // Input x moves along the character's right and input y along its forward.
    const Vector3 localMotor{m_InputVector.x * acceleration.x, 0, m_InputVector.y * acceleration.z};
    // Used as a speed for this step and never added to m_Velocity, so letting go of the input ends
    // this motion at once while forces fade by damping.
    const Vector3 motor = Vector3::ProjectOnPlane(GetTransform().Rotation() * localMotor, up) * m_MotorSpeedFactor;

    const Vector3 delta = (motor + m_Velocity) * dt;
    const float vertical = Vector3::Dot(delta, up);
    const Vector3 horizontal = delta - up * vertical;

    Capsule capsule = WorldCapsule();
    Vector3 position = MoveAcross(startPosition, horizontal, capsule);
    // The transform has not moved yet, so the capsule is carried along by hand; reading it again
    // would give the old place.
    const Vector3 shift = position - startPosition;
    capsule.bottom += shift;
    capsule.top += shift;
    // The ground is followed only by a character that stood on it and is not rising; otherwise the
    // step-down reach would pull a jump back down.
    position = MoveAlong(position, vertical, m_Grounded && !rising, capsule);
    // Last guard: a broken result costs this step's motion but never reaches the transform.
    if (!position.IsFinite()) position = startPosition;
    GetTransform().SetPosition(position);

    const Vector3 moved = position - startPosition;
    // The squared threshold means more than 0.0001 units sideways in this step. It measures the
    // distance really covered, so pushing against a wall does not count as moving.
    m_Moving = Vector3::ProjectOnPlane(moved, up).SqrMagnitude() > 1e-8f;
    // The sideways shift is already in the capsule, so only the vertical part is added before the
    // ground test.
    const Vector3 vshift = up * Vector3::Dot(moved - shift, up);
    capsule.bottom += vshift;
    capsule.top += vshift;
    TestGrounded(capsule);
}

Vector3 CharacterLocomotion::MoveAcross(Vector3 position, Vector3 motion, const Capsule& capsule) const {
    const Vector3 up = Up();
    const float r = capsule.radius;
    // Compared with the upward part of a surface normal. With a limit of 45 degrees this is about
    // 0.71, so ground tilted by 30 degrees (0.87) is walkable.
    const float cosSlope = std::cos(m_SlopeLimit * Mathf::Deg2Rad);
    Vector3 offset;  // how far the capsule has moved so far
    Vector3 remaining = motion;
    // Each pass ends at a wall and the next slides along it, which handles corners. What is left
    // after three passes is dropped.
    for (int iteration = 0; iteration < 3; ++iteration) {
        const float distance = remaining.Magnitude();
        if (distance < 1e-6f) break;
        const Vector3 direction = remaining / distance;
        const Vector3 side = Vector3::Cross(up, direction).Normalized();
        float allowed = distance;
        Vector3 normal;
        bool blocked = false;
        for (int height = 0; height < 2; ++height) {
            // The lower rays run one radius above the foot, so a lower step passes beneath them
            // and MoveAlong then lifts the character onto it.
            const Vector3 centre = (height == 0 ? capsule.bottom : capsule.top) + offset;
            for (const float share : kMoveRays) {
                RaycastHit hit;
                // Rays start at the centre line, so they must also cover the radius and the skin
                // ahead of it.
                if (!Cast(centre + side * (r * share), direction, distance + r + m_SkinWidth, hit)) continue;
                // Walkable ground met by the foot rays is climbed by the vertical move, not run into.
                if (height == 0 && Vector3::Dot(hit.normal, up) >= cosSlope) continue;
                // The sphere at this height meets the surface's plane when its centre is r + skin from it.
                const float approach = -Vector3::Dot(direction, hit.normal);
                // The motion runs along the surface or away from it, so it cannot block; this also
                // keeps the division below away from zero.
                if (approach <= 1e-4f) continue;
                const float gap = Vector3::Dot(centre - hit.point, hit.normal) - r - m_SkinWidth;
                // Distance to the plane turned into distance along the motion. A centre 1.0 from
                // the wall with radius 0.4 and skin 0.05 has a gap of 0.55: head on it may travel
                // 0.55, at approach 0.5 it may travel 1.1.
                const float free = gap / approach;
                if (free < allowed) {
                    allowed = free;
                    normal = hit.normal;
                    blocked = true;
                }
            }
        }
        // Negative when the capsule is already closer than the skin; it then stays put rather than
        // being pushed back.
        allowed = std::max(0.0f, allowed);
        offset += direction * allowed;
        if (!blocked) break;
        // Slide along the wall with what is left.
        const Vector3 wall = Vector3::ProjectOnPlane(normal, up).Normalized();
        // The normal points straight along up or down, so there is no sideways wall direction to
        // slide along.
        if (wall == Vector3::Zero()) break;
        // Only the part along the wall survives. With 0.6 left and a wall met at 45 degrees, about
        // 0.42 goes on.
        remaining = Vector3::ProjectOnPlane(direction * (distance - allowed), wall);
    }
    return position + offset;
}

Vector3 CharacterLocomotion::MoveAlong(Vector3 position, float distance, bool followGround, const Capsule& capsule) {
    const Vector3 up = Up();
    const float r = capsule.radius;
    RaycastHit hit;
    if (distance > 0) {
        if (Cast(capsule.top, up, r + distance + m_SkinWidth, hit)) {
            // A ceiling: stop under it and lose the upward speed.
            const float free = std::max(0.0f, hit.distance - r - m_SkinWidth);
            // Without this the character would hang under the ceiling until gravity had used up
            // its upward speed.
            m_Velocity -= Vector3::Project(m_Velocity, up);
            return position + up * std::min(free, distance);
        }
        return position + up * distance;
    }
    // Zero for a character standing still, yet the cast below still runs, since that is how it
    // follows slopes and steps.
    const float fall = -distance;
    // Extra reach that keeps a walking character on stairs and downhill slopes instead of
    // launching it off each edge.
    const float reach = fall + (followGround ? m_StepDownDistance : 0.0f);
    if (Cast(capsule.bottom, -up, r + reach + m_SkinWidth, hit)) {
        const float gap = hit.distance - r;  // from the foot to the ground; negative: the ground is higher
        // With a fall of 0.1 and a step-down of 0.3 the reach is 0.4: ground 0.25 below is snapped
        // to, ground 0.5 below is not and the character falls just 0.1. A gap of -0.1 lifts it by
        // 0.1.
        if (gap <= reach) return position - up * gap;
    }
    return position - up * fall;
}

void CharacterLocomotion::TestGrounded(const Capsule& capsule) {
    const Vector3 up = Up();
    RaycastHit hit;
    // A single ray down the capsule's axis: a character whose centre is past an edge counts as
    // airborne even if its side is still over the ground.
    const bool hitGround = Cast(capsule.bottom, -up, capsule.radius + m_GroundedDistance + m_SkinWidth, hit);
    // In the first step of a jump the ground is still within reach, so the upward speed is what
    // marks the character as airborne.
    const bool grounded = hitGround && Vector3::Dot(m_Velocity, up) <= 1e-4f;
    if (grounded) {
        // Standing: no speed into the ground.
        const float into = Vector3::Dot(m_Velocity, up);
        if (into < 0) m_Velocity -= up * into;
    }
    // The event tells of changes only. The speed correction above must come before this return,
    // because it is needed on every grounded step.
    if (grounded == m_Grounded) return;
    m_Grounded = grounded;
    detail::Raise(GetGameObject(), events::OnCharacterGrounded, grounded);
}

}  // namespace engine::kit
