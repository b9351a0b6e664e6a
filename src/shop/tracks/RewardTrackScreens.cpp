// The level-reward and trophy-road services and widgets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DecimalText.hpp"
#include "heroes/ItemNames.hpp"
#include "profile/ProfileService.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/TrophyRoadService.hpp"
#include "shop/tracks/ClaimReveal.hpp"

namespace zk::Zentrik {

namespace {

ProfilePtr StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

// The asset attribute read as a number; -1 when the item has no attributes, no asset, or an asset
// that is not a number.
std::int32_t AssetOf(const InventoryItem& item) {
    const auto& attributes = item.Attributes();
    const std::optional<std::int32_t> asset =
        attributes && attributes->asset ? TryParseInt32(*attributes->asset) : std::nullopt;
    return asset ? *asset : -1;
}

// Scroll position of an entry, which comes down to index / total: entry 3 of 12 gives 0.25, and
// the last one, 11 of 12, about 0.92. Index 0 returns early, which also keeps an empty track
// (total 0) from dividing by zero.
float Step(float index, float total) {
    if (index == 0.0f) return 0.0f;
    return (100.0f / total) / 100.0f * index;
}

}  // namespace

// ---- Level rewards.

std::string LevelRewardController::FormattedSerie(const std::string& serie) {
    // Text that is not a number, the empty string included, ends as "S0"; "3" becomes "S3".
    const std::optional<std::int32_t> number = TryParseInt32(serie);
    return "S" + std::to_string(number ? *number : 0);
}

// Fills one widget from its reward and shows it. A reward without an item returns before
// Activate(), so the widget's look and visibility stay as they were, though m_Reward already
// points to the new reward.
void LevelRewardController::Initialize(const std::shared_ptr<LevelReward>& reward) {
    m_Reward = reward;
    const InventoryItemPtr item = reward ? reward->Reward() : nullptr;
    if (!item) return;
    const auto& attributes = item->Attributes();
    if (m_SpritesContainer && m_PrizeImage) {
        if (item->IsSkin() && attributes)
            RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetHeroSkinSprite(
                m_PrizeImage, FormattedSerie(attributes->serie.value_or("")), attributes->asset.value_or(""),
                attributes->type.value_or(""), true));
        else
            RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_PrizeImage, item->ItemId()));
    }
    const ProfilePtr profile = StoredProfile();
    // A skin is named by serie and asset and carries no amount; any other item, and a skin without
    // attributes, gets the amount prefix and the name for its item id.
    if (m_RewardName)
        m_RewardName->SetText(item->IsSkin() && attributes
                                  ? ItemNames::GetSkinNameFromSingleton(attributes->serie, AssetOf(*item)).I18Label()
                                  : AmountPrefix(item->ItemAmount()) +
                                        ItemNames::GetFromSingleton(item->ItemId()).I18Label());
    // The level itself counts as reached: a level 5 reward opens at profile level 5. Without a
    // stored profile nothing is reached, so the claimed mark is hidden and the button is dead.
    const bool reached = profile && profile->Level() >= reward->Level();
    if (m_ClaimedImage) m_ClaimedImage->SetActive(reached && reward->Claimed());
    if (m_ClaimButton) m_ClaimButton->SetInteractable(reached && !reward->Claimed());
    Activate();
}

void LevelRewardController::OnClaimClick() {
    if (!m_Reward) return;
    // Dead until the reload: a second click before it claims nothing more.
    if (m_ClaimButton) m_ClaimButton->SetInteractable(false);
    // Only the level travels with the event; LevelRewardService listens to it for every widget and
    // needs nothing else to claim.
    OnClaim.Invoke(m_Reward->Level());
}

