#pragma once
// The ranked leagues on the backend: the current leagues and the claim of a league's reward
// (RankedRepository), and the participants, the player's own participation and the entry
// (RankedParticipatorRepository). Each has a REST form over the scene's APIRequest and an in-memory
// demonstration form with fixed data; the use cases hold whichever the scene wires.
//
//   co_await participant->Execute(ranked);   // fails with HttpException also when the envelope says no
//
// Failures travel through the tasks untouched (HttpException, RequestFailed, JsonReadError, and MalformedAnswer
// for an answer without its data, list, participator or reward). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "heroes/InventoryItem.hpp"
#include "profile/Ranked.hpp"
#include "profile/RankedHttpResponse.hpp"

namespace zk {

// A scene component, not a Core.
class RankedRepository : public engine::Behaviour {
public:
    // The leagues running now.
    virtual engine::Task<std::vector<RankedPtr>> Current() = 0;
    // Claims the player's reward of the league: the won item.
    virtual engine::Task<Zentrik::InventoryItemPtr> Claim(RankedPtr ranked) = 0;
};

class RankedParticipatorRepository : public engine::Behaviour {
public:
    // One page of the league's participants.
    virtual engine::Task<std::shared_ptr<RankedParticipatorCollection>> OfRanked(RankedPtr ranked, std::int32_t page) = 0;
    // The player's own participation (an empty league id when in none).
    virtual engine::Task<RankedParticipatorPtr> Me() = 0;
    // Enters the league.
    virtual engine::Task<void> Participate(RankedPtr ranked) = 0;
};

class APIRankedRepository : public RankedRepository {
public:
    engine::Ref<APIRequest> _request;

    // GET "/rankeds/current".
    engine::Task<std::vector<RankedPtr>> Current() override;
    // POST "/rankeds/claim" with "rankedId": the reward as an item labelled by the item-name catalogue.
    engine::Task<Zentrik::InventoryItemPtr> Claim(RankedPtr ranked) override;

    static std::vector<RankedPtr> FromResponse(const RankedHttpResponse& response);
};

class APIRankedParticipatorRepository : public RankedParticipatorRepository {
public:
    engine::Ref<APIRequest> _request;

    // GET "/rankeds/participators/" + league id (one segment) + "/" + page.
    engine::Task<std::shared_ptr<RankedParticipatorCollection>> OfRanked(RankedPtr ranked, std::int32_t page) override;
    // GET "/rankeds".
    engine::Task<RankedParticipatorPtr> Me() override;
    // POST "/rankeds/participate" with "rankedId"; an envelope statusCode other than 200 fails it with
    // HttpException(message, "", statusCode) although the exchange succeeded.
    engine::Task<void> Participate(RankedPtr ranked) override;

    static RankedParticipatorPtr FromResponse(const RankedParticipatorResponse& response);
};

// Eight leagues (four NORMAL, four CRYPTO), answered at once.
class MemoryRankedRepository : public RankedRepository {
public:
    engine::Task<std::vector<RankedPtr>> Current() override;
    // An item 0 of amount 0, whatever the league.
    engine::Task<Zentrik::InventoryItemPtr> Claim(RankedPtr ranked) override;
};

class MemoryRankedParticipatorRepository : public RankedParticipatorRepository {
public:
    // The fixed rows in that league (the page is ignored).
    engine::Task<std::shared_ptr<RankedParticipatorCollection>> OfRanked(RankedPtr ranked, std::int32_t page) override;
    engine::Task<RankedParticipatorPtr> Me() override;
    // Fails at once: entering is not available without a backend (std::logic_error).
    engine::Task<void> Participate(RankedPtr ranked) override;
};

// The use cases: each forwards one call to its designer-set repository and hands back that task.
class CurrentRankedsFinder : public Service {
public:
    engine::Ref<RankedRepository> m_Repository;
    engine::Task<std::vector<RankedPtr>> Execute();
};

class RankedClaimer : public Service {
public:
    engine::Ref<RankedRepository> m_Repository;
    engine::Task<Zentrik::InventoryItemPtr> Execute(RankedPtr ranked);
};

class MeParticipatorFinder : public Service {
public:
    engine::Ref<RankedParticipatorRepository> m_Repository;
    engine::Task<RankedParticipatorPtr> Execute();
};

class RankedParticipant : public Service {
public:
    engine::Ref<RankedParticipatorRepository> m_Repository;
    engine::Task<void> Execute(RankedPtr ranked);
};

class RankedParticipatorFinder : public Service {
public:
    engine::Ref<RankedParticipatorRepository> m_Repository;
    engine::Task<std::shared_ptr<RankedParticipatorCollection>> Execute(RankedPtr ranked, std::int32_t page);
};

}  // namespace zk
