#pragma once
// The quests on the backend: the current categories and the claim of a completed quest. Use cases hold the
// abstract repository; APIQuestRepository is its REST form over the scene's APIRequest.
//
//   std::vector<InventoryItemPtr> rewards = co_await claimer->Execute(quest);   // or UncompletedQuest
//
// Failures travel through the tasks untouched (HttpException, RequestFailed, JsonReadError, MalformedAnswer for
// an answer without its data, its categories or a quest's rewards), except a claim answered with status 400,
// which fails with UncompletedQuest. Nothing is cached or retried.
#include <memory>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "heroes/InventoryItem.hpp"
#include "profile/Quest.hpp"
#include "profile/QuestHttpResponse.hpp"

namespace zk {

// A scene component, not a Core.
class QuestRepository : public engine::Behaviour {
public:
    virtual engine::Task<std::shared_ptr<QuestCollection>> Current() = 0;
    // The rewards granted.
    virtual engine::Task<std::vector<Zentrik::InventoryItemPtr>> Claim(QuestPtr quest) = 0;
};

class APIQuestRepository : public QuestRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> _request;

    // GET "/quests/current".
    engine::Task<std::shared_ptr<QuestCollection>> Current() override;
    // POST "/quests/claim" with "questId".
    engine::Task<std::vector<Zentrik::InventoryItemPtr>> Claim(QuestPtr quest) override;

    static std::shared_ptr<QuestCollection> FromResponse(const QuestHttpResponseRoot& response);
    // A reward as an item: no name, no attributes (an empty record).
    static Zentrik::InventoryItemPtr RewardItem(const QuestRewardResponse& reward);
};

class QuestFinder : public Service {
public:
    engine::Ref<QuestRepository> m_QuestRepository;
    engine::Task<std::shared_ptr<QuestCollection>> Execute();
};

class QuestClaimer : public Service {
public:
    engine::Ref<QuestRepository> m_QuestRepository;
    engine::Task<std::vector<Zentrik::InventoryItemPtr>> Execute(QuestPtr quest);
};

}  // namespace zk