// Hands each reward to the widget already placed for its level. The slider takes the profile level
// itself as its value, unlike the trophy road's, which counts in step indices.
void LevelRewardCollectionController::Initialize(const std::shared_ptr<LevelRewardCollection>& collection) {
    if (!collection) return;
    const ProfilePtr profile = StoredProfile();
    if (m_Slider && profile) m_Slider->SetValue(static_cast<float>(profile->Level()));
    m_TotalRewards = static_cast<int>(collection->Rewards().size());
    for (std::size_t i = 0; i < collection->Rewards().size(); ++i) {
        const std::shared_ptr<LevelReward>& reward = collection->Rewards()[i];
        if (!reward) continue;
        // Widgets are matched by level, not by position, so their order in m_RewardControllers
        // does not matter. A level without a widget is logged and skipped, and the rest of the
        // track is still filled.
        auto widget = std::find_if(
            m_RewardControllers.begin(), m_RewardControllers.end(),
            [&reward](const engine::Ref<LevelRewardController>& w) { return w && w->Level() == reward->Level(); });
        if (widget == m_RewardControllers.end()) {
            engine::Log::Error("[level-rewards] no widget for level " + std::to_string(reward->Level()) +
                               "; not shown");
            continue;
        }
        (*widget)->Initialize(reward);
        // Later matches overwrite earlier ones, so the last claimable reward becomes the scroll
        // target. The index is the place in the collection, the same scale as m_TotalRewards,
        // which ScrollTo divides by.
        if (profile && reward->CanClaim(*profile)) m_SelectedIndex = static_cast<int>(i);
    }
}

void LevelRewardCollectionController::ScrollTo(float index, float total) {
    if (m_ScrollRect) m_ScrollRect->SetHorizontalNormalizedPosition(Step(index, total));
}

void LevelRewardCollectionController::OnEnable() {
    StartRoutine(ScrollLater(engine::Ref<LevelRewardCollectionController>(this)));
}

// Scrolls two frame ends after the screen is enabled. Index and total are read after the waits, so
// a track filled in the meantime is taken into account. The Ref is tested because the screen may
// be destroyed while the routine is suspended.
engine::Routine LevelRewardCollectionController::ScrollLater(engine::Ref<LevelRewardCollectionController> self) {
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    if (self) self->ScrollTo(static_cast<float>(self->m_SelectedIndex), static_cast<float>(self->m_TotalRewards));
}

void LevelRewardService::Awake() {
    // OnClaim belongs to the class, not to one widget, so it outlives this service; the token kept
    // here lets OnDestroy take the handler off again.
    m_ClaimToken = LevelRewardController::OnClaim.Add(this, &LevelRewardService::OnClaim);
}

void LevelRewardService::OnDestroy() { LevelRewardController::OnClaim.Remove(m_ClaimToken); }

void LevelRewardService::Execute() { Load(engine::Ref<LevelRewardService>(this)); }

// Fetches the track, fills the controller, then announces the collection. Nobody awaits this
// coroutine, so failures are caught and logged here, and on a failure the widgets keep what they
// showed before.
engine::FireAndForget LevelRewardService::Load(engine::Ref<LevelRewardService> self) {
    LevelRewardsFinder* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<LevelRewardsFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[level-rewards] no LevelRewardsFinder in the injector");
        co_return;
    }
    std::shared_ptr<LevelRewardCollection> collection;
    try {
        engine::Task<std::shared_ptr<LevelRewardCollection>> load = finder->Execute();
        collection = co_await load;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[level-rewards] the track did not load: ") + failure.what());
        co_return;
    }
    // The service may have been destroyed during the await, so self must be tested again before
    // its members are touched.
    if (!self || !collection) co_return;
    if (self->m_Controller) self->m_Controller->Initialize(collection);
    OnLevelRewardsReceived.Invoke(collection);
}

void LevelRewardService::Claim(std::int32_t level) { RunClaim(engine::Ref<LevelRewardService>(this), level); }

