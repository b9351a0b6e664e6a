/*
 * Runs the item side of a showcase: cards revealed one by one, a counter of what is left, and a
 * summary list. The step builds its cards up front and activates the first when the opening
 * animation calls OnCanInitialize. Hiding a card starts its slide-out, whose end raises a static
 * event; the step answers by moving to the next card or by closing. The closing animation then
 * calls OnEnded, which destroys the cards and reports the end. The counter follows the static
 * OnNext events of this step and of the hero stage, so it needs no reference to either.
 */
#include "shop/showcase/RewardShowcase.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "framework/RoutineUtility.hpp"
#include "shop/HeroShowcaseController.hpp"

namespace zk::Zentrik {

std::string GeneralNumber(float amount) {
    char buffer[32];
    // Seven significant digits without trailing zeros: 1234567 prints in full, while 12345678
    // turns into 1.234568e+07.
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(amount));
    return buffer;
}

// Returns null both for an unset template and for a failed copy, so callers have a single result
// to test.
engine::GameObject* CopyTemplate(const engine::Ref<engine::GameObject>& original) {
    engine::GameObject* source = original.Get();
    if (!source) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*source, source->Parent(), true);
    if (!copy) return nullptr;
    const engine::Transform& place = source->GetTransform();
    copy->GetTransform().SetPositionAndRotation(place.Position(), place.Rotation());
    return copy;
}

namespace {

// Mixes the channels linearly, alpha included: 0.2 towards 0.6 at t = 0.5 gives 0.4. The caller
// keeps t between 0 and 1.
engine::Color Blend(engine::Color from, engine::Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace

// ----- card -----

void RewardShowcaseItemController::Initialize(const ParamsPtr& params) {
    auto item = std::dynamic_pointer_cast<InventoryItem>(params);
    if (!item) {
        engine::Log::Error("[showcase] an item card needs an InventoryItem");
        return;
    }
    m_InventoryItem = item;
    if (m_SpritesContainer && m_RewardImage)
        RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_RewardImage, item->ItemId()));
    if (m_RewardAmount) m_RewardAmount->SetText(GeneralNumber(item->ItemAmount()));
    if (m_RewardName) m_RewardName->Initialize(std::make_shared<LocalizationParams>(item->ItemName(), "", ""));
}

// Looks for the item's own entry and falls back to id -1. With entries 7 and -1, item 7 gets its
// own and item 9 the default; defaultOnly skips the first search. The pointer leads into
// m_RewardSettings, so it holds only while that vector is unchanged.
const RewardShowcaseSettings* RewardShowcaseItemController::Settings(bool defaultOnly) const {
    const auto find = [this](std::int32_t id) -> const RewardShowcaseSettings* {
        auto at = std::find_if(m_RewardSettings.begin(), m_RewardSettings.end(),
                               [id](const RewardShowcaseSettings& entry) { return entry.m_RewardId == id; });
        return at == m_RewardSettings.end() ? nullptr : &*at;
    };
    const RewardShowcaseSettings* own = defaultOnly ? nullptr : find(ItemId());
    return own ? own : find(-1);
}

// Widgets that are not set leave their slot at its initial value, which does no harm because Apply
// skips the same widgets.
RewardShowcaseItemController::Colours RewardShowcaseItemController::Current() const {
    Colours out{};
    if (m_RewardBackgroundImage) out.background = m_RewardBackgroundImage->GetColor();
    if (m_RewardGlowImage) out.glow = m_RewardGlowImage->GetColor();
    if (m_SpreadStarsGlowParticleSystem) out.starsGlow = m_SpreadStarsGlowParticleSystem->StartColor();
    if (m_SpreadStarsParticleSystem) out.stars = m_SpreadStarsParticleSystem->StartColor();
    if (m_RotateParticleSystem) out.rotate = m_RotateParticleSystem->StartColor();
    return out;
}

void RewardShowcaseItemController::Apply(const Colours& colours) {
    if (m_RewardBackgroundImage) m_RewardBackgroundImage->SetColor(colours.background);
    if (m_RewardGlowImage) m_RewardGlowImage->SetColor(colours.glow);
    if (m_SpreadStarsGlowParticleSystem) m_SpreadStarsGlowParticleSystem->SetStartColor(colours.starsGlow);
    if (m_SpreadStarsParticleSystem) m_SpreadStarsParticleSystem->SetStartColor(colours.stars);
    if (m_RotateParticleSystem) m_RotateParticleSystem->SetStartColor(colours.rotate);
}

