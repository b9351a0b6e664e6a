#pragma once
// The showcase's hero stage: each won hero or skin in turn, a character as its display figure, a weapon or
// complement on the weapon display, with its name and a background coloured by rarity. The leave animation
// (bool "Exit" on both animators) calls OnAnimationEnd back. The hero refresher listens to OnPoolEnded.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/Hero.hpp"
#include "shop/RewardCollections.hpp"

namespace zk::Zentrik {

class HeroShowcaseContainerController : public Controller {
public:
    engine::Vector3 m_CharacterPosition{};
    engine::Vector3 m_WeaponPosition{};
    engine::Ref<engine::Transform> m_ContainerTransform;

    using Controller::Initialize;
    // A Hero: the loaded notices, then the container moved to the character or the weapon spot.
    void Initialize(const ParamsPtr& params) override;
};

class HeroShowcaseRarityBackgroundController : public Controller {
public:
    std::vector<HeroRarityBackground> m_HeroRarityBackgrounds;
    engine::Ref<engine::Image> m_Background;
    engine::Ref<engine::Image> m_Glow;
    engine::Color m_SkinBackground = engine::Color::White();

    using Controller::Initialize;
    // A Hero: background by rarity (the skin colour behind a skin), glow by rarity. A rarity without an entry
    // leaves the colours as they are.
    void Initialize(const ParamsPtr& params) override;
};

class HeroShowcaseController : public Controller {
public:
    // The stage has presented its last hero, or was left by a skip (before m_OnPoolEnded).
    static inline engine::Event<> OnPoolEnded;
    // The stage moved on from a hero it presented.
    static inline engine::Event<> OnNext;
    engine::Event<> m_OnPoolEnded;

    // The layer of every showcase model (the showcase camera's).
    static constexpr int kShowcaseLayer = 21;

    // Designer-set.
    engine::Ref<engine::Text> m_HeroName;
    engine::Ref<engine::GameObject> m_ConfigureDumbWeapon;
    engine::Ref<HeroShowcaseRarityBackgroundController> m_HeroShowcaseRarityBackgroundController;
    engine::Ref<engine::GameObject> m_HeroContainer;
    engine::Ref<engine::Animator> m_CanvasAnimator;
    engine::Ref<engine::Animator> m_HeroAnimator;
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_Position;
    engine::Ref<HeroShowcaseContainerController> m_HeroShowcaseContainerController;

    engine::Ref<DumbCharacterController> m_DumbCharacterController;
    // The hero on the weapon display, when one is.
    HeroPtr m_WeaponHero;
    std::vector<HeroPtr> m_Heros;
    int m_Index = 0;
    HeroPtr m_CurrentHero;
    bool m_Resume = false;
    // Counts the stage's starts, so a figure that loads after the stage moved on is not shown.
    std::uint64_t m_Showing = 0;

    using Controller::Initialize;
    // A HeroCollection: presents its heroes (a copy of the list) from the first; returns before the first
    // model has loaded.
    void Initialize(const ParamsPtr& params) override;
    // Puts one hero on the stage; fails when its figure cannot be loaded.
    engine::Task<void> SetHero(HeroPtr hero);
    void Next();
    void Exit();
    // With clear true: leaves the stage for good (a skip); the end notices follow the leave animation.
    void Exit(bool clear);
    // The leave animation's event.
    void OnAnimationEnd();
    static void SetLayerRecursively(engine::GameObject* object, int layer);

private:
    void SetExit(bool value);
    static engine::FireAndForget Present(engine::Ref<HeroShowcaseController> self, HeroPtr hero, bool first);
    void End();
    bool m_SkipEnded = false;
};

}  // namespace zk::Zentrik
