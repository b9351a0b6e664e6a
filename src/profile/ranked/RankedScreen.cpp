/*
 * Runs the league screen: picking a league, loading its table, entering it and claiming its
 * reward. The category and kind pickers report to RankedChangerHandlerService, which sends the
 * pair to RankedService; that finds the league, stores it in the static SelectedRanked and passes
 * league, participators and own participation to the widgets through OnLoaded. Entry and claim act
 * on SelectedRanked and finish with Refresh, which drops the cached data and loads again. After an
 * await, `self` is tested before members are used, as the scene may have gone.
 */
#include "profile/ranked/RankedScreen.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "backend/SessionStore.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/RankedRepository.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/ShowCaseService.hpp"

namespace zk {

namespace {

// An unset reference is skipped, here and in SetSprite, so widgets can leave out labels and icons.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (image) image->SetSpriteId(sprite);
}

// A copy of the template row at its pose under its parent, or nullptr.
engine::GameObject* CopyOf(const engine::Ref<engine::GameObject>& row) {
    if (!row) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*row, row->Parent());
    if (!copy) return nullptr;
    const engine::Transform& place = row->GetTransform();
    copy->GetTransform().SetPositionAndRotation(place.Position(), place.Rotation());
    return copy;
}

// Rows that are already gone are skipped, and the pool ends up empty and ready to be filled again.
void DestroyPool(std::vector<engine::Ref<engine::GameObject>>& pool) {
    for (const auto& row : pool)
        if (row) engine::Destroy(row.Get());
    pool.clear();
}

// The log gets the described failure, the player the notice made from it. It uses no service, so
// it still works after the caller's component was destroyed.
void TellFailure(const std::string& title, const std::string& what, const std::exception_ptr& failure) {
    engine::Log::Error("[ranked] " + what + ": " + DescribeFailure(failure).message);
    NotificationBridge::Instance().Send(title, FailureNotice(failure));
}

// The own participation kept in `cache` (owned by `owner`), read once.
engine::Task<RankedParticipatorPtr> CachedMe(engine::Ref<Service> owner, engine::Ref<DependencyInjector> injector,
                                             RankedParticipatorPtr& cache) {
    // `cache` must be a member of `owner`: it is read here before any wait and written afterwards
    // only if `owner` still exists. A null answer does not count as cached, so the next call asks
    // again.
    if (cache) co_return cache;
    if (!injector) throw MissingDependency("MeParticipatorFinder");
    auto& finder = injector->Require<MeParticipatorFinder>();
    engine::Task<RankedParticipatorPtr> answer = finder.Execute();
    RankedParticipatorPtr me = co_await answer;
    if (owner) cache = me;
    co_return me;
}

}  // namespace

// ---- RankedButtonsController.

bool RankedButtonsController::CanClaim(const Ranked& ranked, const RankedParticipator* me) {
    // The participation may be missing or belong to another league, so the ids must match before
    // the reward is looked up.
    return me && me->RankedId() == ranked.Id() && ranked.HasReward(*me);
}

// The league comes from SelectedRanked, not from the params, so that must be set first. A running
// league shows the enter button, an ended one the claim button if there is a reward to claim.
// Without a league both are hidden, and null params hide the claim button.
void RankedButtonsController::Initialize(const ParamsPtr& params) {
    const auto me = std::dynamic_pointer_cast<RankedParticipator>(params);
    const RankedPtr& ranked = RankedService::SelectedRanked;
    const bool ended = ranked && ranked->IsEnded();
    if (m_EnterRankedButton) m_EnterRankedButton->SetActive(ranked && !ended);
    // `ended` is true only when a league exists, so the short circuit protects the dereference.
    if (m_ClaimRankedButton) m_ClaimRankedButton->SetActive(ended && CanClaim(*ranked, me.get()));
}

// ---- RankedService.

void RankedService::Awake() {
    // The subscription is a lambda, so the token is what OnDestroy uses to remove it.
    m_ChangeToken = RankedChangerHandlerService::OnChange.Add(
        [this](RankedCategory category, RankedType type) { OnChange(category, type); });
}

