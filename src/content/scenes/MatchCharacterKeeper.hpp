#pragma once
// Keeps the match's characters through the match's scene changes: the waiting map gives way to the passing
// scene (a single load) and that to the map, while the characters the spawner registered stay. Each character
// is moved to the persistent scene as it joins the spawner's registry ("OnPlayerAddedToPool"); leaving the
// room destroys it with the room's other networked objects. When its scene goes, the kept characters' locomotion
// stops, so that they do not fall while no floor is loaded; the next map's spawner places them at its points.
// Placed on the waiting maps and the maps.
#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace zk {

class CharacterManager;

class MatchCharacterKeeper : public engine::Behaviour {
public:
    void Keep(CharacterManager* character);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventToken m_Token = 0;
};

}  // namespace zk
