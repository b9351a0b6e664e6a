#pragma once
// The battle pass's road to the backend: the season's tracks with their lock and claim flags, claims,
// purchases, and the process-wide cache of the season's prize tables. Use cases hold the abstract repository;
// APIBattlePassRepository talks to "/battle-pass/" and "/profile/full"; MemoryBattlePassRepository serves a
// fixed demonstration set.
//
//   std::vector<BattlePassPtr> tracks = co_await finder->Execute(1);   // FREE, GOLD, CRYPTO of season 1
//
// Failures reach the caller through the task untouched (HttpException, RequestFailed, JsonReadError), and
// MalformedAnswer for an answer that reads but lacks what the result needs (a track, a prize list, the claimed
// steps of a bought track, the season's points, a step listed twice). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "shop/BattlePass.hpp"
#include "shop/BattlePassHttpResponse.hpp"
#include "shop/RewardCollections.hpp"

namespace zk::Zentrik {

// A scene component, not a Core.
class BattlePassRepository : public engine::Behaviour {
public:
    // One track of a season, built from its own info and purchase answers (no cache).
    virtual engine::Task<BattlePassPtr> OfSeassonAndType(std::int32_t seasson, BattlePassType type) = 0;
    // The season's three tracks: FREE, GOLD, CRYPTO.
    virtual engine::Task<std::vector<BattlePassPtr>> OfSeasson(std::int32_t seasson) = 0;
    virtual engine::Task<void> Purchase(std::int32_t seassonId, BattlePassType type) = 0;
    virtual engine::Task<std::shared_ptr<BattlePassClaimedReward>> Claim(BattlePassType type, std::int32_t seasson,
                                                                         std::int32_t step) = 0;
    virtual engine::Task<std::shared_ptr<ShowCase>> ClaimAll(std::int32_t seasson) = 0;
    // Fetches the season's prize tables into the cache unless they are there already.
    virtual engine::Task<void> LoadCache(std::int32_t seasson) = 0;
    // Buys the next level (what it costs is the backend's decision).
    virtual engine::Task<void> PurchasePoint() = 0;
};

class APIBattlePassRepository : public BattlePassRepository {
public:
    static constexpr std::int32_t kSteps = 150;

    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> _request;

    // GET "/battle-pass/info/" + season + "/" + type, "/battle-pass/purchased/" + season + "/" + type, then
    // "/profile/full"; the prize of a step is the first listed for it.
    engine::Task<BattlePassPtr> OfSeassonAndType(std::int32_t seasson, BattlePassType type) override;
    // The cached info (else GET "/battle-pass/info/" + season, then cached), GET "/battle-pass/purchased/" +
    // season, then "/profile/full", one after the other.
    engine::Task<std::vector<BattlePassPtr>> OfSeasson(std::int32_t seasson) override;
    // POST "/battle-pass/purchase" with "seassonId" and "type".
    engine::Task<void> Purchase(std::int32_t seassonId, BattlePassType type) override;
    // POST "/battle-pass/claim" with "seassonId", "type" and "step": a hero when the answer's hero has an id,
    // else the item (labelled by the item-name catalogue).
    engine::Task<std::shared_ptr<BattlePassClaimedReward>> Claim(BattlePassType type, std::int32_t seasson,
                                                                 std::int32_t step) override;
    // POST "/battle-pass/claim-all" with "seassonId": the items and heroes as a showcase, in the answer's order.
    engine::Task<std::shared_ptr<ShowCase>> ClaimAll(std::int32_t seasson) override;
    engine::Task<void> LoadCache(std::int32_t seasson) override;
    // POST "/battle-pass/purchase-point" with an empty form.
    engine::Task<void> PurchasePoint() override;

    // The cached prize tables of a season, or none.
    static std::shared_ptr<BattlePassInfoHttpResponse> CachedInfo(std::int32_t seasson);

    // One track's 150 steps: locked unless bought and within the season's own points, claimed when bought and listed.
    // With `uniqueSteps` a step listed twice fails (MalformedAnswer); without, the first listing wins.
    static std::vector<BattlePassRewardPtr> BuildTrack(const BattlePassHttpResponse& info,
                                                       const BattlePassPurchasedResponse& purchase,
                                                       std::int32_t seasson, BattlePassType type,
                                                       std::int32_t seassonPoints, bool uniqueSteps);
    // The points of the season's entry in the profile; MalformedAnswer without one.
    static std::int32_t SeassonPoints(const ProfileHttpResponse& profile, std::int32_t seasson);

private:
    static engine::Task<std::shared_ptr<BattlePassInfoHttpResponse>> Info(engine::Ref<APIRequest> request,
                                                                          std::int32_t seasson);
};

// The demonstration set: seasons 0 and 1, each track with points 6 and no rewards; season 0 sells only FREE.
class MemoryBattlePassRepository : public BattlePassRepository {
public:
    MemoryBattlePassRepository();

    std::vector<BattlePassPtr> m_MemoryBattlePass;

    // The first stored track of that season and type, or none.
    engine::Task<BattlePassPtr> OfSeassonAndType(std::int32_t seasson, BattlePassType type) override;
    // Always empty.
    engine::Task<std::vector<BattlePassPtr>> OfSeasson(std::int32_t seasson) override;
    engine::Task<void> Purchase(std::int32_t seassonId, BattlePassType type) override;
    // The stored track's reward of that step as an item (index 1, not crypto, empty attributes); fails with
    // std::out_of_range when there is none (the demonstration tracks have no rewards).
    engine::Task<std::shared_ptr<BattlePassClaimedReward>> Claim(BattlePassType type, std::int32_t seasson,
                                                                 std::int32_t step) override;
    // Completes with no showcase.
    engine::Task<std::shared_ptr<ShowCase>> ClaimAll(std::int32_t seasson) override;
    // Fails at once: there is nothing to cache (std::logic_error).
    engine::Task<void> LoadCache(std::int32_t seasson) override;
    engine::Task<void> PurchasePoint() override;
};

// Base of the use cases below: the designer-set repository. Each Execute forwards to one operation and hands
// back its task; a missing repository fails the task with UnsetReference.
class BattlePassUseCase : public Service {
public:
    engine::Ref<BattlePassRepository> m_BattlePassRepository;
};

class BattlePassFinder : public BattlePassUseCase {
public:
    engine::Task<std::vector<BattlePassPtr>> Execute(std::int32_t seasson);
};

class BattlePassClaimer : public BattlePassUseCase {
public:
    // Claims the reward's own track, season and step.
    engine::Task<std::shared_ptr<BattlePassClaimedReward>> Execute(const BattlePassRewardPtr& reward);
};

class BattlePassFullClaimer : public BattlePassUseCase {
public:
    engine::Task<std::shared_ptr<ShowCase>> Execute(std::int32_t seasson);
};

class BattlePassPurchaser : public BattlePassUseCase {
public:
    engine::Task<void> Execute(std::int32_t seasson, BattlePassType type);
};

class BattlePassPointPurchaser : public BattlePassUseCase {
public:
    engine::Task<void> Execute();
};

// The Loading scene's static-data step: the prize tables of season 1 into the cache.
class StaticDataNetworkLoader : public Service {
public:
    engine::Ref<BattlePassRepository> m_APIBattlePassRepository;

    engine::Task<void> Execute();
};

}  // namespace zk::Zentrik