void RankedService::OnDestroy() { RankedChangerHandlerService::OnChange.Remove(m_ChangeToken); }

void RankedService::OnChange(RankedCategory category, RankedType type) { engine::Forget(Change(category, type)); }

// Shows the league of the given category and kind. The loading sign is switched on here and off in
// one of three places: in Load on success, below when no such league exists, or after the catch.
// Failures are reported here and not rethrown, which lets OnChange drop the task.
engine::Task<void> RankedService::Change(RankedCategory category, RankedType type) {
    engine::Ref<RankedService> self(this);
    if (m_Loading) m_Loading->SetActive(true);
    std::exception_ptr failure;
    try {
        engine::Task<RankedPtr> lookup = RankedOfCategoryAndType(category, type);
        RankedPtr ranked = co_await lookup;
        // Tested before SelectedRanked is written, so a destroyed screen does not change the
        // shared selection.
        if (!self) co_return;
        SelectedRanked = ranked;
        if (self->m_NoRanked) self->m_NoRanked->SetActive(!ranked);
        if (!ranked) {
            engine::Log::Warning("[ranked] no current league of category " +
                                 std::to_string(static_cast<int>(category)) + " and kind " +
                                 std::to_string(static_cast<int>(type)));
            if (self->m_Loading) self->m_Loading->SetActive(false);
            // SelectedRanked is null by now, so this hides both buttons.
            if (self->m_RankedButtonsController) self->m_RankedButtonsController->Initialize(nullptr);
            co_return;
        }
        engine::Task<void> load = self->Load(ranked);
        co_await load;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (self && self->m_Loading) self->m_Loading->SetActive(false);
    TellFailure("Error", "the league did not load", failure);
}

// The first call fetches the leagues and later ones search the stored list, so switching tabs
// costs no request. An empty answer is stored as well; Refresh is what makes the list load again.
engine::Task<RankedPtr> RankedService::RankedOfCategoryAndType(RankedCategory category, RankedType type) {
    engine::Ref<RankedService> self(this);
    if (!m_CurrentRankeds) {
        auto& finder = m_DependencyInjector->Require<CurrentRankedsFinder>();
        engine::Task<std::vector<RankedPtr>> answer = finder.Execute();
        std::vector<RankedPtr> leagues = co_await answer;
        if (!self) co_return nullptr;
        self->m_CurrentRankeds = std::move(leagues);
    }
    // The first match wins and null entries are skipped; if nothing matches, the result is null
    // and not an error.
    for (const RankedPtr& ranked : *self->m_CurrentRankeds)
        if (ranked && ranked->Type() == type && ranked->Category() == category) co_return ranked;
    co_return nullptr;
}

engine::Task<RankedParticipatorPtr> RankedService::GetMeAsParticipator() {
    return CachedMe(engine::Ref<Service>(this), m_DependencyInjector, m_CurrentMeAsParticipator);
}

// Fills the whole screen for one league. SelectedRanked must already be this league, because the
// buttons read it from there. Failures go to the caller, which also has to switch off the loading
// sign in that case.
engine::Task<void> RankedService::Load(RankedPtr ranked) {
    engine::Ref<RankedService> self(this);
    if (!ranked) co_return;
    auto& finder = m_DependencyInjector->Require<RankedParticipatorFinder>();
    // The finder is used again after the first await, when the reference alone could not tell
    // whether it still exists.
    engine::Ref<RankedParticipatorFinder> finderRef(&finder);
    engine::Task<RankedParticipatorPtr> meTask = GetMeAsParticipator();
    RankedParticipatorPtr me = co_await meTask;
    if (!self || !finderRef) co_return;
    engine::Task<std::shared_ptr<RankedParticipatorCollection>> rowsTask = finderRef->Execute(ranked, 0);
    std::shared_ptr<RankedParticipatorCollection> rows = co_await rowsTask;
    if (!self) co_return;
    // A missing answer is shown as an empty table.
    std::vector<RankedParticipatorPtr> participators =
        rows ? rows->Participators() : std::vector<RankedParticipatorPtr>{};
    if (self->m_RankedButtonsController) self->m_RankedButtonsController->Initialize(me);
    // The widgets share one list by reference, so the order that RankedParticipatorsController
    // sorts it into is also what widgets after it receive.
    for (const auto& widget : self->m_RankedController)
        if (RankedController* controller = widget.Get()) controller->OnLoaded(ranked, participators, me);
    if (self->m_Loading) self->m_Loading->SetActive(false);
    // Counts loads that ran to the end; failed or abandoned ones do not get here.
    ++self->m_Loads;
}

// Keeps the cached participation, unlike Refresh, and does nothing when no league is selected.
engine::Task<void> RankedService::Reload() { return Load(SelectedRanked); }

// Loads the selected league anew after an entry or a claim. Both caches must be dropped first, or
// the old participation and the old league data would be shown again. They are dropped even if no
// league is selected.
engine::Task<void> RankedService::Refresh() {
    engine::Ref<RankedService> self(this);
    m_CurrentMeAsParticipator.reset();
    m_CurrentRankeds.reset();
    const RankedPtr shown = SelectedRanked;
    if (!shown) co_return;
    if (m_Loading) m_Loading->SetActive(true);
    std::exception_ptr failure;
    try {
        engine::Task<RankedPtr> lookup = RankedOfCategoryAndType(shown->Category(), shown->Type());
        RankedPtr fresh = co_await lookup;
        if (!self) co_return;
        // If the new list no longer has a league of this category and kind, the one shown so far
        // is kept, so the screen does not go empty.
        SelectedRanked = fresh ? fresh : shown;
        engine::Task<void> load = self->Load(SelectedRanked);
        co_await load;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (self && self->m_Loading) self->m_Loading->SetActive(false);
    TellFailure("Error", "the league did not reload", failure);
}

// ---- The pickers.

void RankedChangerHandlerService::Awake() { OnChange.Invoke(m_CurrentCategory, m_CurrentType); }

// Each handler stores its half of the pair and sends both, so a new category keeps the current
// kind and the other way round.
void RankedChangerHandlerService::Start() {
    m_CategoryToken = RankedCategorySwitcherController::OnCategoryChanged.Add([this](RankedCategory category) {
        m_CurrentCategory = category;
        OnChange.Invoke(category, m_CurrentType);
    });
    m_TypeToken = RankedTypeSwitchController::OnRankedTypeSelected.Add([this](RankedType type) {
        m_CurrentType = type;
        OnChange.Invoke(m_CurrentCategory, type);
    });
    m_Listening = true;
}

void RankedChangerHandlerService::OnDestroy() {
    // Without a Start there are no tokens to remove.
    if (!m_Listening) return;
    RankedCategorySwitcherController::OnCategoryChanged.Remove(m_CategoryToken);
    RankedTypeSwitchController::OnRankedTypeSelected.Remove(m_TypeToken);
}

void RankedCategorySwitcherController::Awake() {
    if (m_Categories.empty()) return;
    // Keeps a preset index within the list: with 3 categories, 5 becomes 2 and -1 becomes 0.
    m_Index = std::clamp(m_Index, 0, static_cast<int>(m_Categories.size()) - 1);
    m_CurrentCategory = m_Categories[static_cast<std::size_t>(m_Index)];
    if (m_CurrentCategory) m_CurrentCategory->SetActive(true);
    // The index is used directly as the RankedCategory value, so m_Categories must be in the order
    // of that enum.
    OnCategoryChanged.Invoke(static_cast<RankedCategory>(m_Index));
}

void RankedCategorySwitcherController::Next() {
    if (m_Categories.empty()) return;
    // Wraps around at the end: with 3 categories, 2 is followed by 0. Previous does the reverse
    // and goes from 0 to 2.
    Show(m_Index + 1 >= static_cast<int>(m_Categories.size()) ? 0 : m_Index + 1);
}

void RankedCategorySwitcherController::Previous() {
    if (m_Categories.empty()) return;
    Show(m_Index - 1 < 0 ? static_cast<int>(m_Categories.size()) - 1 : m_Index - 1);
}

// The index must lie within m_Categories; Next and Previous see to that. The former object is
// hidden before the new one is shown, which also works out when the list has a single category and
// both are the same.
void RankedCategorySwitcherController::Show(int index) {
    m_Index = index;
    OnCategoryChanged.Invoke(static_cast<RankedCategory>(index));
    if (m_CurrentCategory) m_CurrentCategory->SetActive(false);
    m_CurrentCategory = m_Categories[static_cast<std::size_t>(index)];
    if (m_CurrentCategory) m_CurrentCategory->SetActive(true);
}

void RankedTypeSwitchController::Initialize(const ParamsPtr&) { Change(m_CurrentMode); }

// Sends the event even if the kind is unchanged, which is how Initialize announces the starting
// one.
void RankedTypeSwitchController::Change(RankedType type) {
    m_CurrentMode = type;
    OnRankedTypeSelected.Invoke(type);
    SwitchButtons();
}

void RankedTypeSwitchController::SwitchButtons() {
    // Any kind other than CRYPTO selects the normal button.
    const bool crypto = m_CurrentMode == RankedType::CRYPTO;
    engine::GameObject* chosen = crypto ? m_CryptoRankedButton.Get() : m_NormalRankedButton.Get();
    engine::GameObject* other = crypto ? m_NormalRankedButton.Get() : m_CryptoRankedButton.Get();
    if (chosen) {
        if (auto* image = chosen->GetComponent<engine::Image>()) image->SetSpriteId(m_SelectedButton);
        chosen->GetTransform().SetSiblingIndex(0);
    }
    if (other) {
        if (auto* image = other->GetComponent<engine::Image>()) image->SetSpriteId(m_UnselectedButton);
        other->GetTransform().SetSiblingIndex(1);
    }
}

// ---- Entry and claim.

void EnterRankedService::Enter() { engine::Forget(EnterRanked()); }

// Checks the entry locally, sends it and then refreshes the screen. Refusal and failure are both
// told to the player and end the task normally, so Enter can drop it.
engine::Task<void> EnterRankedService::EnterRanked() {
    engine::Ref<EnterRankedService> self(this);
    // A copy, so the messages below still name the entered league if another is selected during
    // the request.
    const RankedPtr ranked = RankedService::SelectedRanked;
    if (!ranked) co_return;
    // The button is only live when the entry is possible; a stale screen may still ask.
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // A profile that is not stored counts as a refusal, and no request is sent.
    if (!profile || !ranked->CanEnter(*profile)) {
        engine::Log::Warning("[ranked] entry of league " + ranked->Id() + " refused: level or balance too low");
        NotificationBridge::Instance().Send("Entry refused", "Your level or balance is too low to enter this league.");
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto& participant = m_DependencyInjector->Require<RankedParticipant>();
        engine::Task<void> sent = participant.Execute(ranked);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("Entry refused", "the entry of league " + ranked->Id() + " failed", failure);
        co_return;
    }
    NotificationBridge::Instance().Send("League entered", "You are now in the " + ranked->RankedName() + " league.");
    // The entry already stands at this point; a closed screen merely skips the refresh.
    if (self && self->m_RankedService) {
        engine::Task<void> refresh = self->m_RankedService->Refresh();
        co_await refresh;
    }
}

void ClaimRankedService::Claim() { engine::Forget(ClaimRanked(RankedService::SelectedRanked)); }

// Claims the reward, reveals it and refreshes. The league is passed in by value, so a later change
// of SelectedRanked does not affect a claim under way.
engine::Task<void> ClaimRankedService::ClaimRanked(RankedPtr ranked) {
    engine::Ref<ClaimRankedService> self(this);
    if (!ranked) co_return;
    Zentrik::InventoryItemPtr item;
    std::exception_ptr failure;
    try {
        auto& claimer = m_DependencyInjector->Require<RankedClaimer>();
        engine::Task<Zentrik::InventoryItemPtr> answer = claimer.Execute(ranked);
        item = co_await answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("Claim failed", "the reward of league " + ranked->Id() + " was not claimed", failure);
        co_return;
    }
    // The reward is already claimed here, so a scene without a showcase is only logged and the
    // refresh still follows.
    if (Zentrik::ShowCaseService* showcase = Zentrik::ShowCaseService::Instance.Get()) {
        auto won = std::make_shared<Zentrik::ShowCase>(
            std::make_shared<Zentrik::RewardCollection>(std::vector<Zentrik::InventoryItemPtr>{item}),
            std::make_shared<Zentrik::HeroCollection>(std::vector<Zentrik::HeroPtr>{}),
            std::make_shared<Zentrik::SkinCollection>(std::vector<std::shared_ptr<Zentrik::HeroSkin>>{}));
        showcase->Execute(won);
    } else {
        engine::Log::Error("[ranked] the scene has no showcase; the claimed reward is not revealed");
    }
    // The refresh brings in the participation as it is after the claim, from which the claim
    // button is decided again.
    if (self && self->m_RankedService) {
        engine::Task<void> refresh = self->m_RankedService->Refresh();
        co_await refresh;
    }
}

engine::Task<RankedParticipatorPtr> GetRankedService::GetMeAsParticipator() {
    // This service has its own cache, separate from RankedService's, so a Refresh there does not
    // clear it.
    return CachedMe(engine::Ref<Service>(this), m_DependencyInjector, m_CurrentMeAsParticipator);
}

// Asks the backend finder on each call and does not read the stored list. The answer is returned
// even if the service has gone; only the storing is skipped.
engine::Task<RankedPtr> GetRankedService::RankedOfId(std::string id) {
    engine::Ref<GetRankedService> self(this);
    auto& finder = m_DependencyInjector->Require<CurrentRankedsFinder>();
    engine::Task<std::vector<RankedPtr>> answer = finder.Execute();
    std::vector<RankedPtr> leagues = co_await answer;
    // Copied before the move below, which leaves `leagues` without its contents.
    if (self) self->m_CurrentRankeds = leagues;
    co_return RankedCollection(std::move(leagues)).RankedOfId(id);
}

// ---- Widgets.

void RankedCategoryIconController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                            const RankedParticipatorPtr&) {
    // The former icon is hidden first, so a category without an icon shows none.
    if (m_CurrentIcon) m_CurrentIcon->SetActive(false);
    const int index = static_cast<int>(ranked->Category());
    // The category serves as an index into m_Icons, so a value outside the list or an unset entry
    // ends here.
    if (index < 0 || index >= static_cast<int>(m_Icons.size()) || !m_Icons[static_cast<std::size_t>(index)]) return;
    m_CurrentIcon = m_Icons[static_cast<std::size_t>(index)];
    m_CurrentIcon->SetActive(true);
}

void RankedCostController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                    const RankedParticipatorPtr&) {
    SetText(m_Cost, std::to_string(ranked->Cost()));
    // Only CRYPTO gets the crypto icon; other kinds get the normal one.
    SetSprite(m_CostIcon, ranked->Type() == RankedType::CRYPTO ? m_CostCryptoIcon : m_CostNormalIcon);
}

