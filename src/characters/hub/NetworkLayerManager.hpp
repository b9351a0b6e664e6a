#pragma once
// The match scene's sorting of characters into friends and enemies of the local player, one per client:
// - the layer of each announced character ("OnPlayerEntered"): the local character and its team mates the kit's
//   character layer 8, every other team the enemy layer 29 with the outline. Characters announced before the
//   local one are remembered and layered when it arrives, so the result does not depend on the order.
// - mutual enemies: each character that is given a layer ("OnCharacterSetLayer") is paired with every character
//   layered before it of another team: each adds the other's layer to its kit enemy-layer mask and, when it has
//   a bot brain, hears the other. Adding is idempotent and no count gates it, so repeated or missing
//   announcements neither stop nor double it. A bot's agent that starts after its character was layered
//   ("OnDeathmatchAgentStarted") hears every layered enemy then; one not layered yet is paired when it is.
// Only the characters of its own room client count (the client of the first local character announced, or the
// one set), so that several clients in one process keep separate views. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
namespace rooms {
class RoomClient;
}  // namespace rooms
}  // namespace engine

namespace zk {

class CharacterManager;

class NetworkLayerManager : public engine::Behaviour {
public:
    static constexpr int kCharacterLayer = 8;
    static constexpr int kEnemyLayer = 29;

    // Designer-set: the room client whose characters count; empty: the first local character's.
    engine::rooms::RoomClient* m_Client = nullptr;

    // State: user ids announced before the local character, then the local one's.
    std::vector<std::string> m_Entered;

    // Makes a and b enemies of each other (masks and bots' hearing), unless they are the same or of one team.
    static void PairEnemies(CharacterManager& a, CharacterManager& b);

    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
    void OnCharacterSetLayer(engine::GameObject* object, int layer);

protected:
    // Enabled: listens to the announcements, the layer changes, the bots' start and the leaving notices.
    void OnEnable() override;
    void OnDisable() override;

private:
    // Whether the object is one of this manager's client's copies (binding the client when it is the first).
    bool Counts(const engine::GameObject& object) const;
    CharacterManager* LocalCharacter() const;
    void Layer(CharacterManager& hub, const CharacterManager& local);
    void OnAgentStarted(engine::GameObject* agent);
    void OnLeftRoom();

    bool m_ClientBound = false;  // m_Client came from the first local character
    std::string m_LocalUserId;
    // What this client announced and what it layered, by user id.
    std::map<std::string, engine::Ref<CharacterManager>> m_Announced;
    std::map<std::string, engine::Ref<CharacterManager>> m_Layered;
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace zk
