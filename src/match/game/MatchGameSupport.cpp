/*
 * Answers identity questions from the room client and profile or mode questions from the
 * shared-data store, keeping no state of its own.
 */
#include "match/game/MatchGameSupport.hpp"

#include <algorithm>

#include "engine/rooms/RoomClient.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/RoomNetwork.hpp"
#include "profile/Profile.hpp"

namespace zk::matchgame {

std::string LocalUserId() {
    // An empty room id counts as unknown, so the stored id also serves while the room's player has
    // none.
    if (const engine::rooms::Player* local = RoomNetwork::Client().LocalPlayer(); local && !local->userId.empty())
        return local->userId;
    return SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId);
}

bool IsMasterClient() { return RoomNetwork::Client().IsMasterClient(); }

std::shared_ptr<Profile> StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

GameModeDataPtr StoredGameMode() {
    return SharedData<GameModeData>::Instance().GetStored(SharedDataKeys::GameModeData);
}

bool IsNewInPractice(const std::shared_ptr<Profile>& profile) {
    const GameModeDataPtr mode = StoredGameMode();
    // A missing profile or mode reads as not new.
    return profile && profile->IsNew() && mode && mode->m_ModeId == kPracticeRoomModeId;
}

float Share(std::size_t count, std::size_t total) {
    if (total == 0) return 0.0f;
    // 3 of 4 gives 75; 5 of 4 would give 125 and is held at 100.
    return std::min(100.0f, static_cast<float>(count) / static_cast<float>(total) * 100.0f);
}

}  // namespace zk::matchgame
