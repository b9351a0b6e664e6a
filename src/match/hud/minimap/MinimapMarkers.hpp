#pragma once
// The match's minimap from the program's side: the map bound to the local character, each character's icon
// coloured and sized by side (friend or enemy as the layer managers announce with "OnCharacterSetLayer", the
// enemy layer being 29), enemies hidden except for a one-second ping after each shot, a world marker per
// character shown for enemies only in the 2 s after a shot, and a shader map that follows the player.
//
//   MinimapAttacherMonitor  HUD monitor: the map's target becomes the attached character, its entities and
//                           canvas are enabled
//   CharacterMinimap        on every match character: its icon's colour and sizes
//   MinimapMarkerController on a character: its world marker's material and visibility
//   MiniMap                 the shader map: the player image's rotation and the material's "_PlayerPos"
//   MinimapMarkerList       the HUD's text of what the map shows: one line per marker, side and position
//
// AttachMinimapMarkers(root) puts the icon and the world marker on a character template. Main thread only.
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Minimap.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace engine::kit {
class Use;
}

namespace zk {

class CharacterManager;

inline constexpr engine::Color kMinimapFriendColor{0.2f, 0.6f, 1.0f, 1.0f};
inline constexpr engine::Color kMinimapEnemyColor{0.95f, 0.07f, 0.07f, 1.0f};

class MinimapAttacherMonitor : public engine::kit::CharacterMonitor {
public:
    std::vector<engine::Ref<engine::MinimapEntity>> m_MapEntities;  // designer-set
    engine::Ref<engine::MinimapView> m_MiniMap;                     // designer-set

    void Attach(engine::Ref<engine::GameObject> character) override;
};

class CharacterMinimap : public Core {
public:
    engine::Color m_EnemyColor = kMinimapEnemyColor;
    engine::Color m_FriendColor = kMinimapFriendColor;
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::MinimapEntity> m_MiniMapEntity;
    float m_PingSeconds = 1;

    [[nodiscard]] bool IsEnemy() const { return m_Enemy; }
    [[nodiscard]] float InitialSize() const { return m_InitialSize; }
    [[nodiscard]] float InitialOffscreenSize() const { return m_InitialOffscreenSize; }

    void OnCharacterSetLayer(engine::GameObject* character, int layer);
    void OnUseAbilityStart(bool start, engine::kit::Use* ability);
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnRespawn();

protected:
    // Creation: remembers the icon's sizes and listens until destruction.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine Shrink();

    float m_InitialSize = 0;
    float m_InitialOffscreenSize = 0;
    bool m_Enemy = false;
    engine::EventToken m_LayerToken = 0;
    engine::EventToken m_UseToken = 0;
    engine::EventToken m_DeathToken = 0;
    engine::EventToken m_RespawnToken = 0;
};

class MinimapMarkerController : public Core {
public:
    engine::MaterialPtr m_FriendMaterial;
    engine::MaterialPtr m_EnemyMaterial;
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::Renderer> m_Renderer;
    engine::Ref<engine::GameObject> m_Character;
    float m_ShownSeconds = 2;

    [[nodiscard]] bool IsEnemy() const { return m_IsEnemy; }
    void DisableRenderer();
    void OnUseAbilityStart(bool start, engine::kit::Use* ability);

protected:
    // Creation: listens to the character's shots until destruction and applies its side.
    void Awake() override;
    void OnDestroy() override;
    // Every frame while alive: a changed layer applies the side again.
    void Update() override;

private:
    void ApplySide();

    int m_CurrentLayer = 0;
    bool m_IsEnemy = false;
    engine::EventToken m_UseToken = 0;
};

class MiniMap : public Core {
public:
    engine::Ref<engine::Image> playerImage;
    float size = 1;
    engine::MaterialPtr material;
    engine::Ref<engine::Transform> player;

protected:
    // Every frame: follows the player's yaw and position.
    void Update() override;
};

class MinimapMarkerList : public Core {
public:
    engine::Ref<engine::Text> m_Text;  // designer-set
    engine::Color m_FriendColor = kMinimapFriendColor;
    engine::Color m_EnemyColor = kMinimapEnemyColor;

    // "friend Bob (3.0, -2.0); enemy (12.0, 4.0) edge"; "no markers" when the map shows none.
    [[nodiscard]] std::string Describe() const;

protected:
    // Every frame: the text of what the current map shows.
    void LateUpdate() override;
};

// The character's icon entity and world marker, on a character template's root.
void AttachMinimapMarkers(engine::GameObject& root);

}  // namespace zk
