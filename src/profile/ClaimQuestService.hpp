#pragma once
// The quest screen's claim: a completed quest is claimed on the backend, the claim announced (the quest list and
// the profile reload), the list read again and the rewards revealed (the first box opened, else the showcase).
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "profile/Quest.hpp"

namespace zk {

class GetQuestsService;

class ClaimQuestService : public Service {
public:
    static inline engine::Event<> OnQuestClaimed;

    static constexpr const char* kIncompleteTitle = "Incomplete quest";
    static constexpr const char* kIncompleteMessage = "Complete the quest first";
    static constexpr const char* kUnknownTitle = "Unknown error: quest";
    static constexpr const char* kUnknownMessage = "Please contact with support";

    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<GetQuestsService> m_GetQuestsService;

    // An uncompleted quest (refused here, or by the backend with 400) is told and ends normally; any other
    // failure is told and passed on.
    engine::Task<void> Execute(QuestPtr quest);
    void OnPoolEnd() {}
    void OnNext() {}

private:
    static engine::Task<void> Claim(engine::Ref<ClaimQuestService> self, QuestPtr quest);
};

}  // namespace zk