namespace {

// A template because Colours is private to the card: the card's own methods can name the type as
// an argument, this free function cannot.
template <typename Colours>
Colours ColoursOf(const RewardShowcaseSettings& entry) {
    // The values are matched by position, so their order has to follow the members of Colours.
    return {entry.m_BackgroundColor, entry.m_GlowColor, entry.m_SpreadStarsGlowParticleSystemColor,
            entry.m_SpreadStarsParticleSystemColor, entry.m_RotatePartycleSystemColor};
}

}  // namespace

engine::Routine RewardShowcaseItemController::Fade(Colours target) {
    // Read once when the fade begins, so a fade that replaces an unfinished one carries on from
    // the colours on screen without a jump.
    const Colours start = Current();
    float elapsed = 0;
    while (elapsed < kFadeSeconds) {
        // After 0.1 s of the 0.25 s fade, t is 0.4.
        const float t = std::clamp(elapsed / kFadeSeconds, 0.0f, 1.0f);
        Apply({Blend(start.background, target.background, t), Blend(start.glow, target.glow, t),
               Blend(start.starsGlow, target.starsGlow, t), Blend(start.stars, target.stars, t),
               Blend(start.rotate, target.rotate, t)});
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    // The loop ends before t reaches 1, so this last write is what lands exactly on the target.
    Apply(target);
}

void RewardShowcaseItemController::Activate() {
    Controller::Activate();
    const RewardShowcaseSettings* entry = Settings();
    if (!entry) return;
    // Two fades running together would both write the same widgets in every frame, so the earlier
    // one is stopped first.
    if (m_Fade) StopRoutine(m_Fade);
    m_Fade = StartRoutine(Fade(ColoursOf<Colours>(*entry)));
}

void RewardShowcaseItemController::Hide() {
    // Starts the slide-out and nothing more; the step moves on when the animation calls
    // AnimationEnd.
    if (m_Animator) m_Animator->SetBool("SlideOut", true);
}

void RewardShowcaseItemController::Resume() {
    Hide();
    const RewardShowcaseSettings* entry = Settings(true);
    if (!entry) return;
    if (m_Fade) StopRoutine(m_Fade);
    m_Fade = StartRoutine(Fade(ColoursOf<Colours>(*entry)));
}

void RewardShowcaseItemController::SetColoursNoLerping() {
    if (const RewardShowcaseSettings* entry = Settings()) Apply(ColoursOf<Colours>(*entry));
}

void RewardShowcaseItemController::SetResumeColoursNoLerping() {
    // The immediate counterpart of the fade in Resume; it leaves the animator alone.
    if (const RewardShowcaseSettings* entry = Settings(true)) Apply(ColoursOf<Colours>(*entry));
}

void RewardShowcaseItemController::OnImpact() {
    const RewardShowcaseSettings* entry = Settings();
    // Settings falls back to the default entry, so an item without its own entry plays the default
    // sound.
    if (entry && m_PlayClip) m_PlayClip->Play(entry->m_ImpactAudioClip);
}

void RewardShowcaseItemController::AnimationEnd() {
    GetGameObject().SetActive(false);
    // The event is static, so it reaches every listening step and does not say which card left;
    // OnCardLeft filters by its own pool.
    OnAnimationEnd.Invoke();
}

// ----- item step -----

void RewardShowcaseController::Awake() {
    // The handler captures this and the event outlives the object, so OnDestroy has to remove it
    // with the token.
    m_CardToken = RewardShowcaseItemController::OnAnimationEnd.Add([this] { OnCardLeft(); });
}

void RewardShowcaseController::OnDestroy() { RewardShowcaseItemController::OnAnimationEnd.Remove(m_CardToken); }

void RewardShowcaseController::SetClose(bool value) {
    if (m_Animator) m_Animator->SetBool("Close", value);
}

void RewardShowcaseController::Initialize(const ParamsPtr& params) {
    auto collection = std::dynamic_pointer_cast<RewardCollection>(params);
    if (!collection) {
        engine::Log::Error("[showcase] the item step needs a RewardCollection");
        return;
    }
    m_RewardCollection = collection;
    // Lets OnEnded notice that a listener has started another showcase on this same object.
    ++m_Showing;
    // Shown again from hidden, so the opening plays for this showcase too.
    if (GetGameObject().ActiveSelf()) Deactivate();
    m_Index = 0;
    m_RewardShocaseItemControllerPool.clear();
    m_CurrentRewardShocaseItemController = nullptr;
    SetClose(false);
    for (const InventoryItemPtr& item : collection->Items()) {
        engine::GameObject* copy = CopyTemplate(m_RewardShowcaseItem);
        auto* card = copy ? copy->GetComponent<RewardShowcaseItemController>() : nullptr;
        if (!card) {
            engine::Log::Error("[showcase] the item card template is not set or carries no card");
            // An item without a usable card is passed over, so the pool can be shorter than the
            // collection, and m_Index counts cards, not items.
            continue;
        }
        m_RewardShocaseItemControllerPool.emplace_back(card);
        card->Initialize(item);
    }
    if (!m_RewardShocaseItemControllerPool.empty()) {
        m_CurrentRewardShocaseItemController = m_RewardShocaseItemControllerPool.front();
        // The first card gets its colours at once, so the fade that its Activate starts has
        // nothing left to change.
        m_CurrentRewardShocaseItemController->SetColoursNoLerping();
    }
    Activate();
}

// The first reveal waits for this call from the opening animation; Initialize only prepares the
// card.
void RewardShowcaseController::OnCanInitialize() {
    if (m_CurrentRewardShocaseItemController) m_CurrentRewardShocaseItemController->Activate();
}

void RewardShowcaseController::Next() {
    if (m_CurrentRewardShocaseItemController) m_CurrentRewardShocaseItemController->Hide();
}

// Advances the step after a card's slide-out. With two cards, the first departure moves the index
// to 1 and activates the second; the next moves it to 2, which matches the pool size, so the step
// closes.
void RewardShowcaseController::OnCardLeft() {
    if (m_RewardShocaseItemControllerPool.empty()) return;  // a card of another step's showcase
    // Raised ahead of the end check, so the last card lowers the counter as well.
    OnNext.Invoke();
    const engine::Ref<RewardShowcaseItemController> left = m_CurrentRewardShocaseItemController;
    ++m_Index;
    if (left) left->Deactivate();
    if (m_Index >= static_cast<int>(m_RewardShocaseItemControllerPool.size())) {
        m_CurrentRewardShocaseItemController = nullptr;
        SetClose(true);
        return;
    }
    m_CurrentRewardShocaseItemController = m_RewardShocaseItemControllerPool[static_cast<std::size_t>(m_Index)];
    if (m_CurrentRewardShocaseItemController) m_CurrentRewardShocaseItemController->Activate();
}

// Cuts the step short by going straight to the closing animation. The remaining cards raise no
// OnNext here, and the pool stays filled until OnEnded destroys it.
void RewardShowcaseController::Exit() {
    if (m_CurrentRewardShocaseItemController) m_CurrentRewardShocaseItemController->Deactivate();
    m_CurrentRewardShocaseItemController = nullptr;
    SetClose(true);
}

// Finishes its own clean-up before the notices, because a listener may call Initialize from inside
// them and fill the pool again; clearing afterwards would destroy the new cards.
void RewardShowcaseController::OnEnded() {
    for (const auto& card : m_RewardShocaseItemControllerPool)
        if (card) engine::Destroy(&card->GetGameObject());
    m_RewardShocaseItemControllerPool.clear();
    m_CurrentRewardShocaseItemController = nullptr;
    m_Index = 0;
    // If this showcase is number 2 and a listener starts number 3, the values differ below and the
    // step stays active.
    const std::uint64_t ending = m_Showing;
    OnPoolEnded.Invoke();
    m_OnPoolEnded.Invoke();
    // Unless the end started the next showcase's item step.
    if (m_Showing == ending) Deactivate();
}

// ----- counter -----

void RewardShowcaseRemainingController::Awake() {
    // Both sources lower the same number, so from a total of 5, three cards and two heroes bring
    // it to 0 in whatever order they come. The tokens are kept because the static events would
    // otherwise call a destroyed counter.
    m_RewardToken = RewardShowcaseController::OnNext.Add([this] {
        --m_Remaining;
        Show();
    });
    m_HeroToken = HeroShowcaseController::OnNext.Add([this] {
        --m_Remaining;
        Show();
    });
}

void RewardShowcaseRemainingController::OnDestroy() {
    RewardShowcaseController::OnNext.Remove(m_RewardToken);
    HeroShowcaseController::OnNext.Remove(m_HeroToken);
}

void RewardShowcaseRemainingController::Show() {
    if (m_RemainingAmount) m_RemainingAmount->SetText(std::to_string(m_Remaining));
}

void RewardShowcaseRemainingController::Initialize(const ParamsPtr& params) {
    auto showCase = std::dynamic_pointer_cast<ShowCase>(params);
    if (!showCase) {
        engine::Log::Error("[showcase] the counter needs a ShowCase");
        return;
    }
    // Overwrites the count, so this has to run before the first reveal of the showcase; a notice
    // that came earlier would be lost.
    m_Remaining = showCase->Total();
    Show();
    Activate();
}

// ----- summary -----

void ResumeItemController::Initialize(const ParamsPtr& params) {
    auto item = std::dynamic_pointer_cast<InventoryItem>(params);
    if (!item) {
        engine::Log::Error("[showcase] a summary row needs an InventoryItem");
        return;
    }
    m_InventoryItem = item;
    if (m_SpritesContainer && m_RewardImage)
        RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_RewardImage, item->ItemId()));
    // An amount of 2.5 reads "x2.5" here, while the card shows the bare number.
    if (m_RewardAmount) m_RewardAmount->SetText("x" + GeneralNumber(item->ItemAmount()));
    const auto byId = [this](std::int32_t id) {
        return std::find_if(m_ResumeItemData.begin(), m_ResumeItemData.end(),
                            [id](const ResumeItemData& entry) { return entry.m_Id == id; });
    };
    auto entry = byId(item->ItemId());
    // Falls back as the card settings do: own id, then -1. With neither, the box keeps the sprite
    // it has.
    if (entry == m_ResumeItemData.end()) entry = byId(-1);
    if (entry != m_ResumeItemData.end() && m_BoxImage) m_BoxImage->SetSpriteId(entry->m_BoxSprite);
    Activate();
}

