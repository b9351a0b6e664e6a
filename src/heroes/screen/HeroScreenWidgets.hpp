#pragma once
// The hero screen's widgets: the four loadout slots, the hero grid (one group per rarity class with a rarity
// filter), the hero cards with picture, rarity background, energy bar and selection sound, the skin chooser and
// the recharge animation. The grid makes its groups, and the groups their cards, from templates in the scene.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SoundList.hpp"
#include "framework/SpritesContainer.hpp"
#include "heroes/HeroArmySlotController.hpp"
#include "heroes/HeroSkinCollection.hpp"
#include "heroes/HeroesArmy.hpp"
#include "heroes/HeroesCollection.hpp"

namespace zk {

class HeroCardUsageController;

// The loadout's four slot widgets.
class HeroArmyController : public Controller {
public:
    engine::Ref<HeroArmySlotController> m_CharacterHeroArmySlotController;
    engine::Ref<HeroArmySlotController> m_PrimaryHeroArmySlotController;
    engine::Ref<HeroArmySlotController> m_SecondaryHeroArmySlotController;
    engine::Ref<HeroArmySlotController> m_ComplementHeroArmySlotController;

    using Controller::Initialize;
    // A HeroesArmy: each slot widget shows its hero, then the loaded report. Anything else is ignored.
    void Initialize(const ParamsPtr& params) override;
};

class HeroCardImageController : public Controller {
public:
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_CharacterImage;
    engine::Ref<engine::Image> m_WeaponImage;
    Zentrik::HeroPtr m_Hero;

    using Controller::Initialize;
    // The "SX" look of the hero's model (characters as idle figures, the rest as weapons), whatever skin it wears.
    void Initialize(const ParamsPtr& params) override;
};

class HeroCardBackgroundController : public Controller {
public:
    engine::Ref<engine::Image> m_Background;
    engine::Ref<engine::Image> m_Glow;
    // By rarity class 0 to 5.
    std::vector<std::string> m_Backgrounds;
    std::vector<engine::Color> m_GlowColors;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// The energy bar of a card; every live bar answers a charge notice.
class HeroCardUsageController : public Controller {
public:
    engine::Ref<engine::Slider> m_SliderUsages;
    engine::Ref<engine::Text> m_TextUsages;  // optional

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    // The charge notice: the charged hero's energy, whichever hero this bar's card shows.
    void OnHeroCharged(const Zentrik::HeroPtr& hero) { Initialize(hero); }

protected:
    void Awake() override;
    void OnDestroy() override;
};

class HeroCardController : public Controller {
public:
    engine::Ref<engine::Text> m_Name;
    engine::Ref<engine::Text> m_Global;
    engine::Ref<engine::GameObject> m_CryptoIndicator;
    engine::Ref<HeroCardImageController> m_HeroCardImageController;
    engine::Ref<HeroCardBackgroundController> m_HeroCardBackgroundController;
    engine::Ref<HeroCardUsageController> m_HeroCardUsageController;
    engine::Ref<engine::GameObject> m_SelectedOverlay;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<HeroSelectedSounds> m_HeroSounds;
    engine::Ref<WeaponReloadSounds> m_ReloadSounds;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<engine::GameObject> m_Unseen;  // the "new" badge

    Zentrik::HeroPtr m_Hero;
    bool m_Initialized = false;

    // A card pressed.
    static inline engine::Event<const Zentrik::HeroPtr&> OnSelect;

    using Controller::Initialize;
    // A Hero. Name, overall stat, picture, background and energy bar are set on the first initialisation only.
    void Initialize(const ParamsPtr& params) override;
    // The selected overlay shown; the card can no longer be pressed.
    void SetSelected();
    void PlayHeroSound();
    // Bound to the card's press.
    void Select();

protected:
    void OnDestroy() override;

private:
    engine::EventToken m_SoundListener = 0;
};

// One rarity class of the grid: its cards, and the rarity filter that shows it.
class HeroRarityGroupController : public Controller {
public:
    engine::Ref<engine::GameObject> m_HeroCard;  // the card template
    engine::Ref<engine::Dropdown> m_Dropdown;
    std::vector<engine::Ref<engine::GameObject>> m_RarityLabels;  // by rarity class

    std::int32_t m_Rarity = 0;
    std::map<std::string, engine::Ref<HeroCardController>> m_HeroCardControllerPool;  // by hero id

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Initialize(std::int32_t rarity, const std::vector<Zentrik::HeroPtr>& heroes);
    // Entry 0 shows every group; entry n only the group of class n - 1.
    void OnValueChanged(int value);

protected:
    void OnDestroy() override;

private:
    std::vector<engine::EventToken> m_FilterListeners;
};

class HeroGridController : public Controller {
public:
    engine::Ref<engine::GameObject> m_HeroRarityGroup;  // the group template
    // The screen's one rarity filter, handed to every group made (a copy keeps no reference outside itself).
    engine::Ref<engine::Dropdown> m_RarityFilter;

    using Groups = std::map<std::int32_t, engine::Ref<HeroRarityGroupController>>;
    Groups m_Groups;                                       // the one-parameter form
    std::map<Zentrik::HeroArmySlot, Groups> m_SlotGroups;  // the form the screen uses

    using Controller::Initialize;
    // A HeroesCollection: one group per rarity class, then the loaded report.
    void Initialize(const ParamsPtr& params) override;
    // [HeroesCollection, NativeTypeControllerParams<HeroArmySlot>]: the slot's groups; no loaded report.
    void Initialize(const std::vector<ParamsPtr>& params) override;
    // Hides every group of every other slot.
    void DisableCurrents(Zentrik::HeroArmySlot slot);

private:
    void Fill(Groups& groups, const Zentrik::HeroesCollection& heroes, const std::string& names);
};

class HeroSkinController : public Controller {
public:
    engine::Ref<engine::GameObject> m_SelectSkinButton;

    std::shared_ptr<Zentrik::HeroSkinCollection> m_HeroSkinCollection;
    Zentrik::HeroPtr m_Hero;
    std::int32_t m_CurrentSkinIndex = 0;

    // A skin chosen; none is the hero's own look.
    static inline engine::Event<const Zentrik::HeroPtr&, const std::shared_ptr<Zentrik::HeroSkin>&> OnSkinSelected;

    using Controller::Initialize;
    // [HeroSkinCollection, Hero]; no loaded report.
    void Initialize(const std::vector<ParamsPtr>& params) override;
    // Bound to the skin button: every distinct skin in order, then the hero's own look, then again.
    void Next();
};

class HeroUsageAnimationController : public Controller {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    // The animation's end event.
    void OnEndAnimation();
};

}  // namespace zk
