#pragma once
// A character's layer as seen from the local player's team (the kit's character layer 8 for friends, its enemy
// layer 29 for enemies) with the enemy outline, and its team colouring by the owner's "PlayerTeam". Each client
// computes its own view; the match scene's NetworkLayerManager decides the layers. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "framework/Core.hpp"

namespace engine {
class GameObject;
class OutlineEffect;
}  // namespace engine

namespace engine::rooms {
struct Player;
}  // namespace engine::rooms

namespace zk {

class CharacterManager;

class NetworkCharacterLayerManager : public Core {
public:
    // Designer-set.
    engine::Ref<CharacterManager> m_CharacterManager;  // found on the object when left empty
    std::vector<engine::Ref<engine::GameObject>> m_ObjectsToChangeLayer;
    engine::Ref<engine::OutlineEffect> m_EnemyOutline;
    // State: an enemy of the local player; the first layer applied (-1 until then).
    bool m_IsEnemy = false;
    int m_CurrentLayer = -1;

    // The character and its listed parts take the layer; the first one is remembered. Raising: the global
    // "OnCharacterSetLayer"(character object, layer).
    void SetLayers(int layer, bool raiseEvent);
    void SetLayers(int layer) { SetLayers(layer, true); }
    void ActiveEnemyMarker();
    void ActiveMateMarker();
    void DeactiveEnemyMarker();

protected:
    // Creation, once: finds the hub.
    void Awake() override;
    // Each time it is enabled: listens to the character's respawn and death and to the room's RespawnPlayer; once
    // it has a layer, the outline follows m_IsEnemy again (the character shown again after its death).
    void OnEnable() override;
    // When disabled: stops listening.
    void OnDisable() override;

private:
    void OnRespawn();
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    void SetOutline(bool on);
    engine::EventToken m_RespawnToken = 0;
    engine::EventToken m_DeathToken = 0;
};

// Team colouring: the kit state of the team on the character ("TeamGreen"/"TeamRed", "Deathmatch" in that mode)
// and the team's layer ("GreenTeam"/"RedTeam") on the listed objects.
class TeamLayerManager : public Core, public engine::rooms::INetworkInstantiated {
public:
    static constexpr std::int32_t kDeathmatchMode = 7;

    // Designer-set.
    engine::Ref<engine::GameObject> m_CharacterLayerManager;  // where the states go; the own object when empty
    bool m_IsBot = false;
    std::vector<engine::Ref<engine::GameObject>> m_ListToChange;
    std::int32_t m_CurrentTeam = 0;  // 0 green, any other red; a bot's is its record's (else designer-set)
    // The project's layers "GreenTeam", "RedTeam" and "Invisible"; -1: looked up by name.
    int m_GreenTeamLayer = -1;
    int m_RedTeamLayer = -1;
    int m_InvisibleLayer = -1;

    [[nodiscard]] engine::GameObject* GetCharacter();
    // The team of the owner's "PlayerTeam" (players) or of the bot's record, applied.
    void Configure();
    // The networked object was made here: Configure().
    void OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) override;
    // Applies team t as the room's mode ("gm") wants it, then raises "OnTeamFinishChanged"(team) on the object.
    void ApplyTeam(std::int32_t team);
    // The listed objects go to the "Invisible" layer.
    void Invisibilize();

protected:
    // Each time it is enabled: a player follows its owner's property changes, a bot its "OnBotTeamChanged".
    void OnEnable() override;
    // When disabled: stops listening.
    void OnDisable() override;

private:
    void OnPlayerPropertiesUpdate(const engine::rooms::Player& player, const engine::rooms::RoomMap& changes);
    void OnBotTeamChanged(std::int32_t team);
    engine::EventToken m_BotTeamToken = 0;
    engine::EventToken m_PropertiesToken = 0;
};

}  // namespace zk
