/*
 * Turns the match just played into a claimed reward and shows the outcome. PostGameService saves
 * the room's name in static fields and leaves the room; ClaimMatchService, which must be created
 * after it, claims that id with a few retries. A result is first stored in SharedData for the next
 * scene, then handed to the position display and the reward list, which makes one widget per item.
 * The claim can outlive its scene, so the stored prizes do not depend on the service still being
 * there.
 */
#include "match/postgame/PostGameClaim.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "backend/HttpException.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "engine/json/JsonReadError.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/BoxRewards.hpp"
#include "heroes/InventoryItem.hpp"
#include "match/MatchEntities.hpp"
#include "match/MatchRepository.hpp"
#include "match/flow/RoomController.hpp"
#include "shop/RewardCollections.hpp"

namespace zk {

namespace {

std::string StoredUserId() { return SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId); }

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// The failure must not be null, since rethrowing a null exception_ptr is undefined; Claim tests it
// before each call.
std::string Describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace

// ---- PostGameService

void PostGameService::Awake() {
    engine::rooms::RoomClient& client = RoomController::Client();
    const engine::rooms::Room* room = client.InRoom() ? client.CurrentRoom() : nullptr;
    // Set on both paths because the static value survives from the previous post-game scene.
    FromRoom = room != nullptr;
    if (!room) {
        // No match of this scene: RoomId still names the last one, which must not be claimed again.
        engine::Log::Warning("[postgame] the post-game scene started outside a room: no match to claim");
        return;
    }
    // The name is copied before ExitRoom, as the room pointer belongs to the client and may not
    // outlast the room.
    RoomId = room->name;
    RoomController::ExitRoom();
}

// ---- PostGamePositionController

void PostGamePositionController::Initialize(const ParamsPtr& params) {
    // The cast gives null both for null params and for params of another type, so one test covers
    // the two.
    auto result = std::dynamic_pointer_cast<MatchClaimResult>(params);
    if (!result) {
        ServerEventDispatcher::Send("match_claim_result", "Match claim result is null", StoredUserId());
        throw std::invalid_argument("[postgame] the position display was given no claim result");
    }
    const std::int32_t position = result->Position();
    // A tie returns here, so neither a medal nor victory or defeat is shown with it.
    if (position == -1) {
        if (m_Tie)
            m_Tie->SetActive(true);
        else
            ServerEventDispatcher::Send("tie_result", "Tie result is null", StoredUserId());
        return;
    }
    // Positions count from 0: position 0 lights m_PlaceMedals[0], while position 3 has no medal
    // and goes straight on to victory or defeat.
    if (position >= 0 && position <= 2) {
        const auto index = static_cast<std::size_t>(position);
        if (index < m_PlaceMedals.size() && m_PlaceMedals[index])
            m_PlaceMedals[index]->SetActive(true);
        else
            ServerEventDispatcher::Send("medal_null", "Medal result is null", StoredUserId());
    }
    Show(m_Victory, result->ImWinner());
    Show(m_Defeat, !result->ImWinner());
}

// ---- PostGameRewardController

std::string PostGameRewardController::FormatAmount(float amount) {
    if (!std::isfinite(amount)) return "0";
    char text[48];
    // Seven digits hide the error of widening a float: 0.1f becomes 0.100000001 as a double but
    // prints as 0.1.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(amount));
    return text;
}

void PostGameRewardController::Initialize(const ParamsPtr& params) {
    auto item = std::dynamic_pointer_cast<Zentrik::InventoryItem>(params);
    if (!item) {
        engine::Log::Error("[postgame] a reward widget was given no inventory item");
        return;
    }
    // Picture, amount and name are independent: a missing reference skips its own part and the
    // widget is still activated.
    if (m_SpritesContainer)
        RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_PrizeImage, item->ItemId()));
    if (m_PrizeAmount) m_PrizeAmount->SetText(FormatAmount(item->ItemAmount()));
    if (m_PrizeName) m_PrizeName->SetText(item->ItemName());
    Activate();
}

// ---- PostGameRewardListController

void PostGameRewardListController::Initialize(const ParamsPtr& params) {
    auto rewards = std::dynamic_pointer_cast<Zentrik::RewardCollection>(params);
    if (!rewards || !m_Reward) return;
    const engine::GameObject& model = *m_Reward;
    for (const Zentrik::InventoryItemPtr& item : rewards->Items()) {
        // Under the template's parent at its pose; the template stays as it is.
        engine::GameObject* copy = engine::Instantiate(model);
        if (!copy) continue;  // not made from a template: said so
        if (auto* reward = copy->GetComponent<PostGameRewardController>()) reward->Initialize(item);
    }
}

