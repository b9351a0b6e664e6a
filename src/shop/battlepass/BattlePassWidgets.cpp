/*
 * Fills the battle-pass grid and plays the animations of a level purchase. Data travels down as
 * lists read by position: the container takes the three tracks and the profile, the normal
 * container splits the tracks into columns, and a column fills its cells. Clicks go the other way,
 * from cells and buttons to the services. Static events link the widgets with the loads and the
 * two animations with each other, so subscribers must remove their tokens when destroyed.
 */
#include "shop/battlepass/BattlePassWidgets.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DecimalText.hpp"
#include "heroes/ItemNames.hpp"
#include "profile/Profile.hpp"
#include "shop/BattlePassSeassonButtonController.hpp"
#include "shop/battlepass/BattlePassServices.hpp"
#include "shop/tracks/ClaimReveal.hpp"

namespace zk::Zentrik {

namespace {

void SetAlpha(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
    if (group) group->SetAlpha(alpha);
}

float FrameTime() { return engine::Engine::Current().GetTime().deltaTime; }

// A missing index, a null entry and an entry of another type all give null, so callers need a
// single test. An absent CRYPTO track reaches the columns this way.
template <typename T>
std::shared_ptr<T> ParamAt(const std::vector<ParamsPtr>& params, std::size_t i) {
    return i < params.size() ? std::dynamic_pointer_cast<T>(params[i]) : nullptr;
}

bool IsEmptyStep(const BattlePassRewardPtr& reward) {
    return !reward || dynamic_cast<const EmptyBattlePassReward*>(reward.get()) != nullptr;
}

// An empty step hides the cell instead of skipping it, so nothing of the season shown before stays
// visible.
void Fill(BattlePassRewardController* cell, const BattlePassRewardPtr& step) {
    if (!cell) return;
    if (IsEmptyStep(step))
        cell->Empty();
    else
        cell->Initialize(step);
}

}  // namespace

// ---- Reward cell.

std::string BattlePassRewardController::NameOf(const BattlePassReward& reward) {
    // Heroes bring their own name, skins are looked up by their attributes, and other prizes by id
    // with the amount in front.
    if (reward.IsHero()) return reward.Name();
    const std::shared_ptr<Attributes>& attributes = reward.Attributes();
    if (reward.IsSkin()) {
        // A skin whose asset is not a whole number has no name to show.
        const std::optional<std::int32_t> asset =
            attributes && attributes->asset ? TryParseInt32(*attributes->asset) : std::nullopt;
        // Also guards the dereferences below: asset can hold a value only when attributes is not
        // null.
        if (!asset) throw std::invalid_argument("[battle-pass] a skin prize whose asset is not a number");
        return ItemNames::GetSkinNameFromSingleton(attributes->serie, attributes->type.value_or(""), *asset).I18Label();
    }
    return AmountPrefix(static_cast<float>(reward.Amount())) + ItemNames::GetFromSingleton(reward.Id()).I18Label();
}

void BattlePassRewardController::Initialize(const BattlePassRewardPtr& reward) {
    // Stored before the null test, so a null reward replaces the old step while the cell's look
    // stays as it was. The getters then answer as for an empty cell.
    m_Reward = reward;
    m_Empty = false;
    if (!reward) return;
    // Skins and heroes share the glow, the effect and a hero sprite built from their attributes;
    // other prizes get a sprite by item id.
    const bool big = reward->IsSkin() || reward->IsHero();
    if (m_SpritesContainer && m_RewardImage) {
        const std::shared_ptr<Attributes>& attributes = reward->Attributes();
        if (big) {
            HeroPtr hero = reward->IsSkin()
                               ? Hero::FromSkin(std::make_shared<HeroSkin>(
                                     "", attributes->serie, attributes->type.value_or(""), attributes->asset, ""))
                               : Hero::FromAttributes(attributes->type.value_or(""), attributes->asset.value_or(""));
            RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetHeroSkinSprite(m_RewardImage, hero, true));
        } else {
            m_SpritesContainer->SetPrizeSpriteAsync(m_RewardImage, reward->Id());
        }
    }
    SetAlpha(m_SkinGlow, big ? 1.0f : 0.0f);
    SetAlpha(m_HeroEffect, big ? 1.0f : 0.0f);
    if (m_RewardName) m_RewardName->SetText(NameOf(*reward));
    SetAlpha(m_ClaimedImage, reward->Claimed() ? 1.0f : 0.0f);
    // The button follows the lock alone. A claimed step that is not locked stays clickable, and
    // Claim turns the click away.
    if (m_RewardButton) m_RewardButton->SetInteractable(!reward->Locked());
    // Undoes Empty, which hides the cell through the same alpha.
    SetAlpha(m_CanvasGroup, 1.0f);
    Activate();
}

