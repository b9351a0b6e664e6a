#pragma once
// What the local character can do and what is done to it, on the HUD: the dash button's recharge, the
// double-run bar, the frozen overlay, the debuff tint of the damage flash, the canvases hidden while dead, the
// card of the killer or of the spectated player, the respawn countdown and its room event, the waiting map's
// player counter and the nickname-marker pool.
//
// Each is a HudMonitor with its attach form (DebuffedMonitor is a plain component). The respawn countdown
// comes from the room server (RespawnPlayerCountdown): a payload that is not a count is one "[match]" line
// and changes nothing; a count the server sends the master client for one of its bots while the character
// followed is alive is not shown (the event names nobody). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/kit/hud/HealthFlashMonitor.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/hud/monitors/HudMonitor.hpp"

namespace engine::kit {
class Ability;
class CharacterLocomotion;
class FullSpeed;
}  // namespace engine::kit

namespace zk {

class Dash;

// The dash button: disabled while the dash recharges; its fill shows the recharge (attach form P).
class DashButtonMonitor final : public HudMonitor {
public:
    engine::Ref<engine::TouchButton> m_DashButton;
    engine::Ref<engine::Image> m_FillImage;
    float m_ProgressFillAmount = 0;

    DashButtonMonitor() : HudMonitor(AttachForm::P) {}

protected:
    void Fetch(engine::GameObject& character) override;
    void Subscribe(engine::GameObject& character) override;
    void Update() override;

private:
    void OnCharacterAbilityActive(engine::kit::Ability* ability, bool active);
    // Abilities belong to the locomotion: read only while it exists.
    Dash* m_Dash = nullptr;
    engine::Ref<engine::kit::CharacterLocomotion> m_CharacterLocomotion;
};

// The double-run bar: the sprint's progress in percent, each frame (attach form K).
class DoubleRunMonitor final : public HudMonitor {
public:
    engine::Ref<engine::Slider> m_Slider;

    DoubleRunMonitor() : HudMonitor(AttachForm::K) {}

protected:
    void Fetch(engine::GameObject& character) override;
    void Update() override;

private:
    engine::kit::FullSpeed* m_FullSpeed = nullptr;
    engine::Ref<engine::kit::CharacterLocomotion> m_CharacterLocomotion;
};

// The frozen overlay: fades in while frozen, out after; hidden at death until the respawn (attach form G).
class IcedMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Iced;
    engine::Ref<engine::Image> m_IcedImage;
    float startAlpha = 0;
    float endAlpha = 0.65f;
    float lerpSpeed = 0.5f;

    IcedMonitor() : HudMonitor(AttachForm::G) {}
    [[nodiscard]] bool Enabled() const { return m_Enable; }
    [[nodiscard]] bool Completed() const { return m_Completed; }

protected:
    // Creation: the kit's step, then the overlay's image.
    void Awake() override;
    void Subscribe(engine::GameObject& character) override;
    void Update() override;

private:
    void OnFreeze(bool frozen);
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnRespawn();

    bool m_Enable = false;
    bool m_Death = false;
    bool m_Completed = true;
};

// The damage flash's tint after the room server's "debuffStatus" of the local player, each frame.
class DebuffedMonitor final : public Core {
public:
    using Flash = engine::kit::HealthFlashMonitor::Flash;
    Flash m_DamageFlash, m_PoisonFlash, m_FrozenFlash, m_BurnedFlash, m_BloodFlash;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::kit::HealthFlashMonitor> healthMonitor;
    // Optional: the debuff's name ("poisoned", "burned", "frozen", "bleeding"), empty for the damage flash.
    engine::Ref<engine::Text> m_Label;
    // Whose property to read (empty: the local player of the room client).
    int m_ActorNumber = 0;

    // The setting for a "debuffStatus" value (none: the damage flash).
    [[nodiscard]] const Flash& Select(const engine::rooms::RoomValue* status) const;

protected:
    void Update() override;
};

