#pragma once
// A weapon model shown alone (the shop preview): the model of the kept hero's weapon, chosen from the designer data
// by series and asset code, placed at the parent's origin on the view's render layer, spinning when asked.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "heroes/DumbCharacterController.hpp"

namespace zk {

// Turns its object about its own vertical axis every frame.
class DumbWeaponSpin : public engine::Behaviour {
public:
    float m_DegreesPerSecond = 30;

protected:
    // Every frame.
    void Update() override;
};

class DumbWeaponController : public engine::Behaviour {
public:
    // Designer-set.
    std::vector<DumbWeaponDataSerieCollection> m_DumbWeaponDataSerieCollections;
    engine::Ref<engine::Transform> m_WeaponParent;
    int m_Layer = 21;
    bool m_Rotate = false;

    // Keeps the hero whose weapon is shown the next time the controller is enabled.
    void SetHero(Zentrik::HeroPtr hero) { m_CurrentHero = std::move(hero); }
    // Removes the model shown and forgets it and the kept hero.
    void Reset();

    [[nodiscard]] engine::GameObject* CurrentWeapon() const { return m_CurrentWeapon.Get(); }

protected:
    // Once, at creation: builds the series map (two collections of one series fail the creation).
    void Awake() override;
    // Each time it is enabled: with a kept hero, shows its weapon's model (over later frames).
    void OnEnable() override;

private:
    engine::Routine Show(Zentrik::HeroPtr hero);

    DumbWeaponSeries m_Series;
    engine::Ref<engine::GameObject> m_CurrentWeapon;
    Zentrik::HeroPtr m_CurrentHero;
};

}  // namespace zk
