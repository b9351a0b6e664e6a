#pragma once
// The spawner of an airborne start: a returning player's character is created on the carrier and deployed
// from it, and the master client lets every character deploy as soon as all players are operative, with no
// countdown. Received records are created by the base spawner's own form.
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

class NetworkAirSpawner : public NetworkSpawner {
public:
    // Designer-set: the carrier.
    engine::Ref<engine::Transform> m_Airplane;

    engine::Routine AsyncInstantiatePlayer(engine::rooms::RoomArray record) override;
    engine::Routine StartMatch() override;
};

}  // namespace zk
