/*
 * Feeds the health and shield bars from character records, for the followed character and for the
 * boss, and shows a short effect when a hit leaves an enemy with no shield and full health. Damage
 * and heal events serve as signals: their handlers read the record again through BarValue and
 * BarMax, so a bar shows the state held at that moment, not a running sum. The hub reference is
 * the shared state, and it has to be stored before Refresh runs, because Refresh does nothing
 * without a hub and its record. The followed character's monitors get their subscriptions from
 * HudMonitor's attach step, while the boss monitors keep their own tokens.
 */
#include "match/hud/monitors/HealthMonitors.hpp"

#include <cmath>
#include <cstdio>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

namespace {

const char* VitalName(Vital vital) { return vital == Vital::Health ? "health" : "shield"; }

// A designer binding's value: the slider takes it, the text "value/max" of the hub's record.
void ShowValue(engine::Slider* slider, engine::Text* text, const CharacterManager* hub, Vital vital, float value) {
    // An infinite or NaN value leaves both slider and text as they were.
    if (!std::isfinite(value)) return;
    if (slider) slider->SetValue(value);
    // Without a hub or a record the maximum falls back to 0, so a value of 50 would read "50/0".
    const float max = hub && hub->Character() ? BarMax(*hub->Character(), vital) : 0;
    if (text) text->SetText(GeneralNumber(value) + "/" + GeneralNumber(max));
}

// A heal event concerns a bar when it applied some of the bar's vital to the hub's own character.
bool HealConcerns(const CharacterManager* hub, Vital vital, std::int32_t hashedUserId, float health, float shield) {
    // A heal of health 0 and shield 25 passes for the shield bar and fails for the health bar, so
    // only the bar that changed is refreshed.
    const float applied = vital == Vital::Health ? health : shield;
    return applied != 0 && hub && hub->Character() && hashedUserId == hub->Character()->HashedUserId();
}

}  // namespace

std::string GeneralNumber(float value) {
    char text[32];
    // Seven significant digits, trailing zeros dropped: 33.333333 becomes "33.33333", and 10000000
    // becomes "1e+07". The longest result of a float fits well inside the 32 characters.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

float BarValue(const Character& record, Vital vital) {
    const float value = vital == Vital::Health ? record.Health() : record.Shield();
    // Zero passes here as a valid value. NaN fails the finite test, so it reaches the error line
    // for either vital.
    if (std::isfinite(value) && value >= 0) return value;
    // A hit larger than the shield left takes the record's shield below 0 (the rest of the hit is lost):
    // an empty shield, not bad input.
    if (vital == Vital::Shield && std::isfinite(value)) return 0;
    engine::Log::Error("[hud] the " + std::string(VitalName(vital)) + " of " + record.Nickname() + " (" +
                       record.UserId() + ") from the room server is " + GeneralNumber(value) + "; the bar shows 0");
    return 0;
}

float BarMax(const Character& record, Vital vital) {
    const float max = vital == Vital::Health ? record.MaxHealth() : record.MaxShield();
    // A maximum that is not finite, zero or negative becomes 0 without a log line.
    return std::isfinite(max) && max > 0 ? max : 0;
}

// --- VitalMonitor

void VitalMonitor::Fetch(engine::GameObject& /*character*/) {
    // The hub goes first, since Refresh reads it. Attach calls this before Subscribe, so the bar
    // is filled before the first event can arrive.
    m_CharacterManager = Hub();
    Refresh();
}

void VitalMonitor::Subscribe(engine::GameObject& character) {
    On(character, "OnCharacterDamage", this, &VitalMonitor::OnCharacterDamage);
    On(character, "OnCharacterHeal", this, &VitalMonitor::OnCharacterHeal);
}

void VitalMonitor::SetMax(float max) {
    engine::Slider* slider = m_Slider.Get();
    // With no slider assigned the flag stays false, so a later Refresh can still set the maximum.
    if (m_MaxSetted || !slider) return;
    slider->SetMaxValue(max);
    // Reads the maximum back: if the slider kept another number, the next Refresh tries again.
    m_MaxSetted = slider->MaxValue() == max;
}

void VitalMonitor::Refresh() {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character()) return;
    const zk::Character& record = *hub->Character();
    // The maximum goes in before the value, so the value is set against this record's range.
    SetMax(BarMax(record, m_Vital));
    if (engine::Slider* slider = m_Slider.Get()) slider->SetValue(BarValue(record, m_Vital));
    if (engine::Text* text = m_Text.Get())
        text->SetText(m_Vital == Vital::Health ? record.FormattedHealth() : record.FormattedShield());
}

void VitalMonitor::SetValue(float value) {
    ShowValue(m_Slider.Get(), m_Text.Get(), m_CharacterManager.Get(), m_Vital, value);
}

void VitalMonitor::OnCharacterDamage(float /*damage*/, engine::GameObject* /*attacker*/,
                                     engine::GameObject* /*victim*/) {
    // The damage amount is ignored. The record must already hold the new values when the event is
    // raised, since they are what gets shown.
    Refresh();
}

void VitalMonitor::OnCharacterHeal(const std::string& /*userId*/, std::int32_t hashedUserId, float health,
                                   float shield) {
    if (HealConcerns(m_CharacterManager.Get(), m_Vital, hashedUserId, health, shield)) Refresh();
}

