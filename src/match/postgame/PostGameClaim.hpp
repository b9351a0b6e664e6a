#pragma once
// The post-game scene's knowledge of the match just played and its reward claim:
//   PostGameService      keeps the room's name as the match id (RoomId) and leaves the room
//   ClaimMatchService    claims the match ("/match/claimv2"), shows the final position and the won items, and
//                        leaves those items under "pooled_prizes" for the lobby's prize-collection effect
//   PostGamePositionController, PostGameRewardListController, PostGameRewardController: what it shows
//
// The scene builder orders PostGameService's creation before ClaimMatchService's (the claim reads RoomId).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SpritesContainer.hpp"

namespace zk {

class MatchClaimResult;

class PostGameService : public Service {
public:
    // The match id: the name of the room the last post-game scene started in. A scene started outside a room
    // keeps the earlier value (the one-player scene reads it), but has no match of its own to claim.
    static inline std::string RoomId;
    // Whether the current post-game scene started in the room of the match just played.
    static inline bool FromRoom = false;

protected:
    // Creation: takes the room's name and leaves the room.
    void Awake() override;
};

class PostGamePositionController : public Controller {
public:
    // Designer-set: entry i is the medal of place i.
    std::vector<engine::Ref<engine::GameObject>> m_PlaceMedals;
    engine::Ref<engine::GameObject> m_Victory;
    engine::Ref<engine::GameObject> m_Defeat;
    engine::Ref<engine::GameObject> m_Tie;

    using Controller::Initialize;
    // A MatchClaimResult: the tie (position -1), or the medal of places 0-2 and victory or defeat.
    void Initialize(const ParamsPtr& params) override;
};

class PostGameRewardController : public Controller {
public:
    engine::Ref<engine::Image> m_PrizeImage;
    engine::Ref<engine::Text> m_PrizeAmount;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    // Optional: the item's display name.
    engine::Ref<engine::Text> m_PrizeName;

    using Controller::Initialize;
    // An InventoryItem: its picture, its amount, and the widget shown.
    void Initialize(const ParamsPtr& params) override;
    // A plain decimal with at most seven significant digits and no trailing zeros: 100, 2.5.
    [[nodiscard]] static std::string FormatAmount(float amount);
};

class PostGameRewardListController : public Controller {
public:
    // Designer-set: the hidden template of one reward, carrying a PostGameRewardController.
    engine::Ref<engine::GameObject> m_Reward;

    using Controller::Initialize;
    // A RewardCollection: one copy of the template per item, in order, beside the template.
    void Initialize(const ParamsPtr& params) override;
};

class ClaimMatchService : public Service {
public:
    // Attempts at a claim that fails for a passing reason (no connection, a server error), and the wait
    // between them.
    static constexpr int kClaimAttempts = 3;
    static constexpr double kRetryDelaySeconds = 1.5;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PostGameRewardListController> m_PostGamePrizeListController;
    engine::Ref<PostGamePositionController> m_PostGamePositionController;

    // The claim's result once it has been shown; none before, and none when it failed or was not made.
    [[nodiscard]] const std::shared_ptr<MatchClaimResult>& Claimed() const { return m_Claimed; }
    [[nodiscard]] bool Finished() const { return m_Finished; }

    // Whether a failure of the claim may go away on its own (worth another attempt).
    [[nodiscard]] static bool IsTransient(const std::exception_ptr& failure);

protected:
    // Creation: starts the claim of PostGameService::RoomId, when the scene came from the match's room.
    void Awake() override;

private:
    static engine::FireAndForget Claim(engine::Ref<ClaimMatchService> self, std::string matchId);

    std::shared_ptr<MatchClaimResult> m_Claimed;
    bool m_Finished = false;
};

}  // namespace zk