void ResumeHeroController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero) {
        engine::Log::Error("[showcase] a summary row needs a Hero");
        return;
    }
    m_Hero = hero;
    if (m_SpritesContainer && m_RewardImage)
        RoutineUtility::ExecuteRoutine(hero->HasSkin()
                                           ? m_SpritesContainer->SetHeroSkinSprite(m_RewardImage, hero, false)
                                           : m_SpritesContainer->SetHeroDefaultSprite(m_RewardImage, hero));
    if (m_HeroName) m_HeroName->SetText(hero->Name());
    if (m_HeroRarity) {
        // A hero with a skin shows no rarity, so the label is switched off rather than left with
        // the template's text. It is switched on again otherwise, which keeps a second Initialize
        // on the same row correct.
        m_HeroRarity->SetEnabled(!hero->HasSkin());
        if (!hero->HasSkin()) {
            // Reading the rarity name may throw. Catching it here costs the row its rarity text
            // only; without it the row would not reach Activate and the list would stop at this
            // hero.
            try {
                m_HeroRarity->SetText(hero->RarityNameNormalize());
            } catch (const std::exception& error) {
                engine::Log::Error(std::string("[showcase] a won hero's rarity does not read: ") + error.what());
            }
        }
    }
    Activate();
}

void ResumeShowcaseListController::Initialize(const ParamsPtr& params) {
    auto showCase = std::dynamic_pointer_cast<ShowCase>(params);
    if (!showCase) {
        engine::Log::Error("[showcase] the summary needs a ShowCase");
        return;
    }
    // Rows of an earlier summary go first, or a second showing would add its rows to the old ones.
    for (const auto& row : m_Pool)
        if (row) engine::Destroy(row.Get());
    m_Pool.clear();
    for (const InventoryItemPtr& entry : showCase->RewardCollection()->SumRewards()) {
        engine::GameObject* row = CopyTemplate(m_ResumeRewardItemTemplate);
        if (!row) continue;
        // Pooled before the controller is looked up, so a row whose template carries none is still
        // destroyed next time.
        m_Pool.emplace_back(row);
        if (auto* controller = row->GetComponent<ResumeItemController>()) controller->Initialize(entry);
    }
    // Heroes use a template of their own and are added after the rewards, so they follow them in
    // m_Pool too.
    for (const HeroPtr& hero : showCase->HeroCollection()->Heros()) {
        engine::GameObject* row = CopyTemplate(m_ResumeHeroItemTemplate);
        if (!row) continue;
        m_Pool.emplace_back(row);
        if (auto* controller = row->GetComponent<ResumeHeroController>()) controller->Initialize(hero);
    }
    Activate();
}

}  // namespace zk::Zentrik
