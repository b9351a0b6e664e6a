#pragma once
// The hero screen's logic: slot and hero choice with the display figure (HeroService), the shown hero's skins
// (HeroSkinService), saving the loadout (HeroArmyUpdater), recharging an NFT hero (HeroChargerService), revealing
// the screen once its widgets are in (HeroLoaderService) and reloading the owned heroes after a box or a reveal
// (HeroRefresherService). A card press only changes the loadout kept under "army"; nothing is sent until the
// save control runs HeroArmyUpdater::Save.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/HeroesArmy.hpp"
#include "heroes/HeroesCollection.hpp"
#include "heroes/display/HeroStats.hpp"

namespace zk {

class HeroGridController;
class HeroArmyController;
class HeroSkinController;
class HeroSkinService;

class HeroService : public Service {
public:
    engine::Ref<HeroGridController> m_HeroGridController;
    engine::Ref<HeroArmyController> m_HeroArmyController;
    engine::Ref<HeroStats> m_HeroStats;
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_Position;
    engine::Ref<engine::GameObject> m_ChargeEnergy;
    engine::Ref<HeroSkinService> m_HeroSkinService;
    engine::Ref<DependencyInjector> m_DependencyInjector;

    // The display figure shown now; none between a character change and the end of its load.
    engine::Ref<DumbCharacterController> m_DumbCharacterController;

    // The slot the grid is filling: CHARACTER when the screen opens and again when it closes.
    static inline Zentrik::HeroArmySlot SelectedArmySlot = Zentrik::HeroArmySlot::CHARACTER;
    // The loadout under "army" was changed on this screen (a hero or a skin) and is not saved yet.
    static inline engine::Event<> OnArmyChanged;

    void OnHeroArmySelected(Zentrik::HeroArmySlot slot);
    void OnHeroSelected(const Zentrik::HeroPtr& hero);
    void OnSkinSelected(const Zentrik::HeroPtr& hero, const std::shared_ptr<Zentrik::HeroSkin>& skin);
    void OnCharacterSkinSelected(const Zentrik::HeroPtr& hero, const std::shared_ptr<Zentrik::HeroSkin>& skin);
    void OnWeaponSkinSelected(const Zentrik::HeroPtr& weapon, const std::shared_ptr<Zentrik::HeroSkin>& skin);
    // Replaces the display figure (the earlier load is superseded, not cancelled).
    void ChangeHero(const Zentrik::HeroPtr& character, const std::shared_ptr<Zentrik::HeroesArmy>& army);
    void ChangeDumb(const std::shared_ptr<Zentrik::HeroesArmy>& army, const Zentrik::HeroPtr& selected);
    void ChangeWeapon(const Zentrik::HeroPtr& weapon);

    // The figure's load has settled (made, or failed) since the last change; for the scene and tests.
    [[nodiscard]] bool FigureSettled() const { return m_FigureSettled; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::FireAndForget Open(engine::Ref<HeroService> self);
    static engine::FireAndForget LoadFigure(engine::Ref<HeroService> self, std::uint64_t load,
                                            Zentrik::HeroPtr character, std::shared_ptr<Zentrik::HeroesArmy> army);
    static engine::FireAndForget MarkSeen(engine::Ref<HeroService> self, Zentrik::HeroPtr hero);
    void MakeFigure(const engine::TemplateAsset& figure, const std::shared_ptr<Zentrik::HeroesArmy>& army);
    void DestroyFigure();
    void FillGrid();
    // Shows the charge button for an NFT hero whose energy is spent (and, when asked, which may charge now).
    void ShowChargeFor(const Zentrik::HeroPtr& hero, bool askCanCharge);

    std::uint64_t m_FigureLoad = 0;
    bool m_FigureSettled = false;
    bool m_Destroyed = false;
};

class HeroSkinService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<HeroSkinController> m_HeroSkinController;

    void OnHeroSelected(const Zentrik::HeroPtr& hero);
    void OnHeroArmySelected(Zentrik::HeroArmySlot slot);
    void Execute(const Zentrik::HeroPtr& hero) { OnHeroSelected(hero); }
    void OnSkinSelected(const Zentrik::HeroPtr& /*hero*/, const std::shared_ptr<Zentrik::HeroSkin>& /*skin*/) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::FireAndForget ShowSkins(engine::Ref<HeroSkinService> self, Zentrik::HeroPtr hero);
    std::uint64_t m_Shown = 0;
};

// Saves the loadout. A change made on the screen marks it unsaved until a save succeeds; a failed save is told
// to the player and the mark stays, so the player knows the backend still holds the earlier loadout.
class HeroArmyUpdater : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::Button> m_Button;           // optional: the save button
    engine::Ref<engine::GameObject> m_UnsavedMark;  // optional: shown while the loadout is unsaved

    static constexpr const char* kSaveFailedTitle = "Loadout not saved";

    // Bound to the save control.
    void Save();
    engine::Task<void> Execute();
    [[nodiscard]] bool Unsaved() const { return m_Unsaved; }
    void MarkUnsaved();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Task<void> Run(engine::Ref<HeroArmyUpdater> self);
    void SetUnsaved(bool unsaved);
    bool m_Unsaved = false;
    std::uint64_t m_Changes = 0;
};

class HeroChargerService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<engine::GameObject> m_EnergyAnimation;
    engine::Ref<engine::GameObject> m_ChargeButton;

    Zentrik::HeroPtr m_SelectedHero;

    // The charged hero as the backend now has it (none when the fresh list lacks it).
    static inline engine::Event<const Zentrik::HeroPtr&> OnHeroCharged;

    // Bound to the charge button.
    void Execute();
    engine::Task<void> Charge();
    void OnHeroSelected(const Zentrik::HeroPtr& hero) { m_SelectedHero = hero; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Task<void> Run(engine::Ref<HeroChargerService> self, Zentrik::HeroPtr hero);
};

class HeroLoaderService : public Service {
public:
    engine::Ref<engine::Animator> m_Animator;
    std::vector<engine::Ref<Controller>> m_ControllersToAwait;

    std::int32_t m_CurrentLoaded = 0;

    void OnControllerLoaded(Controller& controller);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine FireLoad();
    int m_LoadHash = 0;
};

class HeroRefresherService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;

    void OnBoxOpened() { engine::Forget(RefreshHeroes()); }
    void OnPoolEnded() { engine::Forget(RefreshHeroes()); }
    // Reads the owned heroes again and stores them under "heroes".
    engine::Task<void> RefreshHeroes();

protected:
    void Awake() override;
    void OnDestroy() override;
};

class NewHeroPoolService : public engine::Behaviour {};

// Reads the owned heroes and stores them under "heroes" (the refresher, the seen mark and the charge share it).
engine::Task<std::shared_ptr<Zentrik::HeroesCollection>> ReloadStoredHeroes(engine::Ref<DependencyInjector> injector);

}  // namespace zk