void BattlePassRewardController::Empty() {
    // The cell is hidden through its alpha. m_Reward keeps the earlier step, which is why Claim
    // and the getters test m_Empty as well.
    SetAlpha(m_CanvasGroup, 0.0f);
    m_Empty = true;
    if (m_RewardButton) m_RewardButton->SetInteractable(false);
}

void BattlePassRewardController::Claim() {
    if (!m_Reward || m_Reward->Claimed() || m_Empty) return;
    if (m_ClaimService) m_ClaimService->Claim(m_Reward);
}

// An empty cell reports kNoStep, not free, locked and claimed, so a caller looking for a step to
// claim passes over it.
std::int32_t BattlePassRewardController::Step() const { return m_Empty || !m_Reward ? kNoStep : m_Reward->Index(); }
bool BattlePassRewardController::IsFree() const {
    return !m_Empty && m_Reward && m_Reward->Type() == BattlePassType::FREE;
}
bool BattlePassRewardController::Locked() const { return m_Empty || !m_Reward || m_Reward->Locked(); }
bool BattlePassRewardController::Claimed() const { return m_Empty || !m_Reward || m_Reward->Claimed(); }

// ---- Level label and purchase-level button.

void BattlePassLevelController::Configure(std::int32_t level, std::int32_t /*unlocked*/) {
    // Levels count from 0 in the code and from 1 on the screen: level 0 shows "1".
    if (m_LevelNumber) m_LevelNumber->SetText(std::to_string(level + 1));
    Activate();
}

void BattlePassPurchaseLevelController::Configure(std::int32_t points, std::int32_t step) {
    // With the maximum reached there is no next level to sell, so the button is hidden whatever
    // the column.
    if (points == kMaxPoints) {
        Deactivate();
        return;
    }
    // The column passes its index plus 1 as the step, so one column at most matches. With 4
    // points, if that is below kMaxPoints, the slot of the column at index 3 becomes active.
    m_IsActived = points == step;
    if (m_Slot) m_Slot->SetActive(m_IsActived);
    Activate();
}

void BattlePassPurchaseLevelController::Activate() { SetAlpha(m_CanvasGroup, 1.0f); }

void BattlePassPurchaseLevelController::Deactivate() {
    SetAlpha(m_CanvasGroup, 0.0f);
    m_IsActived = false;
    if (m_Slot) m_Slot->SetActive(false);
    if (m_Button) m_Button->SetInteractable(false);
}

void BattlePassPurchaseLevelController::Purchase() {
    if (m_BattlePassPointPurchaseService) m_BattlePassPointPurchaseService->Purchase();
}

// ---- Columns and containers.

