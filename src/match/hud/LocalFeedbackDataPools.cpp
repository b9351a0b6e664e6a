/*
 * Keeps one ready-made feedback record per player and raises the kill notices from them. Each pool
 * component fills its map as players are announced on the bus; the two Raise functions look a
 * record up by hashed user id and send it out as "OnLocalFeedback". A pool component must
 * therefore have been created before players are announced, or lookups find nothing.
 */
#include "match/hud/LocalFeedbackDataPools.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/Log.hpp"

namespace zk {

template <typename Data>
void LocalFeedbackItemDataPool<Data>::Awake() {
    m_Token = engine::EventBus::Register("OnPlayerAddedToPool", this, &LocalFeedbackItemDataPool::OnPlayerAddedToPool);
}

template <typename Data>
void LocalFeedbackItemDataPool<Data>::OnDestroy() {
    engine::EventBus::Unregister(m_Token);
    Pool.clear();
}

template <typename Data>
void LocalFeedbackItemDataPool<Data>::OnPlayerAddedToPool(CharacterManager* manager) {
    const CharacterPtr* record = manager ? &manager->Character() : nullptr;
    if (!record || !*record) {
        engine::Log::Error("[match] a player entered the pools without its character record; no feedback record made");
        return;
    }
    const Character& character = **record;
    // try_emplace leaves an existing entry alone; the record built for a repeated player is simply
    // dropped.
    Pool.try_emplace(character.HashedUserId(), std::make_shared<Data>(character.Nickname(), character.UserId()));
}

// The member templates are defined in this source file, so each record type that gets a pool needs
// its instantiation here.
template class LocalFeedbackItemDataPool<KilledByLocalFeedbackItemData>;
template class LocalFeedbackItemDataPool<EliminatedLocalFeedbackItemData>;

bool RaiseKilledByFeedback(std::int32_t attackerHashedUserId) {
    std::shared_ptr<KilledByLocalFeedbackItemData> data =
        KilledByLocalFeedbackItemDataPool::GetData(attackerHashedUserId);
    if (!data) return false;
    engine::EventBus::Execute<std::int32_t, LocalFeedbackItemDataPtr>("OnLocalFeedback", FeedbackItemId::KilledBy,
                                                                      std::move(data));
    return true;
}

bool RaiseEliminatedFeedback(std::int32_t victimHashedUserId, std::int32_t kills) {
    std::shared_ptr<EliminatedLocalFeedbackItemData> data =
        EliminatedLocalFeedbackItemDataPool::GetData(victimHashedUserId);
    // Taken before data is moved into the event, because the pointer cannot be relied on for the
    // return value afterwards.
    const bool known = static_cast<bool>(data);
    if (known)
        engine::EventBus::Execute<std::int32_t, LocalFeedbackItemDataPtr>("OnLocalFeedback", FeedbackItemId::Eliminated,
                                                                          std::move(data));
    engine::EventBus::Execute<std::int32_t, LocalFeedbackItemDataPtr>(
        "OnLocalFeedback", FeedbackItemId::KillStreak, std::make_shared<KillerCounterFeedbackItemData>(kills));
    return known;
}

}  // namespace zk
