/*
 * Drives the HUD parts that show a character's condition: dash and sprint progress, freeze and
 * debuff overlays, the death card, respawn countdowns, the player counter and the aimed-at
 * nickname. Some monitors poll in Update, others react to events subscribed through On or Track,
 * and the freeze overlay does both, with events setting flags that Update turns into a fade. The
 * respawn count passes through two classes: the network monitor receives the room event and raises
 * it again on the character, where the countdown monitor listens. The player counter listens
 * globally instead, because joins and leaves do not belong to the followed character.
 */
#include "match/hud/monitors/StatusMonitors.hpp"

#include <array>
#include <cmath>

#include "characters/abilities/Dash.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "characters/status/Freeze.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/items/Item.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomNetwork.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/hud/widgets/MatchTimeIndicator.hpp"

namespace zk {

using engine::GameObject;

namespace {

// Half a step of an 8-bit alpha channel.
constexpr float kInvisible = 0.5f / 255;

void SetActive(GameObject* object, bool active) {
    // The call is skipped when the object already has the wanted state, and a null object is
    // accepted.
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

// --- DashButtonMonitor

void DashButtonMonitor::Fetch(GameObject& character) {
    m_CharacterLocomotion = character.GetComponent<engine::kit::CharacterLocomotion>();
    // The ability pointer is plain, not a Ref, so Update checks the locomotion reference before
    // using it.
    m_Dash = m_CharacterLocomotion ? m_CharacterLocomotion->GetAbility<Dash>() : nullptr;
}

void DashButtonMonitor::Subscribe(GameObject& character) {
    // Kit events are registered through Listen, so the token is handed to Track for Unsubscribe to
    // release it with the others.
    Track(engine::kit::Listen(&character, engine::kit::events::OnCharacterAbilityActive, this,
                              &DashButtonMonitor::OnCharacterAbilityActive));
}

void DashButtonMonitor::OnCharacterAbilityActive(engine::kit::Ability* ability, bool active) {
    // Every ability of the character reports here, so anything but the end of a dash is dropped.
    if (active || !dynamic_cast<Dash*>(ability)) return;
    if (engine::TouchButton* button = m_DashButton.Get()) button->SetRawValue(0);
}

void DashButtonMonitor::Update() {
    // A character detached or gone is read no more.
    const Dash* dash = Character() && m_CharacterLocomotion ? m_Dash : nullptr;
    if (!dash) return;
    const float p = dash->AbilityProgress();
    if (engine::TouchButton* button = m_DashButton.Get()) {
        // The button is written only when its state has to flip, not on every frame.
        if (p < 100 && button->Interactable()) button->SetInteractable(false);
        if (p >= 100 && !button->Interactable()) button->SetInteractable(true);
    }
    // Progress runs on a scale of 100, the fill on a scale of 1: a progress of 40 gives 0.4, with
    // the button disabled.
    m_ProgressFillAmount = p / 100;
    if (m_ProgressFillAmount < 1)
        if (engine::Image* fill = m_FillImage.Get()) fill->SetFillAmount(m_ProgressFillAmount);
}

// --- DoubleRunMonitor

void DoubleRunMonitor::Fetch(GameObject& character) {
    // Fetched anew on each attach, so the slider follows the abilities of the character attached
    // now.
    m_CharacterLocomotion = character.GetComponent<engine::kit::CharacterLocomotion>();
    m_FullSpeed = m_CharacterLocomotion ? m_CharacterLocomotion->GetAbility<engine::kit::FullSpeed>() : nullptr;
}

void DoubleRunMonitor::Update() {
    // A character detached or gone is read no more.
    const engine::kit::FullSpeed* sprint = Character() && m_CharacterLocomotion ? m_FullSpeed : nullptr;
    // With no character the slider is not written and keeps its last value.
    if (engine::Slider* slider = m_Slider.Get(); slider && sprint) slider->SetValue(sprint->AbilityProgress());
}

// --- IcedMonitor

void IcedMonitor::Awake() {
    HudMonitor::Awake();
    // An image assigned in the scene wins; the lookup on the overlay object is just the fallback.
    if (!m_IcedImage && m_Iced) m_IcedImage = m_Iced->GetComponent<engine::Image>();
}

void IcedMonitor::Subscribe(GameObject& character) {
    On(character, kOnFreeze, this, &IcedMonitor::OnFreeze);
    On(character, "OnCharacterDeath", this, &IcedMonitor::OnCharacterDeath);
    Track(engine::kit::Listen(&character, engine::kit::events::OnRespawn, this, &IcedMonitor::OnRespawn));
}

void IcedMonitor::OnFreeze(bool frozen) {
    // Freeze events are ignored between death and respawn, so a late one cannot bring the overlay
    // back over a dead character.
    if (m_Death) return;
    m_Enable = frozen;
    // Only freezing switches the object here. On a thaw it must stay active until Update has faded
    // it out.
    if (frozen) SetActive(m_Iced.Get(), true);
}

void IcedMonitor::OnCharacterDeath(GameObject* /*attacker*/, GameObject* /*victim*/) {
    // Death hides the overlay at once, without the fade.
    SetActive(m_Iced.Get(), false);
    m_Death = true;
}

void IcedMonitor::OnRespawn() { m_Death = false; }

void IcedMonitor::Update() {
    engine::Image* image = m_IcedImage.Get();
    if (!image) return;
    engine::Color color = image->GetColor();
    // The clamp keeps one step from passing the target: a speed of 5 and a slow frame of 0.3
    // seconds give 1.5, which becomes 1 and lands exactly on it.
    const float step = engine::Mathf::Clamp01(lerpSpeed * engine::Time::DeltaTime());
    if (m_Enable) {
        // Moves by a share of the distance left: with a step of 0.1, going from 0 to 1 gives 0.1,
        // then 0.19.
        color.a += (endAlpha - color.a) * step;
        image->SetColor(color);
        // Arms the fade out, which then runs once after the thaw and stops when it is completed.
        m_Completed = false;
    } else if (!m_Completed) {
        color.a += (startAlpha - color.a) * step;
        image->SetColor(color);
        // The approach slows with the distance left and, at 60 frames a second, stalls a few denormals short
        // of the start without ever meeting it: the fade is over once no 8-bit display could tell the two.
        if (engine::Mathf::Approximately(color.a, startAlpha) || std::fabs(color.a - startAlpha) < kInvisible) {
            SetActive(m_Iced.Get(), false);
            m_Completed = true;
        }
    }
}

// --- DebuffedMonitor

const DebuffedMonitor::Flash& DebuffedMonitor::Select(const engine::rooms::RoomValue* status) const {
    const std::int32_t* value = status ? status->Get<std::int32_t>() : nullptr;
    // A missing property and one that is not a 32-bit integer both end in the ordinary damage
    // flash.
    if (!value) return m_DamageFlash;
    switch (*value) {
        case 1:
            return m_PoisonFlash;
        case 2:
            return m_BurnedFlash;
        case 3:
            return m_FrozenFlash;
        case 6:
            return m_BloodFlash;
        default:
            return m_DamageFlash;
    }
}

void DebuffedMonitor::Update() {
    engine::rooms::RoomClient& client = RoomNetwork::Client();
    const engine::rooms::Player* player = nullptr;
    // Actor number 0 selects the local player; any other number is looked up in the current room,
    // and a player who is not there counts as having no status.
    if (m_ActorNumber == 0) {
        player = client.LocalPlayer();
    } else if (const engine::rooms::Room* room = client.CurrentRoom()) {
        // The pointer leads into the room's own player map, so it is used within this frame and
        // looked up again in the next.
        auto found = room->players.find(m_ActorNumber);
        if (found != room->players.end()) player = &found->second;
    }
    const engine::rooms::RoomValue* status = nullptr;
    if (player) {
        auto found = player->customProperties.find("debuffStatus");
        if (found != player->customProperties.end()) status = &found->second;
    }
    const Flash& flash = Select(status);
    if (engine::kit::HealthFlashMonitor* monitor = healthMonitor.Get()) monitor->SetDamageFlash(flash);
    if (engine::Image* image = m_Image.Get()) image->SetColor(flash.m_Color);
    if (engine::Text* label = m_Label.Get()) {
        // The flash is recognised by its address, which works because Select returns a reference
        // to one of the members. Returning a copy would make every comparison fail and leave the
        // label empty.
        const char* name = &flash == &m_PoisonFlash   ? "poisoned"
                           : &flash == &m_BurnedFlash ? "burned"
                           : &flash == &m_FrozenFlash ? "frozen"
                           : &flash == &m_BloodFlash  ? "bleeding"
                                                      : "";
        if (label->GetText() != name) label->SetText(name);
    }
}

// --- DisablerOnDeathMonitor

void DisablerOnDeathMonitor::Subscribe(GameObject& character) {
    Track(engine::kit::Listen(&character, engine::kit::events::OnRespawn, this, &DisablerOnDeathMonitor::OnRespawn));
    On(character, "OnCharacterDeath", this, &DisablerOnDeathMonitor::OnCharacterDeath);
}

void DisablerOnDeathMonitor::OnCharacterDeath(GameObject* /*attacker*/, GameObject* /*victim*/) {
    // States are recorded before anything is disabled. try_emplace keeps the first entry, so a
    // second death event before the respawn cannot overwrite "enabled" with the disabled state set
    // below.
    for (const engine::Ref<engine::Canvas>& canvas : m_CanvasToDisable)
        if (canvas) m_CurrentStatusToDisable.try_emplace(canvas.Get(), canvas->Enabled());
    for (const engine::Ref<engine::Canvas>& canvas : m_CanvasToDisable)
        if (canvas) canvas->SetEnabled(false);
    // Runs last, so a canvas listed in both groups ends up enabled during death.
    for (const engine::Ref<engine::Canvas>& canvas : m_CanvasToEnable)
        if (canvas) canvas->SetEnabled(true);
}

void DisablerOnDeathMonitor::OnRespawn() {
    for (const engine::Ref<engine::Canvas>& canvas : m_CanvasToDisable) {
        if (!canvas) continue;
        auto recorded = m_CurrentStatusToDisable.find(canvas.Get());
        // A canvas with no recorded state, as on a respawn before any death, is left as it is.
        if (recorded != m_CurrentStatusToDisable.end()) canvas->SetEnabled(recorded->second);
    }
    for (const engine::Ref<engine::Canvas>& canvas : m_CanvasToEnable)
        if (canvas) canvas->SetEnabled(false);
}

// --- EnemyInfoMonitor

void EnemyInfoMonitor::Subscribe(GameObject& character) {
    Track(engine::kit::Listen(&character, engine::kit::events::OnRespawn, this, &EnemyInfoMonitor::OnRespawn));
    On(character, "OnCharacterDeath", this, &EnemyInfoMonitor::OnCharacterDeath);
    On(character, "OnSwitchCameraTarget", this, &EnemyInfoMonitor::OnSwitchCameraTarget);
}

void EnemyInfoMonitor::OnRespawn() {
    // The card is hidden through its alpha alone; its texts and images stay until the next Fill.
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) group->SetAlpha(0);
}

// The card shows the attacker, so a death without one leaves it unchanged.
void EnemyInfoMonitor::OnCharacterDeath(GameObject* attacker, GameObject* /*victim*/) { Fill(attacker); }

void EnemyInfoMonitor::OnSwitchCameraTarget(GameObject* target) { Fill(target); }

void EnemyInfoMonitor::Fill(GameObject* character) {
    auto* hub = character ? character->GetComponent<CharacterManager>() : nullptr;
    // Leaves before anything is written, so a target without a hub or record cannot produce a
    // half-filled card.
    if (!hub || !hub->Character()) return;
    const zk::Character& record = *hub->Character();
    const std::array<GameObject*, CharacterManager::kSlots> items = hub->CurrentWeapons();
    // Weapons, slots and the hub's items are matched by index, so these lists must keep the same
    // order and hold kSlots entries each.
    const Weapon* weapons[] = {&record.PrimaryWeapon(), &record.SecondaryWeapon(), &record.ComplementWeapon()};
    Slot* slots[] = {&m_Primary, &m_Secondary, &m_Complement};
    auto colorAt = [](const std::vector<engine::Color>& colors, std::int32_t rarity) {
        // A rarity outside the list is drawn white: with four colours, 0 to 3 are looked up, while
        // -1 and 4 give white.
        return rarity >= 0 && static_cast<std::size_t>(rarity) < colors.size() ? colors[rarity]
                                                                               : engine::Color::White();
    };
    for (std::size_t i = 0; i < CharacterManager::kSlots; ++i) {
        const Weapon& weapon = *weapons[i];
        Slot& slot = *slots[i];
        // The item object supplies just the icon. Names and rarity come from the record, so they
        // are shown even when the slot holds no object.
        const engine::kit::Item* item = items[i] ? items[i]->GetComponent<engine::kit::Item>() : nullptr;
        // An empty slot shows empty texts, not the weapons of the card before.
        if (engine::Text* name = slot.m_WeaponName.Get()) name->SetText(weapon.WeaponName());
        if (engine::Text* rarity = slot.m_WeaponRarityName.Get()) rarity->SetText(weapon.RarityName());
        if (engine::Image* image = slot.m_WeaponImage.Get()) image->SetSpriteId(item ? item->m_Icon.id : "");
        if (engine::Image* background = slot.m_BackgroundImage.Get())
            background->SetColor(colorAt(m_BackgroundRarityColor, weapon.RarityId()));
        if (engine::Image* glow = slot.m_GlowImage.Get()) glow->SetColor(colorAt(m_GlowRarityColor, weapon.RarityId()));
    }
    if (engine::Text* nickname = m_Nickname.Get()) nickname->SetText(record.Nickname());
    // Shown last, once all slots are filled, and only if Visible() allows it.
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) group->SetAlpha(Visible() ? 1.0f : 0.0f);
}

// --- RespawnCountdownMonitor

std::vector<std::string> RespawnCountdownMonitor::DefaultStrings() {
    std::vector<std::string> strings;
    strings.reserve(12);
    // The index is the number of seconds, so the texts cover 0 to 11 and entry 5 reads as five
    // seconds.
    for (int n = 0; n < 12; ++n)
        strings.push_back("Respawning in <color=#F21212>" + std::to_string(n) + "</color> seconds");
    return strings;
}

void RespawnCountdownMonitor::Subscribe(GameObject& character) {
    On(character, "OnRespawnCountdown", this, &RespawnCountdownMonitor::OnRespawnCountdown);
}

void RespawnCountdownMonitor::OnRespawnCountdown(std::int32_t seconds) {
    GameObject* container = m_Container.Get();
    engine::Text* text = m_CountdownText.Get();
    if (seconds >= 1) {
        // A count with no text of its own changes nothing.
        if (static_cast<std::size_t>(seconds) >= m_Strings.size()) return;
        SetActive(container, true);
        if (text) text->SetText(m_Strings[static_cast<std::size_t>(seconds)]);
        return;
    }
    // Zero and negative counts both end the countdown.
    SetActive(container, false);
    if (text) text->SetText("");
}

// --- NetworkRespawnCountdownMonitor

void NetworkRespawnCountdownMonitor::Awake() {
    HudMonitor::Awake();
    // Room events are registered by code and do not depend on an attached character, so this lasts
    // from creation to destruction.
    NetworkEventHandler::Register(ServerToClientCodes::RespawnPlayerCountdown,
                                  RoomEventCallback(this, &NetworkRespawnCountdownMonitor::OnRespawnPlayerCountdown));
}

void NetworkRespawnCountdownMonitor::OnDestroy() {
    HudMonitor::OnDestroy();
    // The callback is built again from the same receiver and method as in Awake, so it names the
    // registration made there.
    NetworkEventHandler::Unregister(ServerToClientCodes::RespawnPlayerCountdown,
                                    RoomEventCallback(this, &NetworkRespawnCountdownMonitor::OnRespawnPlayerCountdown));
}

void NetworkRespawnCountdownMonitor::OnRespawnPlayerCountdown(const engine::rooms::RoomArray& payload) {
    const auto event = RespawnPlayerCountdown::Read(payload);
    GameObject* character = Character().Get();
    if (!event || !character) return;
    // The master client also hears the count of each of its bots: a count is the followed character's only
    // while that character is dead (the end of the count, 0 or less, always hides it).
    const CharacterManager* hub = Hub();
    // A count of 3 for a living character is dropped, whereas 0 passes whatever the state. Without
    // a hub, death cannot be confirmed, so positive counts are dropped too.
    if (event->m_Seconds >= 1 && (!hub || !hub->IsDeath())) return;
    // Raised on the character's own object, so the monitors subscribed to that character receive
    // it as a local event.
    engine::EventBus::Execute(character, "OnRespawnCountdown", event->m_Seconds);
}

// --- MatchMakingPlayerCounterMonitor

void MatchMakingPlayerCounterMonitor::Awake() {
    HudMonitor::Awake();
    engine::EventBus::Register("OnPlayerAddedToPool", this, &MatchMakingPlayerCounterMonitor::OnPlayerAddedToPool);
    engine::EventBus::Register("OnPlayerRemovedFromPool", this,
                               &MatchMakingPlayerCounterMonitor::OnPlayerRemovedFromPool);
}

void MatchMakingPlayerCounterMonitor::OnDestroy() {
    HudMonitor::OnDestroy();
    engine::EventBus::Unregister("OnPlayerAddedToPool", this, &MatchMakingPlayerCounterMonitor::OnPlayerAddedToPool);
    engine::EventBus::Unregister("OnPlayerRemovedFromPool", this,
                                 &MatchMakingPlayerCounterMonitor::OnPlayerRemovedFromPool);
}

void MatchMakingPlayerCounterMonitor::TakeMaximum() {
    // Zero means not taken yet. Each attach or join tries again until the room has the property,
    // and afterwards the first value is kept.
    if (m_MaxPlayers != 0) return;
    const engine::rooms::Room* room = RoomNetwork::Client().CurrentRoom();
    if (!room) return;
    auto found = room->customProperties.find("maxPlayers");
    if (found == room->customProperties.end()) return;
    const std::int32_t* max = found->second.Get<std::int32_t>();
    if (!max) {
        engine::Log::Error("[hud] the room property maxPlayers is not a whole number; the counter waits for one");
        return;
    }
    // Stored even when there is no text to show it, because the full-room comparisons need it.
    m_MaxPlayers = *max;
    if (engine::Text* text = m_MaxPlayersText.Get()) text->SetText(std::to_string(m_MaxPlayers));
}

void MatchMakingPlayerCounterMonitor::Attach(engine::Ref<GameObject> character) {
    HudMonitor::Attach(std::move(character));  // form K: the kit's step
    // Nothing is counted or hidden until the monitor has a character.
    if (!Character()) return;
    if (m_IsMatchMaking) {
        TakeMaximum();
        m_CurrentCounter = static_cast<std::int32_t>(NetworkSpawner::PlayerHashPool.size());
        // The count as it is now, not the one shown before.
        if (engine::Text* text = m_TotalPlayers.Get()) text->SetText(std::to_string(m_CurrentCounter));
        // While players are still missing, the counter stays visible. A full room, or a monitor
        // not used for matchmaking, goes on to the line that hides it.
        if (m_CurrentCounter != m_MaxPlayers) return;
    }
    GetGameObject().SetActive(false);
}

void MatchMakingPlayerCounterMonitor::OnPlayerAddedToPool(CharacterManager* /*hub*/) {
    TakeMaximum();
    // Taken from the pool's size rather than counted up, so repeated events cannot make it drift.
    // The pool must already be changed when the event is raised.
    m_CurrentCounter = static_cast<std::int32_t>(NetworkSpawner::PlayerHashPool.size());
    if (m_CurrentCounter == m_MaxPlayers) GetGameObject().SetActive(false);
    if (engine::Text* text = m_TotalPlayers.Get()) text->SetText(std::to_string(m_CurrentCounter));
}

void MatchMakingPlayerCounterMonitor::OnPlayerRemovedFromPool(CharacterManager* hub) {
    if (!m_IsMatchMaking) return;
    // This handler also runs while the counter is hidden, since its registration ends only on
    // destruction. A leave brings the counter back unless the matchmaking countdown has started.
    if (!GetGameObject().ActiveSelf() && !MatchTimeIndicator::MatchmakingCountdownStarted)
        GetGameObject().SetActive(true);
    // Recounts through the join handler, which hides the counter again if the pool still equals
    // the maximum.
    OnPlayerAddedToPool(hub);
}

// --- PlayerNicknameMarkerMonitor

GameObject* PlayerNicknameMarkerMonitor::TakeMarker() {
    // An inactive object marks a free marker, so one is reused before another is made. The pool
    // grows only when all are in use, and without a template the result is null.
    for (const engine::Ref<GameObject>& marker : m_Pool)
        if (marker && !marker->ActiveSelf()) return marker.Get();
    GameObject* templ = m_Template.Get();
    GameObject* made = templ ? engine::Instantiate(*templ) : nullptr;
    if (made) m_Pool.emplace_back(made);
    return made;
}

void PlayerNicknameMarkerMonitor::Update() {
    const engine::kit::CrosshairsMonitor* crosshairs = m_CrosshairsMonitor.Get();
    GameObject* target = crosshairs ? crosshairs->CurrentTarget() : nullptr;
    // Once per target, not per frame: a held aim would write the log sixty times a second.
    if (target && target != m_LoggedTarget.Get()) {
        engine::Log::Info("Current target of cross hairs monitor: ");
        engine::Log::Info(target->Name());
    }
    // Stored even when it is null, so looking away and back at the same target logs it again.
    m_LoggedTarget = target;
    engine::Text* text = m_Nickname.Get();
    if (!text) return;
    const CharacterManager* hub = target ? target->GetComponent<CharacterManager>() : nullptr;
    // Stays empty without a target or record, which clears the previous name as soon as the aim
    // leaves it.
    std::string nickname = hub && hub->Character() ? hub->Character()->Nickname() : std::string();
    if (text->GetText() != nickname) text->SetText(std::move(nickname));
}

}  // namespace zk