// Canvases switched off while dead and back at the respawn (attach form G).
class DisablerOnDeathMonitor final : public HudMonitor {
public:
    std::vector<engine::Ref<engine::Canvas>> m_CanvasToDisable;
    std::vector<engine::Ref<engine::Canvas>> m_CanvasToEnable;

    DisablerOnDeathMonitor() : HudMonitor(AttachForm::G) {}

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnRespawn();
    std::map<engine::Canvas*, bool> m_CurrentStatusToDisable;
};

// The card of the killer (at death) or of the spectated character; hidden at the respawn (attach form G).
class EnemyInfoMonitor final : public HudMonitor {
public:
    struct Slot {
        engine::Ref<engine::Text> m_WeaponName;
        engine::Ref<engine::Text> m_WeaponRarityName;
        engine::Ref<engine::Image> m_WeaponImage;
        engine::Ref<engine::Image> m_BackgroundImage;
        engine::Ref<engine::Image> m_GlowImage;
    };
    engine::Ref<engine::Text> m_Nickname;
    Slot m_Primary, m_Secondary, m_Complement;
    std::vector<engine::Color> m_BackgroundRarityColor;
    std::vector<engine::Color> m_GlowRarityColor;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

    EnemyInfoMonitor() : HudMonitor(AttachForm::G) {}
    // Fills the card with the character's nickname and weapons; nothing for none or one without a hub.
    void Fill(engine::GameObject* character);

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnRespawn();
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnSwitchCameraTarget(engine::GameObject* target);
};

// "Respawning in N seconds" while the server counts down (attach form G1).
class RespawnCountdownMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Container;
    engine::Ref<engine::Text> m_CountdownText;
    std::vector<std::string> m_Strings = DefaultStrings();

    RespawnCountdownMonitor() : HudMonitor(AttachForm::G1) {}
    // Entry N: "Respawning in <color=#F21212>N</color> seconds", for 0 to 11.
    static std::vector<std::string> DefaultStrings();
    void OnRespawnCountdown(std::int32_t seconds);

protected:
    void Subscribe(engine::GameObject& character) override;
};

// Hands the room server's respawn countdown to the attached character as "OnRespawnCountdown" (attach form K).
class NetworkRespawnCountdownMonitor final : public HudMonitor {
public:
    NetworkRespawnCountdownMonitor() : HudMonitor(AttachForm::K) {}

protected:
    // Creation: the kit's step, then the room event.
    void Awake() override;
    // Destruction: the kit's step, then the room event goes.
    void OnDestroy() override;

private:
    void OnRespawnPlayerCountdown(const engine::rooms::RoomArray& payload);
};

// The waiting map's count of players who joined; hidden once the room is full, shown again when one leaves
// before the waiting map's countdown has started (MatchTimeIndicator::MatchmakingCountdownStarted).
class MatchMakingPlayerCounterMonitor final : public HudMonitor {
public:
    engine::Ref<engine::Text> m_MaxPlayersText;
    engine::Ref<engine::Text> m_TotalPlayers;
    bool m_IsMatchMaking = false;
    std::int32_t m_MaxPlayers = 0;
    std::int32_t m_CurrentCounter = 0;

    MatchMakingPlayerCounterMonitor() : HudMonitor(AttachForm::K) {}
    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void TakeMaximum();
    void OnPlayerAddedToPool(CharacterManager* hub);
    void OnPlayerRemovedFromPool(CharacterManager* hub);
};

// The nickname of the enemy under the crosshair (m_Nickname, empty with none); each new target is logged. Its
// marker pool is driven by nothing of the HUD.
class PlayerNicknameMarkerMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Template;
    engine::Ref<engine::kit::CrosshairsMonitor> m_CrosshairsMonitor;
    engine::Ref<engine::Text> m_Nickname;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;

    PlayerNicknameMarkerMonitor() : HudMonitor(AttachForm::K) {}
    // The first inactive marker object, else a new one from the template under its parent.
    engine::GameObject* TakeMarker();

protected:
    void Update() override;

private:
    engine::Ref<engine::GameObject> m_LoggedTarget;
};

}  // namespace zk