// Claims one level, then reloads the track and reveals the items. The button was disabled by the
// click, so both outcomes call Execute() to have the widgets filled again from fresh data.
engine::FireAndForget LevelRewardService::RunClaim(engine::Ref<LevelRewardService> self, std::int32_t level) {
    LevelRewardClaimer* claimer =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<LevelRewardClaimer>() : nullptr;
    if (!claimer) {
        engine::Log::Error("[level-rewards] no LevelRewardClaimer in the injector");
        co_return;
    }
    std::vector<InventoryItemPtr> items;
    try {
        engine::Task<std::vector<InventoryItemPtr>> claim = claimer->Execute(level);
        items = co_await claim;
    } catch (const std::exception& failure) {
        engine::Log::Error("[level-rewards] level " + std::to_string(level) + " was not claimed: " + failure.what());
        // The clicked button comes back with the track as the backend has it.
        if (self) self->Execute();
        co_return;
    }
    // The reload is started but not awaited, so listeners and the reveal do not wait for it. From
    // here on only the reload needs the service: if the scene was left during the claim, the event
    // and the reveal still go ahead, because the items are already granted.
    if (self) self->Execute();
    OnRewardClaimed.Invoke();
    engine::Task<void> reveal = PresentClaimedItems(std::move(items));
    co_await reveal;
}

// ---- Trophy road.

bool TrophyRoadRewardController::IsBig(const TrophyRoadReward& reward) {
    // Heroes and skins count as big and get the shadow and rotating decorations in Initialize; a
    // step without an item does not.
    const InventoryItemPtr& item = reward.Reward();
    return item && (item->IsSkin() || item->IsHero());
}

std::string TrophyRoadRewardController::ItemIdRarityNameNormalize(std::int32_t itemId) {
    // Built once and shared by all widgets. Several ids can share one rarity, as 46 and 49 both
    // give "LOWRARE"; an id that is not listed gives "RANDOM".
    static const std::unordered_map<std::int32_t, const char*> handlers = {
        {42, "COMMON"}, {43, "COMMON"}, {46, "LOWRARE"},   {49, "LOWRARE"},   {38, "RARE"},   {39, "RARE"},
        {40, "EPIC"},   {41, "EPIC"},   {47, "LEGENDARY"}, {50, "LEGENDARY"}, {48, "MYTHIC"}, {51, "MYTHIC"}};
    auto found = handlers.find(itemId);
    return found == handlers.end() ? "RANDOM" : found->second;
}

// The reward must have an item, since it is dereferenced unchecked; Initialize returns early when
// there is none. Heroes and skins get a second line under the name, other items an amount in front
// of it.
std::string TrophyRoadRewardController::NameOf(const TrophyRoadReward& reward) const {
    const InventoryItem& item = *reward.Reward();
    const auto& attributes = item.Attributes();
    if (item.IsHero()) {
        std::string name = ItemNames::GetHeroNameFromSingleton(AssetOf(item)).I18Label();
        // Takes the first colour entry whose id list contains this item, so an id listed twice
        // uses the earlier entry.
        auto colour =
            std::find_if(m_RarityItemIdColors.begin(), m_RarityItemIdColors.end(), [&item](const RarityItemIdColor& c) {
                return std::find(c.m_Id.begin(), c.m_Id.end(), item.ItemId()) != c.m_Id.end();
            });
        const std::string rarity = ItemIdRarityNameNormalize(item.ItemId());
        // Without a colour for the hero the rarity line is written plain.
        if (colour == m_RarityItemIdColors.end()) return name + "\n" + rarity;
        // Maps 0..1 to 0..255 with rounding: 0.5 becomes 127.5, then 128, written as "80". The
        // clamp keeps each channel to two hex digits, so the six digits and the terminator fit in
        // hex.
        const auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", channel(colour->m_Color.r), channel(colour->m_Color.g),
                      channel(colour->m_Color.b));
        return name + "\n<color=#" + hex + ">" + rarity + "</color>";
    }
    if (item.IsSkin())
        return ItemNames::GetSkinNameFromSingleton(attributes ? attributes->serie : std::nullopt,
                                                   attributes && attributes->type ? *attributes->type : "",
                                                   AssetOf(item))
                   .I18Label() +
               "\nSKIN";
    return AmountPrefix(item.ItemAmount()) + ItemNames::GetFromSingleton(item.ItemId()).I18Label();
}