void RankedEndsInController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                      const RankedParticipatorPtr&) {
    SetText(m_EndsInt, ranked->IsEnded() ? "Finished!" : ranked->EndsAtFormatted());
}

void RankedEnterButtonController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                           const RankedParticipatorPtr&) {
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // Uses the same test as EnterRanked, and without a stored profile the button stays locked.
    if (m_Button) m_Button->SetInteractable(profile && ranked->CanEnter(*profile));
}

void RankedEnterPopupController::SetDescription(const RankedPtr& ranked) {
    if (m_Description) {
        auto text = std::make_shared<LocalizationParams>("you_are_about_to_enter_league", "", "");
        // Fills the "ranked" placeholder of the localized text with the league's name.
        text->SetParams({{"ranked", ranked->RankedName()}});
        m_Description->Initialize(text);
    }
    SetText(m_Cost, std::to_string(ranked->Cost()));
    SetSprite(m_CostIcon, ranked->Type() != RankedType::NORMAL ? m_CryptoIcon : m_NormalIcon);
}

void RankedEnterPopupController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                          const RankedParticipatorPtr&) {
    SetDescription(ranked);
}

void RankedParticipatorItemController::Initialize(const ParamsPtr& params) {
    const auto participator = std::dynamic_pointer_cast<RankedParticipator>(params);
    // Params that are no participator leave the row as it was, without activating it.
    if (!participator) return;
    SetText(m_Nickname, participator->Nickname());
    SetText(m_Position, std::to_string(participator->Position()));
    SetText(m_Score, std::to_string(participator->Score()));
    Activate();
}

