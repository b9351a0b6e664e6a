#pragma once
// The showcase's item step: one card per won item, revealed one at a time, with the counter of reveals left
// and the summary shown on a skip. The designers' animations call back OnCanInitialize, OnEnded (step),
// OnImpact and AnimationEnd (card); code sets the bools "Close" (step) and "SlideOut" (card).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/LocalizationController.hpp"
#include "framework/PlayClip.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/RewardCollections.hpp"

namespace zk::Zentrik {

// The colours and impact sound of the cards of one item id; id -1 is the default entry.
struct RewardShowcaseSettings {
    std::int32_t m_RewardId = -1;
    engine::Color m_BackgroundColor = engine::Color::White();
    engine::Color m_GlowColor = engine::Color::White();
    engine::Color m_SpreadStarsGlowParticleSystemColor = engine::Color::White();
    engine::Color m_SpreadStarsParticleSystemColor = engine::Color::White();
    engine::Color m_RotatePartycleSystemColor = engine::Color::White();
    engine::AudioClip m_ImpactAudioClip;
};

// The amount in the general numeric form: 100 as "100", 2.5 as "2.5".
std::string GeneralNumber(float amount);

class RewardShowcaseItemController : public Controller {
public:
    // A card has slid out (its object already inactive).
    static inline engine::Event<> OnAnimationEnd;

    // Designer-set.
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_RewardImage;
    engine::Ref<engine::Text> m_RewardAmount;
    engine::Ref<LocalizationController> m_RewardName;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::Image> m_RewardBackgroundImage;
    engine::Ref<engine::Image> m_RewardGlowImage;
    engine::Ref<engine::ParticleSystem> m_SpreadStarsGlowParticleSystem;
    engine::Ref<engine::ParticleSystem> m_SpreadStarsParticleSystem;
    engine::Ref<engine::ParticleSystem> m_RotateParticleSystem;
    engine::Ref<PlayClip> m_PlayClip;
    std::vector<RewardShowcaseSettings> m_RewardSettings;

    InventoryItemPtr m_InventoryItem;

    static constexpr float kFadeSeconds = 0.25f;

    using Controller::Initialize;
    // An InventoryItem: its picture, amount and name; anything else is an error line.
    void Initialize(const ParamsPtr& params) override;
    // Shows the card and fades its colours towards its entry's.
    void Activate() override;
    void Hide();
    // Slides out, fading towards the default entry's colours.
    void Resume();
    void SetColoursNoLerping();
    void SetResumeColoursNoLerping();
    // Animation events.
    void OnImpact();
    void AnimationEnd();
    [[nodiscard]] std::int32_t ItemId() const { return m_InventoryItem ? m_InventoryItem->ItemId() : -1; }

    // The entry of the item id, else the default one; nullptr when the designers set neither.
    [[nodiscard]] const RewardShowcaseSettings* Settings(bool defaultOnly = false) const;

private:
    struct Colours {
        engine::Color background, glow, starsGlow, stars, rotate;
    };
    [[nodiscard]] Colours Current() const;
    void Apply(const Colours& colours);
    engine::Routine Fade(Colours target);
    engine::RoutineId m_Fade = 0;
};

class RewardShowcaseController : public Controller {
public:
    // Once per item step, at the end of its closing (before m_OnPoolEnded).
    static inline engine::Event<> OnPoolEnded;
    // A card has been revealed and left.
    static inline engine::Event<> OnNext;
    engine::Event<> m_OnPoolEnded;

    // Designer-set.
    engine::Ref<engine::GameObject> m_RewardShowcaseItem;
    engine::Ref<engine::Animator> m_Animator;

    int m_Index = 0;
    engine::Ref<RewardShowcaseItemController> m_CurrentRewardShocaseItemController;
    std::vector<engine::Ref<RewardShowcaseItemController>> m_RewardShocaseItemControllerPool;
    std::shared_ptr<RewardCollection> m_RewardCollection;

    using Controller::Initialize;
    // A RewardCollection: one card per item of Items() (the showcase passes its card collection).
    void Initialize(const ParamsPtr& params) override;
    void Next();
    void Exit();
    // Animation events of the step.
    void OnCanInitialize();
    void OnEnded();

protected:
    // When created: listens to the cards' slide-out notice.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnCardLeft();
    void SetClose(bool value);
    engine::EventToken m_CardToken = 0;
    std::uint64_t m_Showing = 0;
};

class RewardShowcaseRemainingController : public Controller {
public:
    engine::Ref<engine::Text> m_RemainingAmount;
    int m_Remaining = 0;

    using Controller::Initialize;
    // A ShowCase: counts down from its Total().
    void Initialize(const ParamsPtr& params) override;

protected:
    // When created: listens to the item step's and the hero stage's OnNext.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void Show();
    engine::EventToken m_RewardToken = 0;
    engine::EventToken m_HeroToken = 0;
};

// The frame sprite of the summary rows of one item id; -1 is the default entry.
struct ResumeItemData {
    std::int32_t m_Id = -1;
    std::string m_BoxSprite;
};

class ResumeItemController : public Controller {
public:
    engine::Ref<engine::Image> m_BoxImage;
    engine::Ref<engine::Image> m_RewardImage;
    engine::Ref<engine::Text> m_RewardAmount;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    std::vector<ResumeItemData> m_ResumeItemData;
    InventoryItemPtr m_InventoryItem;

    using Controller::Initialize;
    // A merged InventoryItem.
    void Initialize(const ParamsPtr& params) override;
};

class ResumeHeroController : public Controller {
public:
    engine::Ref<engine::Image> m_RewardImage;
    engine::Ref<engine::Text> m_HeroName;
    engine::Ref<engine::Text> m_HeroRarity;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    HeroPtr m_Hero;

    using Controller::Initialize;
    // A Hero.
    void Initialize(const ParamsPtr& params) override;
};

class ResumeShowcaseListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ResumeRewardItemTemplate;
    engine::Ref<engine::GameObject> m_ResumeHeroItemTemplate;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;

    using Controller::Initialize;
    // A ShowCase: one row per merged reward, then one per hero.
    void Initialize(const ParamsPtr& params) override;
};

// A copy of a template at the template's own place under its parent; nullptr without a template.
engine::GameObject* CopyTemplate(const engine::Ref<engine::GameObject>& original);

}  // namespace zk::Zentrik
