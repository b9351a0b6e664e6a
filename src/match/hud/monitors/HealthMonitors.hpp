#pragma once
// The bars of the HUD: the local character's health and shield (texts as the room server formatted them), the
// boss's health and shield (the last team-1 character that joined; texts built here), and the crash effect
// when the local player's hit breaks an enemy's shield.
//
//   health.m_Slider = &bar; health.m_HealthText = &text;   // scene builder; attach: form G
//   boss.m_Slider = &bossBar; boss.m_HealthText = &bossText;
//
// Values come from the character's record; a health that is negative, or a value that is not a number (the
// server's record or damage gave it), is one "[hud]" error line and the bar shows 0. Main thread only.
#include <cstdint>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/hud/monitors/HudMonitor.hpp"

namespace zk {

class Character;
class CharacterManager;

// A number as the general format writes it: 250 is "250", 37.5 is "37.5".
std::string GeneralNumber(float value);

// The health or the shield of a record, read for a bar.
enum class Vital { Health, Shield };
// The record's value of the vital, or 0: with one error line naming the character for a value that is not a
// number or a negative health; silently for a shield below 0 (a hit larger than the shield left).
float BarValue(const Character& record, Vital vital);
float BarMax(const Character& record, Vital vital);

// The local character's health bar (Vital::Health) or shield bar (Vital::Shield).
class VitalMonitor : public HudMonitor {
public:
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::Text> m_Text;
    engine::Ref<CharacterManager> m_CharacterManager;

    // The slider's maximum (once per monitor life), its value and the server's text from the record.
    void Refresh();
    // Sets the slider's maximum once: the flag stays set only when the slider took it.
    void SetMax(float max);
    // For designer bindings: the slider takes the value, the text "value/max".
    void SetValue(float value);
    [[nodiscard]] bool MaxSetted() const { return m_MaxSetted; }

protected:
    explicit VitalMonitor(Vital vital) : HudMonitor(AttachForm::G), m_Vital(vital) {}
    void Fetch(engine::GameObject& character) override;
    void Subscribe(engine::GameObject& character) override;

private:
    void OnCharacterDamage(float damage, engine::GameObject* attacker, engine::GameObject* victim);
    void OnCharacterHeal(const std::string& userId, std::int32_t hashedUserId, float health, float shield);

    Vital m_Vital;
    bool m_MaxSetted = false;
};

class HealthMonitor final : public VitalMonitor {
public:
    HealthMonitor() : VitalMonitor(Vital::Health) {}
    void UpdateHealth() { Refresh(); }
    void SetMaxHealth(float max) { SetMax(max); }
};

class ShieldMonitor final : public VitalMonitor {
public:
    ShieldMonitor() : VitalMonitor(Vital::Shield) {}
    void UpdateShield() { Refresh(); }
    void SetMaxShield(float max) { SetMax(max); }
};

// The boss's bar: follows the last team-1 character added to the match registries. m_Shown (optional) is the
// bars' group, transparent until a boss is held.
class BossVitalMonitor : public Core {
public:
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::CanvasGroup> m_Shown;
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::GameObject> m_Character;

    // The slider's maximum and value and the text "current/max" from the boss's record.
    void Refresh();
    void SetValue(float value);

protected:
    explicit BossVitalMonitor(Vital vital) : m_Vital(vital) {}
    // Creation: listens to the global "OnPlayerAddedToPool".
    void Awake() override;
    // Destruction: stops listening, to the registries and to every boss it followed.
    void OnDestroy() override;

private:
    void OnPlayerAddedToPool(CharacterManager* hub);
    void OnCharacterDamage(float damage, engine::GameObject* attacker, engine::GameObject* victim);
    void OnCharacterHeal(const std::string& userId, std::int32_t hashedUserId, float health, float shield);

    Vital m_Vital;
    std::vector<engine::EventToken> m_BossTokens;
};

class BossHealthMonitor final : public BossVitalMonitor {
public:
    BossHealthMonitor() : BossVitalMonitor(Vital::Health) {}
};

class BossShieldMonitor final : public BossVitalMonitor {
public:
    BossShieldMonitor() : BossVitalMonitor(Vital::Shield) {}
};

// The crash effect: the local player's hit found the enemy with no shield left and full health.
class CrashShieldMonitor final : public HudMonitor {
public:
    static constexpr float kHideAfter = 3.0f;

    engine::AudioClip m_CrashShieldAudio;
    engine::Ref<engine::GameObject> m_CrashShieldImage;
    engine::Ref<engine::Image> m_CrashShieldImageImage;
    engine::Ref<CharacterManager> m_CharacterManager;

    CrashShieldMonitor() : HudMonitor(AttachForm::G1) {}
    // The image's alpha 0 (its colour kept), the effect ends.
    void Hide();
    [[nodiscard]] bool Showing() const { return m_Showing; }

protected:
    void Fetch(engine::GameObject& character) override;
    void Subscribe(engine::GameObject& character) override;

private:
    void OnEnemyDamaged(float damage, float multiplier, engine::GameObject* attacker, engine::GameObject* victim,
                        const std::string& text);
    bool m_Showing = false;
};

}  // namespace zk