void RankedParticipatorsController::OnLoaded(const RankedPtr&, std::vector<RankedParticipatorPtr>& participators,
                                             const RankedParticipatorPtr&) {
    // The rows of the former league go first, otherwise the new ones would be added below them.
    DestroyPool(m_Pool);
    std::sort(participators.begin(), participators.end(),
              [](const RankedParticipatorPtr& a, const RankedParticipatorPtr& b) {
                  // A null entry counts as position 0: stored positions 3, null, 1 come out as
                  // null, 1, 3.
                  return (a ? a->StoredPosition() : 0) < (b ? b->StoredPosition() : 0);
              });
    for (const RankedParticipatorPtr& participator : participators) {
        engine::GameObject* row = CopyOf(m_ParticipatorItem);
        if (!row) continue;
        if (auto* item = row->GetComponent<RankedParticipatorItemController>()) item->Initialize(participator);
        // Pooled even without an item widget, so the next load can destroy the row.
        m_Pool.emplace_back(row);
    }
}

void RankedMeController::OnLoaded(const RankedPtr&, std::vector<RankedParticipatorPtr>&,
                                  const RankedParticipatorPtr& me) {
    // Without an own participation the item is left untouched.
    if (m_Item && me) m_Item->Initialize(me);
}

void RankedRequirementsController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                            const RankedParticipatorPtr&) {
    SetText(m_Requirement, std::to_string(ranked->Requirements().m_MinLevel));
}