// Shared by Initialize, for steps out of reach or already claimed, and by Claim. Only the alpha of
// the button image changes; its own colour is kept.
void TrophyRoadRewardController::DisabledLook() {
    if (m_ClaimButton) m_ClaimButton->SetInteractable(false);
    if (m_ClaimButtonImage) {
        engine::Color colour = m_ClaimButtonImage->GetColor();
        colour.a = 0.4f;
        m_ClaimButtonImage->SetColor(colour);
    }
}

// Expects the step first and the profile second. A missing or null profile is allowed and leaves
// the step unreached; a missing step or one without an item ends the fill before any part of the
// widget is touched.
void TrophyRoadRewardController::Initialize(const std::vector<ParamsPtr>& params) {
    m_Reward = params.empty() ? nullptr : std::dynamic_pointer_cast<TrophyRoadReward>(params[0]);
    const auto profile = params.size() < 2 ? nullptr : std::dynamic_pointer_cast<Profile>(params[1]);
    if (!m_Reward || !m_Reward->Reward()) return;
    const InventoryItem& item = *m_Reward->Reward();
    if (m_SpritesContainer && m_PrizeImage) m_SpritesContainer->SetPrizeSpriteAsync(m_PrizeImage, item.ItemId());
    const bool big = IsBig(*m_Reward);
    if (m_ShadowDeco) m_ShadowDeco->SetActive(big);
    if (m_RotateDeco) m_RotateDeco->SetActive(big);
    if (m_RewardName) m_RewardName->SetText(NameOf(*m_Reward));
    const bool reached = profile && m_Reward->CanClaim(*profile);
    // For a reached step exactly one of the tick and the animated highlight is on, depending on
    // whether it was claimed; an unreached step shows neither.
    if (m_ClaimedTick) m_ClaimedTick->SetActive(reached && m_Reward->Claimed());
    if (m_Animator) m_Animator->SetActive(reached && !m_Reward->Claimed());
    if (!reached || m_Reward->Claimed()) {
        DisabledLook();
    } else if (m_ClaimButton) {
        m_ClaimButton->SetInteractable(true);
    }
    if (m_TrophiesNeeded) m_TrophiesNeeded->SetText(std::to_string(m_Reward->Trophies()));
}

void TrophyRoadRewardController::Claim() {
    if (!m_Reward) return;
    // Disabled before the event goes out, so the button is already dead while the claim runs; the
    // reload that follows replaces the widget.
    DisabledLook();
    OnClaim.Invoke(m_Reward);
}

// Linear mapping from one range to another, held within the target range: 150 in 100..200 mapped
// to 2..3 gives 2.5. An empty source range returns 0 instead of dividing by zero. toLow must not
// exceed toHigh, as std::clamp requires.
float TrophyRoadRewardListController::Remap(float value, float fromLow, float fromHigh, float toLow, float toHigh) {
    if (fromLow == fromHigh) return 0.0f;
    return std::clamp(toLow + (value - fromLow) * (toHigh - toLow) / (fromHigh - fromLow), toLow, toHigh);
}