// --- BossVitalMonitor

void BossVitalMonitor::Awake() {
    engine::EventBus::Register("OnPlayerAddedToPool", this, &BossVitalMonitor::OnPlayerAddedToPool);
}

void BossVitalMonitor::OnDestroy() {
    engine::EventBus::Unregister("OnPlayerAddedToPool", this, &BossVitalMonitor::OnPlayerAddedToPool);
    // The boss subscriptions are held by token, one damage and one heal token for each boss that
    // joined, so they are released one by one.
    for (engine::EventToken token : m_BossTokens) engine::EventBus::Unregister(token);
    m_BossTokens.clear();
}

void BossVitalMonitor::OnPlayerAddedToPool(CharacterManager* hub) {
    // Characters of other teams, and hubs that have no record yet, leave the current boss in
    // place.
    if (!hub || !hub->Character() || hub->Character()->Team() != 1) return;
    m_CharacterManager = hub;
    engine::GameObject& boss = hub->CharacterObject();
    m_Character = &boss;
    // One vital does the logging, so a health and shield pair following the same boss writes one
    // line.
    if (m_Vital == Vital::Shield) engine::Log::Info("Registering events for " + boss.Name());
    Refresh();
    // An earlier boss's subscriptions stay: its events refresh the bars with the newest boss's values.
    m_BossTokens.push_back(
        engine::EventBus::Register(&boss, "OnCharacterDamage", this, &BossVitalMonitor::OnCharacterDamage));
    m_BossTokens.push_back(
        engine::EventBus::Register(&boss, "OnCharacterHeal", this, &BossVitalMonitor::OnCharacterHeal));
}

void BossVitalMonitor::Refresh() {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!hub || !hub->Character()) return;
    const zk::Character& record = *hub->Character();
    const float max = BarMax(record, m_Vital);
    const float value = BarValue(record, m_Vital);
    if (engine::Slider* slider = m_Slider.Get()) {
        // Set on every refresh, unlike VitalMonitor's single time, because the next boss may have
        // a different maximum.
        slider->SetMaxValue(max);
        slider->SetValue(value);
    }
    if (engine::Text* text = m_Text.Get()) text->SetText(GeneralNumber(value) + "/" + GeneralNumber(max));
    // Reached once a hub with a record is held, so the group is not revealed over empty bars.
    if (engine::CanvasGroup* group = m_Shown.Get()) group->SetAlpha(1);
}

void BossVitalMonitor::SetValue(float value) {
    ShowValue(m_Slider.Get(), m_Text.Get(), m_CharacterManager.Get(), m_Vital, value);
}

void BossVitalMonitor::OnCharacterDamage(float /*damage*/, engine::GameObject* /*attacker*/,
                                         engine::GameObject* /*victim*/) {
    Refresh();
}

void BossVitalMonitor::OnCharacterHeal(const std::string& /*userId*/, std::int32_t hashedUserId, float health,
                                       float shield) {
    // The id is compared with the newest boss's, so a heal for an earlier boss is dropped even
    // though its subscription is still there.
    if (HealConcerns(m_CharacterManager.Get(), m_Vital, hashedUserId, health, shield)) Refresh();
}

// --- CrashShieldMonitor

void CrashShieldMonitor::Fetch(engine::GameObject& /*character*/) { m_CharacterManager = Hub(); }

void CrashShieldMonitor::Subscribe(engine::GameObject& character) {
    // The event is raised on the attacking character, so the enemy has to be taken from the victim
    // argument.
    On(character, "OnEnemyDamaged", this, &CrashShieldMonitor::OnEnemyDamaged);
}

void CrashShieldMonitor::OnEnemyDamaged(float /*damage*/, float /*multiplier*/, engine::GameObject* /*attacker*/,
                                        engine::GameObject* victim, const std::string& /*text*/) {
    auto* hub = victim ? victim->GetComponent<CharacterManager>() : nullptr;
    if (!hub || !hub->Character()) return;
    const zk::Character& record = *hub->Character();
    // Both must hold after the hit: shield 0 and health 100 of 100 shows the effect, while 90 of
    // 100 does not, because that hit already reached the health.
    if (record.Shield() != 0 || record.Health() != record.MaxHealth()) return;
    if (engine::Image* image = m_CrashShieldImageImage.Get()) {
        // The colour is read back and only its alpha changed, which keeps the tint set in the
        // scene.
        engine::Color color = image->GetColor();
        color.a = 1;
        image->SetColor(color);
        image->SetEnabled(true);
    }
    m_Showing = true;
    PlayClip::PlayFX(m_CrashShieldAudio, false);
    // Each qualifying hit hides it on its own schedule; earlier ones are not cancelled.
    Invoke([this] { Hide(); }, kHideAfter);
}

// Running this again when the effect is already hidden leaves the same state, so several scheduled
// calls may follow one another.
void CrashShieldMonitor::Hide() {
    if (engine::Image* image = m_CrashShieldImageImage.Get()) {
        engine::Color color = image->GetColor();
        color.a = 0;
        image->SetColor(color);
        image->SetEnabled(false);
    }
    m_Showing = false;
}

}  // namespace zk