void BattlePassStepController::Initialize(const std::vector<ParamsPtr>& params) {
    // The positions are those BattlePassNormalContainerController writes: the FREE, GOLD and
    // CRYPTO steps, the column index and the points. A missing number counts as 0.
    const auto free = ParamAt<BattlePassReward>(params, 0);
    const auto gold = ParamAt<BattlePassReward>(params, 1);
    const auto crypto = ParamAt<BattlePassReward>(params, 2);
    const auto index = ParamAt<NativeTypeControllerParams<int>>(params, 3);
    const auto points = ParamAt<NativeTypeControllerParams<int>>(params, 4);
    const int i = index ? index->Param() : 0;
    if (m_BattlePassLevelController) m_BattlePassLevelController->Configure(i, 0);
    if (m_BattlePassPurchaseLevelController)
        m_BattlePassPurchaseLevelController->Configure(points ? points->Param() : 0, i + 1);
    if (m_CryptoRewardSlotContainer && crypto) m_CryptoRewardSlotContainer->SetActive(true);
    Fill(m_FreeBattlePassRewardController.Get(), free);
    Fill(m_GoldBattlePassRewardController.Get(), gold);
    // A missing CRYPTO step leaves its cell untouched, while a missing FREE or GOLD step empties
    // its own.
    if (crypto) Fill(m_CryptoBattlePassRewardController.Get(), crypto);
}

void BattlePassNormalContainerController::Initialize(const std::vector<ParamsPtr>& params) {
    const auto free = ParamAt<BattlePass>(params, 0);
    const auto gold = ParamAt<BattlePass>(params, 1);
    const auto crypto = ParamAt<BattlePass>(params, 2);
    // This test and the length test below come before the first column is filled, so a refused
    // season leaves the columns as they were. BattlePassService catches the exception and logs it.
    if (!free || !gold) throw std::invalid_argument("[battle-pass] the grid needs the FREE and GOLD tracks");
    // The GOLD track sets the number of steps. With 30 GOLD and 28 FREE steps, the columns at
    // index 28 and 29 get a null FREE step; FREE or CRYPTO steps beyond the GOLD count are not
    // shown.
    const std::size_t steps = gold->Rewards().size();
    if (m_BattlePassStepController.size() < steps)
        throw std::length_error("[battle-pass] " + std::to_string(steps) + " steps for " +
                                std::to_string(m_BattlePassStepController.size()) + " columns");
    const bool withCrypto = crypto && !crypto->Rewards().empty();
    // One object serves all columns, since they just read it; the index needs a new one per
    // column.
    const auto points = std::make_shared<NativeTypeControllerParams<int>>(free->Points());
    for (std::size_t i = 0; i < steps; ++i) {
        BattlePassStepController* column = m_BattlePassStepController[i].Get();
        if (!column) continue;
        const BattlePassRewardPtr freeStep = i < free->Rewards().size() ? free->Rewards()[i] : nullptr;
        const BattlePassRewardPtr cryptoStep =
            withCrypto && i < crypto->Rewards().size() ? crypto->Rewards()[i] : nullptr;
        column->Initialize(
            std::vector<ParamsPtr>{freeStep, gold->Rewards()[i], cryptoStep,
                                   std::make_shared<NativeTypeControllerParams<int>>(static_cast<int>(i)), points});
    }
    if (m_GoldLockedBattlePass) m_GoldLockedBattlePass->SetActive(!gold->Purchased());
    // The slider is set half a step past the points: 7 points give 7.5.
    if (m_Slider) m_Slider->SetValue(static_cast<float>(free->Points()) + 0.5f);
    AnnounceLoaded();
}

void BattlePassContainerController::Initialize(const std::vector<ParamsPtr>& params) {
    const auto free = ParamAt<BattlePass>(params, 0);
    const auto gold = ParamAt<BattlePass>(params, 1);
    const auto crypto = ParamAt<BattlePass>(params, 2);
    const auto profile = ParamAt<Profile>(params, 3);
    // Without a profile or a wallet the screen takes the form without CRYPTO.
    m_Crypto = profile && profile->Wallet() && profile->Wallet()->IsCrypto();
    if (m_Crypto) {
        if (m_BattlePassNormalContainerController)
            m_BattlePassNormalContainerController->Initialize(std::vector<ParamsPtr>{free, gold, crypto});
        if (m_LeftCryptoTicket) m_LeftCryptoTicket->SetActive(true);
        if (m_CryptoLockedPass) m_CryptoLockedPass->SetActive(crypto && !crypto->Purchased());
    } else {
        // The null third track keeps the CRYPTO cells from being filled, although the season was
        // loaded with that track.
        if (m_BattlePassNormalContainerController)
            m_BattlePassNormalContainerController->Initialize(std::vector<ParamsPtr>{free, gold, nullptr});
        if (m_CryptoLockedPass) m_CryptoLockedPass->SetActive(false);
    }
    // The lock shows while the track is not purchased; a missing track shows no lock.
    if (m_GoldLockedPass) m_GoldLockedPass->SetActive(gold && !gold->Purchased());
    // Comes after the grid is filled, so an exception on the way leaves the group's alpha as it
    // was.
    SetAlpha(m_CanvasGroup, 1.0f);
    AnnounceLoaded();
}