// Slider position in step indices, with the fraction showing progress to the next step. With steps
// at 0, 100 and 200 cups, a player with 150 has passed index 1 and is halfway to index 2, so the
// result is 1.5. The sort works on the collection's own list, so its order changes for later
// readers too.
float TrophyRoadRewardListController::CurrentSliderValue(TrophyRoadRewardCollection& collection,
                                                         const Profile& profile) {
    auto& steps = collection.Rewards();
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a->Trophies() < b->Trophies(); });
    const float cups = static_cast<float>(profile.Cups() ? profile.Cups()->Total() : 0);
    int value = 0;
    const TrophyRoadReward* last = nullptr;
    const TrophyRoadReward* next = nullptr;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (cups >= static_cast<float>(steps[k]->Trophies())) {
            last = steps[k].get();
            value = static_cast<int>(k);
        } else {
            next = steps[k].get();
            break;
        }
    }
    // Below the first step this gives 0, and past the last one the last index: there is no pair of
    // steps to interpolate between.
    if (!last || !next) return static_cast<float>(value);
    if (static_cast<float>(last->Trophies()) == cups) return static_cast<float>(value);
    return Remap(cups, static_cast<float>(last->Trophies()), static_cast<float>(next->Trophies()),
                 static_cast<float>(value), static_cast<float>(value + 1));
}

// Rebuilds the row from scratch: old widgets are destroyed, one copy of the template is made per
// usable step, and then the slider and the cup counter are set. With the wrong parameter type it
// returns before destroying anything, so the old row stays.
void TrophyRoadRewardListController::Initialize(const ParamsPtr& params) {
    const auto collection = std::dynamic_pointer_cast<TrophyRoadRewardCollection>(params);
    if (!collection) {
        engine::Log::Error("[trophy-road] the row was given no steps");
        return;
    }
    for (const engine::Ref<TrophyRoadRewardController>& widget : m_Pool)
        if (widget) engine::Destroy(&widget->GetGameObject());
    m_Pool.clear();
    const ProfilePtr profile = StoredProfile();
    m_TotalRewards = static_cast<int>(collection->Rewards().size());
    m_SelectedIndex = 0;
    engine::Vector3 position = m_Template ? m_Template->GetTransform().LocalPosition() : engine::Vector3{};
    const float pitch = m_Width + m_SpaceBetweenRewards;
    for (std::size_t i = 0; i < collection->Rewards().size(); ++i) {
        const std::shared_ptr<TrophyRoadReward>& step = collection->Rewards()[i];
        if (!step || !step->Reward() || !m_Template) continue;
        // The first step sits where the template is and each later one a pitch further: with a
        // width of 200 and a space of 20 the offsets are 0, 220, 440. A step passed over by the
        // check above adds no pitch, so it leaves no gap between its neighbours.
        if (i > 0) position.x += pitch;
        engine::GameObject* copy = engine::Instantiate(
            *m_Template, m_RewardParentTransform ? &m_RewardParentTransform->GetGameObject() : nullptr);
        if (!copy) continue;
        copy->GetTransform().SetLocalPosition(position);
        copy->SetName(step->RewardId());
        auto* widget = copy->GetComponent<TrophyRoadRewardController>();
        if (widget) widget->Initialize(std::vector<ParamsPtr>{step, profile});
        // Switched on after Initialize, so the copy appears with its content already set.
        copy->SetActive(true);
        if (widget) m_Pool.emplace_back(widget);
        if (profile && step->CanClaim(*profile)) m_SelectedIndex = static_cast<int>(i);
    }
    if (m_Slider) {
        // Values are step indices, so five steps span 0 to 4, and an empty road stays at 0 instead
        // of -1. The range is set before the value, which is meant for the new range.
        m_Slider->SetMaxValue(static_cast<float>(std::max(m_TotalRewards - 1, 0)));
        m_Slider->SetValue(profile ? CurrentSliderValue(*collection, *profile) : 0.0f);
    }
    if (m_TrophiesCounter && profile && profile->Cups())
        m_TrophiesCounter->SetText(std::to_string(profile->Cups()->Total()));
    AnnounceLoaded();
}

void TrophyRoadRewardListController::ScrollTo(float index, float total) {
    if (m_ScrollRect) m_ScrollRect->SetHorizontalNormalizedPosition(Step(index, total));
}

void TrophyRoadRewardListController::OnEnable() {
    StartRoutine(ScrollLater(engine::Ref<TrophyRoadRewardListController>(this)));
}

