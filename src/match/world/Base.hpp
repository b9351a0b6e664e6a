#pragma once
// A team base of the base-defense maps: the object that takes its team's damage. When created it registers
// itself in the spawner's MonsterPool under m_Team (replacing an earlier entry); each BaseDamaged (115) for
// its team lowers m_Health by the damage the room server applied, truncated to an integer.
#include <cstdint>

#include "engine/Component.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace zk {

class Base : public engine::Behaviour {
public:
    // Designer-set.
    std::int32_t m_Team = 0;
    // Current health; the room server's bases start at the same value.
    std::int32_t m_Health = 10000;

protected:
    // Creation: registers in MonsterPool and for BaseDamaged.
    void Awake() override;
    // Destruction: stops listening; its MonsterPool entry goes when it is still this base's.
    void OnDestroy() override;

private:
    void OnBaseDamaged(const engine::rooms::RoomArray& payload);
};

}  // namespace zk
