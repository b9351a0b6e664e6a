#pragma once
// The damage feedback of the HUD: the red flash and the direction arcs when the local character is hit, the
// damage numbers and hit markers when it hits someone, and the marker where its line of fire is blocked.
//
// Arcs, numbers and markers are pooled indicators made from the monitor's template object under the template's
// parent; an indicator's object is active while it is in use, so the presenter lists exactly the ones shown.
// Their timed fades are their own (m_ShowTime seconds, then they are free again). Main thread only.
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Routine.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/hud/monitors/HudMonitor.hpp"

namespace zk {

class CharacterManager;

// What every pooled indicator shares: free or in use, and a timed end.
class HudIndicator : public Core {
public:
    float m_ShowTime = 1.0f;

    [[nodiscard]] bool Available() const { return m_Available; }

protected:
    // Marks it in use, shows its object and starts its time.
    void Begin();
    // Each frame while in use: the share of its time gone (0 to 1), and the end when it is over.
    void Update() override;
    virtual void OnProgress(float /*share*/) {}
    // Free again; its object hidden.
    virtual void End();

private:
    bool m_Available = true;
    float m_Elapsed = 0;
};

// The red flash of a hit on the local character (attach form S).
class DamageBloodMonitor final : public HudMonitor {
public:
    engine::Ref<engine::Image> m_FlashImage;
    float m_TimeBetweenHits = 0.5f;
    float m_MaxAlpha = 0.5f;
    float m_FadeOutTime = 1.0f;

    DamageBloodMonitor() : HudMonitor(AttachForm::S) {}
    [[nodiscard]] float AccumulatedAlpha() const { return m_AccumulatedAlpha; }

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnCharacterDamage(float damage, engine::GameObject* attacker, engine::GameObject* victim);
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    engine::Routine Flash();
    void SetAlpha(engine::Color color, float alpha);

    engine::RoutineId m_Flash = 0;
    float m_AccumulatedAlpha = 0;
    engine::Color m_RestColor{};
};

// One arc: where the attacker stands from the victim, as an angle about the victim's up axis.
class DamageArcIndicator final : public HudIndicator {
public:
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Text> m_Label;  // the side the hit came from, for the text presenter
    engine::Color m_InitialArcColor{1, 0, 0, 1};
    engine::Ref<engine::GameObject> m_Attacker;
    engine::Ref<engine::GameObject> m_Victim;
    engine::Vector3 m_Pointing{};

    void Initialize(engine::GameObject* attacker, engine::GameObject* victim);
    // "front", "behind", "left" or "right" for an angle of m_Pointing.z.
    static const char* Side(float degrees);

protected:
    void Update() override;
    void OnProgress(float share) override;
    void End() override;
};

// The direction arcs of hits on the local character (attach form S).
class DamageDirectionMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Template;
    std::vector<engine::Ref<DamageArcIndicator>> m_Pool;

    DamageDirectionMonitor() : HudMonitor(AttachForm::S) {}

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnCharacterDamage(float damage, engine::GameObject* attacker, engine::GameObject* victim);
};

// One damage number, anchored where the victim stood when it was shown.
class DamageNumberIndicator final : public HudIndicator {
public:
    static constexpr engine::Color kShieldBlue{38.0f / 255, 159.0f / 255, 250.0f / 255, 1};

    float m_VerticalOffset = 1;
    float m_HorizontalOffset = 1;
    engine::Ref<engine::Text> m_DamageText;
    engine::Ref<engine::GameObject> m_Target;
    engine::Ref<engine::GameObject> m_Attacker;
    engine::Ref<engine::RectTransform> m_CanvasRectTransform;
    engine::Vector3 m_TargetPosition{};
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Color m_CriticalColor{1, 218.0f / 255, 0, 1};
    float minSize = 0.5f;
    float maxSize = 1.5f;
    float minDistance = 1;
    float maxDistance = 15;
    engine::Vector2 m_CalculatedPosition{};
    engine::Ref<engine::Camera> m_Camera;

    void Initialize(engine::GameObject* victim, engine::GameObject* attacker, engine::RectTransform* canvas,
                    float damage, float multiplier, const std::string& text);
    // The number's colour: white, the shield blue while the victim has shield, toward the critical colour for a
    // multiplier of 0.55 or more.
    [[nodiscard]] engine::Color ColorFor(float multiplier) const;

protected:
    void Update() override;
    void LateUpdate() override;
    void End() override;
};

// The damage numbers of the local player's hits (attach form G).
class DamageNumberMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Template;
    engine::Ref<engine::RectTransform> m_CanvasRectTransform;
    float minimumTimeBetweenCalls = 2.0f;
    bool m_Accumulative = true;
    std::vector<engine::Ref<DamageNumberIndicator>> m_DamageNumberIndicatorsPool;

    DamageNumberMonitor() : HudMonitor(AttachForm::G) {}

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnEnemyDamaged(float damage, float multiplier, engine::GameObject* attacker, engine::GameObject* victim,
                        const std::string& text);

    double lastCallTime = -1e9;
    engine::Ref<DamageNumberIndicator> m_LastDamageIndicatorUsed;
    engine::Ref<engine::GameObject> m_CurrentTarget;
};

class HitMarkerIndicator final : public HudIndicator {
public:
    engine::Ref<engine::Image> m_Image;
    void Initialize();

protected:
    void End() override;
};

// The hit markers of the local player's hits (attach form G).
class HitMarkerMonitor final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> m_Template;
    engine::AudioClip m_HitMarkerClip;
    std::vector<engine::Ref<HitMarkerIndicator>> m_HitMarkerIndicatorPool;

    HitMarkerMonitor() : HudMonitor(AttachForm::G) {}

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnEnemyDamaged(float damage, float multiplier, engine::GameObject* attacker, engine::GameObject* victim,
                        const std::string& text);
};

// The marker where the local character's line of fire is blocked (attach form P).
class InvalidTargetController final : public HudMonitor {
public:
    engine::Ref<engine::GameObject> falseCollisionMarker;
    engine::Ref<engine::RectTransform> canvasRect;

    InvalidTargetController() : HudMonitor(AttachForm::P) {}
    [[nodiscard]] bool MarkerShown() const { return m_FalseCollisionMarkerInstantiated; }

protected:
    void Subscribe(engine::GameObject& character) override;

private:
    void OnInvalidHitscanCollision(engine::GameObject* blocker, engine::Vector3 point);
    void OnValidHitscanCollision();
    engine::Camera* CurrentCamera();

    bool m_FalseCollisionMarkerInstantiated = false;
    engine::Ref<engine::Camera> m_CurrentCamera;
};

}  // namespace zk