// Same delayed scroll as on the level rewards: the selected index is read after two frame ends,
// when a fill in between has already updated it.
engine::Routine TrophyRoadRewardListController::ScrollLater(engine::Ref<TrophyRoadRewardListController> self) {
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    if (self) self->ScrollTo(static_cast<float>(self->m_SelectedIndex), static_cast<float>(self->m_TotalRewards));
}

void TrophyRoadService::Awake() {
    // Both events are static and outlive this service, so each token must be given back in
    // OnDestroy.
    m_ProfileToken = ProfileService::OnProfileLoaded.Add(this, &TrophyRoadService::OnProfileLoaded);
    m_ClaimToken = TrophyRoadRewardController::OnClaim.Add(this, &TrophyRoadService::OnClaim);
}

void TrophyRoadService::OnDestroy() {
    ProfileService::OnProfileLoaded.Remove(m_ProfileToken);
    TrophyRoadRewardController::OnClaim.Remove(m_ClaimToken);
}

void TrophyRoadService::Load() { RunLoad(engine::Ref<TrophyRoadService>(this)); }

// Same course as LevelRewardService::Load: look up the finder, await the road, test self again,
// fill the row, then announce it. A failed load is logged and leaves the row as it is.
engine::FireAndForget TrophyRoadService::RunLoad(engine::Ref<TrophyRoadService> self) {
    TrophyRoadRewardFinder* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<TrophyRoadRewardFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[trophy-road] no TrophyRoadRewardFinder in the injector");
        co_return;
    }
    std::shared_ptr<TrophyRoadRewardCollection> collection;
    try {
        engine::Task<std::shared_ptr<TrophyRoadRewardCollection>> load = finder->Execute();
        collection = co_await load;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[trophy-road] the road did not load: ") + failure.what());
        co_return;
    }
    if (!self || !collection) co_return;
    if (self->m_TrophyRoadRewardListController) self->m_TrophyRoadRewardListController->Initialize(collection);
    OnTrophyRoadRewardsReceived.Invoke(collection);
}

void TrophyRoadService::OnClaim(const std::shared_ptr<TrophyRoadReward>& reward) {
    // A null reward is dropped here because RunClaim dereferences it without a check.
    if (reward) RunClaim(engine::Ref<TrophyRoadService>(this), reward);
}

// Takes the reward by value: the reload destroys the widget that held it, and a reference into
// that widget could dangle across the await.
engine::FireAndForget TrophyRoadService::RunClaim(engine::Ref<TrophyRoadService> self,
                                                  std::shared_ptr<TrophyRoadReward> reward) {
    TrophyRoadRewardClaimer* claimer =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<TrophyRoadRewardClaimer>() : nullptr;
    if (!claimer) {
        engine::Log::Error("[trophy-road] no TrophyRoadRewardClaimer in the injector");
        co_return;
    }
    std::shared_ptr<TrophyRoadClaimedReward> won;
    try {
        engine::Task<std::shared_ptr<TrophyRoadClaimedReward>> claim = claimer->Execute(reward->RewardId());
        won = co_await claim;
    } catch (const std::exception& failure) {
        engine::Log::Error("[trophy-road] step " + reward->RewardId() + " was not claimed: " + failure.what());
        // Claim() left the clicked button disabled; a successful reload builds new widgets, which
        // brings it back if the step is still open.
        if (self) self->Load();
        co_return;
    }
    if (self) self->Load();
    OnTrophyRoadRewardClaimed.Invoke();
    if (!won) co_return;
    // Heroes come first: when the claim returned some, they alone are shown and any item list is
    // left out of the reveal. Otherwise the items follow the same presentation as the level
    // rewards.
    if (won->Hero() && !won->Hero()->empty()) {
        StartShowCase(ShowCaseOf({}, *won->Hero()));
        co_return;
    }
    if (!won->Item() || won->Item()->empty()) co_return;
    engine::Task<void> reveal = PresentClaimedItems(*won->Item());
    co_await reveal;
}

}  // namespace zk::Zentrik