// ---- Season button, purchaser button, scroll.

void BattlePassSeassonButtonController::Start() {
    // Sets the sprite once directly, because a load may have finished before this button
    // subscribed. Later changes arrive through the event.
    OnSeassonChange(BattlePassService::SelectedSeasson);
    m_LoadedToken =
        BattlePassService::OnBattlePassLoaded.Add([this] { OnSeassonChange(BattlePassService::SelectedSeasson); });
}

void BattlePassSeassonButtonController::OnDestroy() { BattlePassService::OnBattlePassLoaded.Remove(m_LoadedToken); }

void BattlePassSeassonButtonController::OnSeassonChange(std::int32_t seasson) {
    if (m_ButtonImage) m_ButtonImage->SetSpriteId(seasson == m_Seasson ? m_SelectedSprite : m_UnselectedSprite);
}

void BattlePassSeassonButtonController::ChangeBattlePassSeasson() {
    // Just asks for the season. The sprite changes when the load has succeeded and
    // OnBattlePassLoaded arrives, so a failed load leaves the old button selected.
    if (!OnChange.Empty()) OnChange.Invoke(m_Seasson);
}

void BattlePassPurchaserController::Purchase() {
    if (m_Service) m_Service->Purchase(*this);
}

void BattlePassScrollToCurrentController::Awake() {
    // The choice is made once, on creation; a wallet that changes later does not switch the scroll
    // rect.
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    const bool crypto = profile && profile->Wallet() && profile->Wallet()->IsCrypto();
    m_ScrollRect = crypto ? m_CryptoScrollRect : m_NormalScrollRect;
}

void BattlePassScrollToCurrentController::Scroll() {
    // The season the grid shows, not the older screen's.
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    const auto progress = profile ? profile->GetPointOfSeasson(BattlePassService::SelectedSeasson) : nullptr;
    // Without a profile or progress in this season the target is level 0, the start of the row.
    ScrollTo(progress ? progress->Value() : 0);
}

void BattlePassScrollToCurrentController::ScrollTo(std::int32_t level) {
    m_Current = m_ScrollRect ? m_ScrollRect->HorizontalNormalizedPosition() : 0.0f;
    // Turns the level into a normalized position: level 30 gives about 0.2. Update moves there
    // from the position read above.
    m_Next = static_cast<float>(level) * 0.006666667f;
    m_Animate = true;
}

void BattlePassScrollToCurrentController::Update() {
    if (!m_Animate) return;
    if (m_ScrollRect)
        m_ScrollRect->SetHorizontalNormalizedPosition(m_Current + std::clamp(t, 0.0f, 1.0f) * (m_Next - m_Current));
    // Half the frame time is added, so t runs from 0 to 1 in about two seconds, whatever the frame
    // rate.
    t += FrameTime() * 0.5f;
    if (t > 1.0f) {
        m_Animate = false;
        // Reset here for the next scroll, since ScrollTo does not set t. The target is then
        // written once more, because the last step above was taken with t still at or below 1.
        t = 0.0f;
        if (m_ScrollRect) m_ScrollRect->SetHorizontalNormalizedPosition(m_Next);
    }
}

// ---- Purchase animations.

