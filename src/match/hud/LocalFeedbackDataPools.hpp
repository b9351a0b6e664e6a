#pragma once
// The per-match pools of the feedback records that name another player: one killed-by and one eliminated record
// per player, made when the player enters the match registries ("OnPlayerAddedToPool") from its nickname and
// user id, and reused by every later notice. A player already in a pool keeps its first record. The maps are
// process-wide and emptied when a pool component is destroyed. Main thread only.
//
// The notices that use them never fail on a player the pools do not know (the storm, a base, a player who left
// before entering): GetData gives nothing and the notice is skipped.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/EventBus.hpp"
#include "framework/Core.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"

namespace zk {

class CharacterManager;

template <typename Data>
class LocalFeedbackItemDataPool : public Core {
public:
    // Hashed user id -> the record.
    static inline std::map<std::int32_t, std::shared_ptr<Data>> Pool;

    // The player's record; empty for one that never entered the pool.
    [[nodiscard]] static std::shared_ptr<Data> GetData(std::int32_t hashedUserId) {
        auto found = Pool.find(hashedUserId);
        return found == Pool.end() ? nullptr : found->second;
    }

    void OnPlayerAddedToPool(CharacterManager* manager);

protected:
    // Creation, once: listens to "OnPlayerAddedToPool".
    void Awake() override;
    // Destruction: stops listening and empties the map.
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

class KilledByLocalFeedbackItemDataPool final : public LocalFeedbackItemDataPool<KilledByLocalFeedbackItemData> {};
class EliminatedLocalFeedbackItemDataPool final : public LocalFeedbackItemDataPool<EliminatedLocalFeedbackItemData> {};

// The local player was killed by the player of this hashed id: "OnLocalFeedback"(0, its killed-by record).
// False, and nothing raised, when the pool does not know the attacker.
bool RaiseKilledByFeedback(std::int32_t attackerHashedUserId);
// The local player eliminated the player of this hashed id: "OnLocalFeedback"(1, its eliminated record), then
// (5, the kill streak). Without a record the elimination notice is skipped; the streak is raised all the same.
bool RaiseEliminatedFeedback(std::int32_t victimHashedUserId, std::int32_t kills);

}  // namespace zk