void RankedRewardController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                      const RankedParticipatorPtr&) {
    SetText(m_Reward, std::to_string(ranked->TotalReward()));
    SetSprite(m_RewardIcon, ranked->Type() == RankedType::CRYPTO ? m_RewardCryptoIcon : m_RewardNormalIcon);
}

void RankedRewardItemController::Initialize(const ParamsPtr& params) {
    const auto reward = std::dynamic_pointer_cast<RankedReward>(params);
    if (!reward) return;
    SetText(m_Position, std::to_string(reward->Position()));
    SetText(m_Amount, std::to_string(reward->Amount()));
    // The sprite id is built from the reward's id: 7 gives "prize_7".
    SetSprite(m_RewardIcon, "prize_" + std::to_string(reward->Id()));
    Activate();
}

void RankedRewardPopupController::OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>&,
                                           const RankedParticipatorPtr&) {
    // This pool belongs to the popup alone and is rebuilt on each load, in the order in which the
    // league lists its rewards.
    DestroyPool(m_Pool);
    for (const RankedRewardPtr& reward : ranked->Rewards()) {
        engine::GameObject* row = CopyOf(m_RankedRewardItem);
        if (!row) continue;
        if (auto* item = row->GetComponent<RankedRewardItemController>()) item->Initialize(reward);
        m_Pool.emplace_back(row);
    }
}

}  // namespace zk