void BattlePassButtonPurchaseAnimationController::Awake() {
    m_PurchasedToken = BattlePassPointPurchaseService::OnLevelPurchased.Add([this] {
        // The event is static and reaches all widgets of this type, so the test limits the
        // animation to one whose slot is active.
        if (m_Slot && m_Slot->ActiveInHierarchy())
            StartRoutine(Animate(engine::Ref<BattlePassButtonPurchaseAnimationController>(this)));
    });
}

void BattlePassButtonPurchaseAnimationController::OnDestroy() {
    BattlePassPointPurchaseService::OnLevelPurchased.Remove(m_PurchasedToken);
}

namespace {

// Scale of `target` from `from` to `to` over `seconds`, frame by frame.
engine::Routine Scale(engine::Ref<engine::Transform> target, float from, float to, float seconds) {
    float elapsed = 0.0f;
    // The loop ends before `to` is written, so callers set the end value themselves. From 1.0 to
    // 1.2 over 0.075 seconds with frames of 0.05, it writes 1.0 and about 1.13 and then stops.
    while (elapsed < seconds) {
        const float s = from + (to - from) * std::clamp(elapsed / seconds, 0.0f, 1.0f);
        if (target) target->SetLocalScale({s, s, s});
        elapsed += FrameTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace

engine::Routine BattlePassButtonPurchaseAnimationController::Animate(
    engine::Ref<BattlePassButtonPurchaseAnimationController> self) {
    // Copied before the first wait, so the rest of the routine does not touch self, which may be
    // destroyed meanwhile. The writes test the transform for the same reason.
    const engine::Ref<engine::Transform> button = self->m_ButtonRectTransform;
    engine::Routine up = Scale(button, 1.0f, 1.2f, 0.075f);
    co_await std::move(up);
    if (button) button->SetLocalScale({1.2f, 1.2f, 1.2f});
    co_await engine::WaitSeconds{0.05f};
    engine::Routine down = Scale(button, 1.2f, 0.0f, 0.1f);
    co_await std::move(down);
    if (button) button->SetLocalScale({0.0f, 0.0f, 0.0f});
    // Starts the slider animation, so it is raised once the button has shrunk to nothing.
    OnBattlePassButtonPurchaseAnimationScaleDown.Invoke();
}

void BattlePassSliderPuchaseAnimationController::Awake() {
    m_ScaleDownToken =
        BattlePassButtonPurchaseAnimationController::OnBattlePassButtonPurchaseAnimationScaleDown.Add([this] {
            // Without an active slider no animation starts, and so its end is not announced
            // either.
            if (m_Slider && m_Slider->GetGameObject().ActiveInHierarchy())
                StartRoutine(Animate(engine::Ref<BattlePassSliderPuchaseAnimationController>(this)));
        });
}

void BattlePassSliderPuchaseAnimationController::OnDestroy() {
    BattlePassButtonPurchaseAnimationController::OnBattlePassButtonPurchaseAnimationScaleDown.Remove(m_ScaleDownToken);
}

engine::Routine BattlePassSliderPuchaseAnimationController::Animate(
    engine::Ref<BattlePassSliderPuchaseAnimationController> self) {
    const engine::Ref<engine::Slider> slider = self->m_Slider;
    // The move is relative to the value found here: 7.5 goes to 8.5, the same value the grid sets
    // for 8 points when it reloads.
    const float from = slider ? slider->Value() : 0.0f;
    float elapsed = 0.0f;
    while (elapsed < 0.25f) {
        if (slider) slider->SetValue(from + std::clamp(elapsed / 0.25f, 0.0f, 1.0f));
        elapsed += FrameTime();
        co_await engine::NextFrame{};
    }
    // The loop stops short of the full step, so the exact end value is written here.
    if (slider) slider->SetValue(from + 1.0f);
    // BattlePassPointPurchaseService answers with a reload, which sets the slider anew; raised
    // earlier, it could disturb the running animation.
    OnBattlePassSliderPurchaseAnimationIncreased.Invoke();
}

}  // namespace zk::Zentrik