// ---- ClaimMatchService

bool ClaimMatchService::IsTransient(const std::exception_ptr& failure) {
    // Rethrowing is how the stored exception is sorted by type. Status 503, 408 or 429 is worth
    // another attempt; 404, or an exception of another type, is final. The failure must not be
    // null.
    try {
        std::rethrow_exception(failure);
    } catch (const RequestFailed&) {
        return true;  // no connection, a time-out, an empty error answer
    } catch (const HttpException& e) {
        return e.StatusCode() >= 500 || e.StatusCode() == 408 || e.StatusCode() == 429;
    } catch (...) {
        return false;
    }
}

void ClaimMatchService::Awake() {
    if (!PostGameService::FromRoom || PostGameService::RoomId.empty()) {
        // Finished without a result: Claimed() stays null, and whoever waits on Finished() is not
        // left waiting.
        m_Finished = true;
        engine::Log::Warning("[postgame] no current match: nothing is claimed");
        NotificationBridge::Instance().Send("No rewards", "This match could not be found, so nothing was claimed.");
        return;
    }
    // The id is passed as a copy, so a later post-game scene that overwrites RoomId does not
    // change a claim already running.
    Claim(engine::Ref<ClaimMatchService>(this), PostGameService::RoomId);
}

engine::FireAndForget ClaimMatchService::Claim(engine::Ref<ClaimMatchService> self, std::string matchId) {
    std::shared_ptr<MatchClaimResult> result;
    std::exception_ptr failure;
    // With three attempts and 1.5 s after each of the first two, the waits add at most 3 s to the
    // requests themselves.
    for (int attempt = 1; attempt <= kClaimAttempts; ++attempt) {
        // The claimer is looked up anew for each attempt, because the service and its injector may
        // have gone during the wait.
        MatchClaimer* claimer =
            self && self->m_DependencyInjector ? self->m_DependencyInjector->Get<MatchClaimer>() : nullptr;
        if (!claimer) {
            if (self) engine::Log::Error("[postgame] the scene has no MatchClaimer: nothing is claimed");
            co_return;
        }
        // Cleared so that a success on a later attempt is not taken for the failure of the one
        // before.
        failure = nullptr;
        try {
            engine::Task<std::shared_ptr<MatchClaimResult>> claim = claimer->Execute(matchId);
            std::shared_ptr<MatchClaimResult> answer = co_await claim;
            result = std::move(answer);
        } catch (...) {
            failure = std::current_exception();
        }
        // Leaves the loop on success, on a final failure, or after the last attempt, so no delay
        // follows when no attempt is left.
        if (!failure || !IsTransient(failure) || attempt == kClaimAttempts) break;
        engine::Log::Warning("[postgame] the claim of match " + matchId + " failed (" + Describe(failure) +
                             "), trying again");
        engine::Task<void> wait = engine::Delay(kRetryDelaySeconds);
        co_await wait;
        if (!self) co_return;  // the scene is gone: no more attempts
    }
    // An answer without a result counts as a failure too, though it is not retried.
    if (failure || !result) {
        const std::string why = failure ? Describe(failure) : std::string("an empty answer");
        engine::Log::Error("[postgame] the claim of match " + matchId + " failed: " + why);
        if (self) {
            self->m_Finished = true;
            NotificationBridge::Instance().Send("Rewards not claimed",
                                                "The rewards of this match could not be claimed. Try again later.");
        }
        co_return;
    }
    // The lobby's prize-collection effect shows them even when this scene has been left meanwhile.
    const std::shared_ptr<Zentrik::RewardCollection>& rewards = result->Rewards();
    // Without rewards an empty list is stored, so the key is written after each successful claim.
    SharedData<Zentrik::PooledPrizes>::Instance().Store(
        SharedDataKeys::PooledPrizes,
        std::make_shared<Zentrik::PooledPrizes>(rewards ? rewards->Items() : Zentrik::PooledPrizes{}));
    if (!self) co_return;
    if (self->m_PostGamePositionController) self->m_PostGamePositionController->Initialize(result);
    if (self->m_PostGamePrizeListController && rewards) self->m_PostGamePrizeListController->Initialize(rewards);
    // Set after the displays, and before m_Finished, so that whoever sees Finished() can already
    // read the result.
    self->m_Claimed = result;
    self->m_Finished = true;
}

}  // namespace zk
