/*
 * Keeps the hero screen in step with the stored loadout: the figure, the hero grid, the skin
 * chooser, the charge mark and the unsaved mark. Clicks on cards, skins and slots arrive as shared
 * events; the handlers change the loadout held in SharedData, store it back and raise
 * OnArmyChanged, which in turn sets the unsaved mark. Loading, saving and charging run as
 * coroutines that hold a Ref to their service and test it before touching the service again,
 * because the screen may be gone by then. Where a newer request can overtake an older one, a
 * counter taken before the wait tells which result still counts. After a charge, or once a hero is
 * marked seen, the heroes are fetched and stored anew.
 */
#include "heroes/screen/HeroScreenServices.hpp"

#include <exception>
#include <utility>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/Params.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/HeroesRepository.hpp"
#include "heroes/OpenBoxService.hpp"
#include "heroes/screen/HeroScreenWidgets.hpp"
#include "shop/HeroShowcaseController.hpp"

namespace zk {

using Zentrik::HeroArmySlot;
using Zentrik::HeroesArmy;
using Zentrik::HeroesCollection;
using Zentrik::HeroPtr;
using Zentrik::HeroSkin;

namespace {

// Looked up at each use instead of being kept in a field, so the services here work on the same
// stored loadout. Callers test for null.
std::shared_ptr<HeroesArmy> StoredArmy() { return SharedData<HeroesArmy>::Instance().GetStored(SharedDataKeys::Army); }

std::shared_ptr<HeroesCollection> StoredHeroes() {
    return SharedData<HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes);
}

void StoreArmy(const std::shared_ptr<HeroesArmy>& army) {
    SharedData<HeroesArmy>::Instance().Store(SharedDataKeys::Army, army);
}

// Callers treat null as an empty slot; a value outside the four enumerators gives null too.
HeroPtr HeroOfSlot(const HeroesArmy& army, HeroArmySlot slot) {
    switch (slot) {
        case HeroArmySlot::CHARACTER:
            return army.Character();
        case HeroArmySlot::PRIMARY:
            return army.Primary();
        case HeroArmySlot::SECONDARY:
            return army.Secondary();
        case HeroArmySlot::COMPLEMENT:
            return army.Complement();
    }
    return nullptr;
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Gives null, after logging who asked, both when the injector is unset and when it has no such use
// case, so the caller must test the result.
template <typename UseCase>
UseCase* Find(const engine::Ref<DependencyInjector>& injector, const char* who) {
    UseCase* found = injector ? injector->Get<UseCase>() : nullptr;
    if (!found) engine::Log::Error(std::string("[heroes] ") + who + " has no use case it needs in its injector");
    return found;
}

}  // namespace

// Takes the injector by value so the coroutine owns its copy while it waits. Nothing is caught
// here: a failure goes to whoever awaits the task. A null result leaves the stored collection as
// it was and is returned as null.
engine::Task<std::shared_ptr<HeroesCollection>> ReloadStoredHeroes(engine::Ref<DependencyInjector> injector) {
    Zentrik::HeroesFinder& finder =
        RequireReference(injector, "the hero screen's injector").Require<Zentrik::HeroesFinder>();
    engine::Task<std::shared_ptr<HeroesCollection>> found = finder.Execute();
    std::shared_ptr<HeroesCollection> heroes = co_await found;
    if (heroes) SharedData<HeroesCollection>::Instance().Store(SharedDataKeys::Heroes, heroes);
    co_return heroes;
}

// ---- HeroService.

void HeroService::Start() {
    HeroSkinController::OnSkinSelected.Add(this, &HeroService::OnSkinSelected);
    HeroCardController::OnSelect.Add(this, &HeroService::OnHeroSelected);
    HeroArmySlotController::OnArmySlotSelected.Add(this, &HeroService::OnHeroArmySelected);
    Open(engine::Ref<HeroService>(this));
}

void HeroService::OnDestroy() {
    // The events are shared and outlive this screen, so each subscription made in Start needs its
    // matching Remove here.
    HeroSkinController::OnSkinSelected.Remove(this, &HeroService::OnSkinSelected);
    HeroCardController::OnSelect.Remove(this, &HeroService::OnHeroSelected);
    HeroArmySlotController::OnArmySlotSelected.Remove(this, &HeroService::OnHeroArmySelected);
    SelectedArmySlot = HeroArmySlot::CHARACTER;
    // LoadFigure tests this flag besides its Ref, so a load that ends after this point makes no
    // figure.
    m_Destroyed = true;
}

// Checks the stored data, loads the character's figure, and only then fills the rest of the screen
// through the same handlers that clicks use.
engine::FireAndForget HeroService::Open(engine::Ref<HeroService> self) {
    SelectedArmySlot = HeroArmySlot::CHARACTER;
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    if (!army || !army->Character() || !StoredHeroes()) {
        engine::Log::Error("[heroes] the hero screen opened without a stored loadout or heroes");
        co_return;
    }
    const HeroPtr character = army->Character();
    AddressablesCache* cache = AddressablesCache::Instance();
    AddressablesCache::TemplatePtr figure;
    try {
        if (!cache) throw UnsetReference("no AddressablesCache");
        const std::string key = DumbCharacterController::TemplateKey(*character);
        engine::Task<AddressablesCache::TemplatePtr> load = cache->LoadTask(key);
        AddressablesCache::TemplatePtr loaded = co_await load;
        figure = std::move(loaded);
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[heroes] the hero screen's figure did not load: ") + failure.what());
    }
    // Without a figure the remaining steps are skipped too, so slots, grid and skins stay
    // unfilled.
    if (!self || !figure) co_return;
    self->MakeFigure(*figure, army);
    if (HeroArmyController* slots = self->m_HeroArmyController.Get()) slots->Initialize(army);
    self->FillGrid();
    // While the CHARACTER slot is still selected this puts the same hero back in its place, so
    // OnArmyChanged stays silent and opening the screen does not mark the loadout unsaved.
    self->OnHeroSelected(character);
    self->OnHeroArmySelected(SelectedArmySlot);
    // Comes after OnHeroSelected, whose ChangeDumb sets the charge mark without asking CanCharge;
    // this stricter call must have the last word.
    self->ShowChargeFor(character, true);
    // Called directly because no card has been clicked yet, so the skin service has had no event
    // to react to.
    if (HeroSkinService* skins = self->m_HeroSkinService.Get()) skins->OnHeroSelected(character);
}

// Reads the stored collection on each call, so calling it after ReloadStoredHeroes is enough to
// show the reloaded heroes.
void HeroService::FillGrid() {
    std::shared_ptr<HeroesCollection> heroes = StoredHeroes();
    HeroGridController* grid = m_HeroGridController.Get();
    if (!grid || !heroes) return;
    grid->Initialize(
        std::vector<ParamsPtr>{heroes->FilterByArmySlot(SelectedArmySlot),
                               std::make_shared<NativeTypeControllerParams<HeroArmySlot>>(SelectedArmySlot)});
}

void HeroService::OnHeroArmySelected(HeroArmySlot slot) {
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    // Must be set before FillGrid, which filters the heroes by this slot.
    SelectedArmySlot = slot;
    FillGrid();
    if (HeroGridController* grid = m_HeroGridController.Get()) grid->Activate();
    if (!army) return;
    HeroPtr hero = HeroOfSlot(*army, slot);
    if (m_HeroStats) m_HeroStats->SetHero(hero);
    // A character must not reach ChangeWeapon, which would configure it on the figure as a weapon.
    if (slot != HeroArmySlot::CHARACTER && hero) ChangeWeapon(hero);
}

// Puts the hero into the selected slot of the stored loadout, then refreshes what depends on it.
// ChangeDumb reacts only to characters and ChangeWeapon is called only for the others, so one
// selection takes one of the two paths.
void HeroService::OnHeroSelected(const HeroPtr& hero) {
    if (!hero) return;
    if (m_HeroStats) m_HeroStats->SetHero(hero);
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    if (!army) return;
    try {
        // Read before Update overwrites the slot; the comparison below needs the earlier hero.
        const HeroPtr before = HeroOfSlot(*army, SelectedArmySlot);
        army->Update(SelectedArmySlot, hero);
        StoreArmy(army);
        // Compares ids as well as pointers, because a reload can bring the same hero as a new
        // object. Say the slot holds id "7": choosing another object with id "7" raises nothing,
        // while id "8", or any hero put into an empty slot, raises the event.
        if (before != hero && (!before || before->Id() != hero->Id())) OnArmyChanged.Invoke();
        if (HeroArmyController* slots = m_HeroArmyController.Get()) slots->Initialize(army);
        ChangeDumb(army, hero);
        FillGrid();
        if (!hero->IsCharacter()) ChangeWeapon(hero);
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] hero '" + hero->Id() + "' was not put into the loadout: " + failure.what());
        // A hero that could not be put into the loadout is not marked as seen either.
        return;
    }
    if (hero->Unseen()) MarkSeen(engine::Ref<HeroService>(this), hero);
}

engine::FireAndForget HeroService::MarkSeen(engine::Ref<HeroService> self, HeroPtr hero) {
    auto* seer = Find<Zentrik::HeroesSeer>(self->m_DependencyInjector, "HeroService");
    if (!seer) co_return;
    // Copied before the first wait, so the reload can still run if the service has been destroyed
    // meanwhile.
    engine::Ref<DependencyInjector> injector = self->m_DependencyInjector;
    try {
        engine::Task<void> seen = seer->Execute(hero);
        co_await seen;
        engine::Task<std::shared_ptr<HeroesCollection>> reload = ReloadStoredHeroes(injector);
        co_await reload;
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] hero '" + hero->Id() + "' was not marked seen: " + failure.what());
        co_return;
    }
    // The cards take the heroes as the backend now has them (the "new" badge goes).
    if (self) self->FillGrid();
}

// Rebuilds the figure for a newly chosen character. The old figure is removed before the load
// starts, so none is shown while the new one loads.
void HeroService::ChangeDumb(const std::shared_ptr<HeroesArmy>& army, const HeroPtr& selected) {
    if (!army || !selected || !selected->IsCharacter()) return;
    if (SelectedArmySlot != HeroArmySlot::CHARACTER && SelectedArmySlot != HeroArmySlot::PRIMARY) return;
    DestroyFigure();
    ChangeHero(army->Character(), army);
    ShowChargeFor(army->Character(), false);
}

void HeroService::ChangeHero(const HeroPtr& character, const std::shared_ptr<HeroesArmy>& army) {
    m_FigureSettled = false;
    // The raised number makes earlier loads stale. With two quick changes numbered 4 and 5, load 4
    // finds m_FigureLoad at 5 when it ends and stops, whichever of them finishes first.
    LoadFigure(engine::Ref<HeroService>(this), ++m_FigureLoad, character, army);
}

engine::FireAndForget HeroService::LoadFigure(engine::Ref<HeroService> self, std::uint64_t load, HeroPtr character,
                                              std::shared_ptr<HeroesArmy> army) {
    AddressablesCache* cache = AddressablesCache::Instance();
    AddressablesCache::TemplatePtr figure;
    try {
        if (!cache) throw UnsetReference("no AddressablesCache");
        if (!character) throw Zentrik::MissingHero("the loadout has no character");
        const std::string key = DumbCharacterController::TemplateKey(*character);
        engine::Task<AddressablesCache::TemplatePtr> loading = cache->LoadTask(key);
        AddressablesCache::TemplatePtr loaded = co_await loading;
        figure = std::move(loaded);
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[heroes] the hero screen's figure did not load: ") + failure.what());
    }
    // Gone, or superseded by a later change: only the newest load makes a figure, so one is ever shown.
    if (!self || self->m_Destroyed || self->m_FigureLoad != load) co_return;
    // Set even when the load failed: it tells that the newest load has ended, not that a figure
    // exists.
    self->m_FigureSettled = true;
    if (figure) self->MakeFigure(*figure, army);
}

// Instantiates the template at the anchor and under the parent, where these are set, and makes the
// copy the current figure.
void HeroService::MakeFigure(const engine::TemplateAsset& figure, const std::shared_ptr<HeroesArmy>& army) {
    engine::InstantiateOptions options;
    if (m_Position) {
        options.position = m_Position->Position();
        options.rotation = m_Position->Rotation();
    }
    if (m_Parent) options.parent = &m_Parent->GetGameObject();
    engine::GameObject* copy = figure.Instantiate(options);
    m_FigureSettled = true;
    if (!copy) return;  // the template's builder failed and said so
    // The earlier figure goes only once a copy exists, so a template that fails to build leaves it
    // standing.
    DestroyFigure();
    auto* dumb = copy->GetComponent<DumbCharacterController>();
    if (!dumb) {
        engine::Log::Error("[heroes] the figure '" + figure.Key() + "' carries no DumbCharacterController");
        engine::Destroy(copy);
        return;
    }
    m_DumbCharacterController = dumb;
    dumb->Initialize(army);
}

// Destroys the whole game object, not just the component. Clearing the Ref keeps later calls such
// as ChangeWeapon from using a figure already given up.
void HeroService::DestroyFigure() {
    if (m_DumbCharacterController) engine::Destroy(&m_DumbCharacterController->GetGameObject());
    m_DumbCharacterController = nullptr;
}

void HeroService::ChangeWeapon(const HeroPtr& weapon) {
    if (!weapon) return;
    // There may be no figure while one is loading; MakeFigure then hands the new figure the whole
    // loadout.
    if (DumbCharacterController* figure = m_DumbCharacterController.Get())
        StartRoutine(figure->ConfigureWeaponV2Async(weapon));
    ShowChargeFor(weapon, true);
}

// Hides the mark first, so a null hero or one that fails the test ends up without it. An NFT hero
// with energy 0 whose CanCharge is false shows the mark when askCanCharge is false and hides it
// when true; with energy 3 it is hidden either way.
void HeroService::ShowChargeFor(const HeroPtr& hero, bool askCanCharge) {
    SetShown(m_ChargeEnergy, false);
    if (hero && hero->IsNFT() && hero->Energy() == 0 && (!askCanCharge || hero->CanCharge()))
        SetShown(m_ChargeEnergy, true);
}

// The type string picks the path: "00" goes to the character handler and "50" to the weapon
// handler. Any other type changes nothing.
void HeroService::OnSkinSelected(const HeroPtr& hero, const std::shared_ptr<HeroSkin>& skin) {
    if (!hero) return;
    try {
        const std::string type = hero->Type();
        if (type == "00") OnCharacterSkinSelected(hero, skin);
        if (type == "50") OnWeaponSkinSelected(hero, skin);
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] the skin of hero '" + hero->Id() + "' was not changed: " + failure.what());
    }
}

void HeroService::OnCharacterSkinSelected(const HeroPtr& /*hero*/, const std::shared_ptr<HeroSkin>& skin) {
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    if (!army || !army->Character()) return;
    // The skin is set on the loadout's own character, the object that is stored and later saved.
    // Unlike a hero choice, a skin choice raises OnArmyChanged without comparing it to the earlier
    // one.
    army->Character()->SelectSkin(skin);
    StoreArmy(army);
    OnArmyChanged.Invoke();
    DestroyFigure();
    SetShown(m_ChargeEnergy, false);
    ChangeHero(army->Character(), army);
}

void HeroService::OnWeaponSkinSelected(const HeroPtr& weapon, const std::shared_ptr<HeroSkin>& skin) {
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    if (!army) return;
    // Finds the loadout's own object for this weapon. Null means the weapon is not in the loadout,
    // and then nothing is changed, stored or announced.
    HeroPtr own = army->WeaponOf(weapon);
    if (!own) return;
    own->SelectSkin(skin);
    StoreArmy(army);
    OnArmyChanged.Invoke();
    // The figure is reconfigured in place; a weapon skin needs no new figure, unlike a character
    // skin.
    if (DumbCharacterController* figure = m_DumbCharacterController.Get())
        StartRoutine(figure->ConfigureWeaponV2Async(own));
}

// ---- HeroSkinService.

void HeroSkinService::Start() {
    HeroCardController::OnSelect.Add(this, &HeroSkinService::OnHeroSelected);
    HeroSkinController::OnSkinSelected.Add(this, &HeroSkinService::OnSkinSelected);
    HeroArmySlotController::OnArmySlotSelected.Add(this, &HeroSkinService::OnHeroArmySelected);
}

void HeroSkinService::OnDestroy() {
    HeroCardController::OnSelect.Remove(this, &HeroSkinService::OnHeroSelected);
    HeroSkinController::OnSkinSelected.Remove(this, &HeroSkinService::OnSkinSelected);
    HeroArmySlotController::OnArmySlotSelected.Remove(this, &HeroSkinService::OnHeroArmySelected);
}

void HeroSkinService::OnHeroSelected(const HeroPtr& hero) {
    if (hero) ShowSkins(engine::Ref<HeroSkinService>(this), hero);
}

// Shows the skins of the slot's hero. For an empty slot OnHeroSelected gets null and the chooser
// keeps what it shows.
void HeroSkinService::OnHeroArmySelected(HeroArmySlot slot) {
    std::shared_ptr<HeroesArmy> army = StoredArmy();
    if (army) OnHeroSelected(HeroOfSlot(*army, slot));
}

engine::FireAndForget HeroSkinService::ShowSkins(engine::Ref<HeroSkinService> self, HeroPtr hero) {
    auto* finder = Find<Zentrik::SkinsFinder>(self->m_DependencyInjector, "HeroSkinService");
    if (!finder) co_return;
    // Numbered before the wait. If hero A gets 1 and hero B gets 2, A's answer is dropped whenever
    // it arrives, since m_Shown is then 2.
    const std::uint64_t shown = ++self->m_Shown;
    std::shared_ptr<Zentrik::HeroSkinCollection> skins;
    try {
        engine::Task<std::shared_ptr<Zentrik::HeroSkinCollection>> found = finder->Execute(hero);
        skins = co_await found;
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] the skins of hero '" + hero->Id() + "' did not load: " + failure.what());
        // After a failed load the chooser keeps the skins it had.
        co_return;
    }
    // A later hero's skins were asked for meanwhile: the chooser shows that hero's.
    if (!self || self->m_Shown != shown || !skins) co_return;
    if (HeroSkinController* chooser = self->m_HeroSkinController.Get())
        chooser->Initialize(std::vector<ParamsPtr>{skins, hero});
}

// ---- HeroArmyUpdater.

void HeroArmyUpdater::Awake() { HeroService::OnArmyChanged.Add(this, &HeroArmyUpdater::MarkUnsaved); }

void HeroArmyUpdater::OnDestroy() { HeroService::OnArmyChanged.Remove(this, &HeroArmyUpdater::MarkUnsaved); }

void HeroArmyUpdater::MarkUnsaved() {
    // Counted besides the flag so that a running save can tell whether the loadout changed after
    // it began.
    ++m_Changes;
    SetUnsaved(true);
}

void HeroArmyUpdater::SetUnsaved(bool unsaved) {
    m_Unsaved = unsaved;
    SetShown(m_UnsavedMark, unsaved);
}

void HeroArmyUpdater::Save() { engine::Forget(Execute()); }

// For callers that want to wait for the end of the save; Save starts the same work without
// waiting. Run catches a failed save itself and notifies the player, so the task's normal end does
// not mean the save succeeded.
engine::Task<void> HeroArmyUpdater::Execute() { return Run(engine::Ref<HeroArmyUpdater>(this)); }

engine::Task<void> HeroArmyUpdater::Run(engine::Ref<HeroArmyUpdater> self) {
    // Off until the save ends, so the button cannot start a second one meanwhile; it comes back on
    // after success and failure alike.
    if (self->m_Button) self->m_Button->SetInteractable(false);
    // Taken before the loadout is sent. If it is 3 here and still 3 afterwards, the unsaved mark
    // is cleared; if a change made it 4 during the wait, the mark stays although the save
    // succeeded.
    const std::uint64_t changes = self->m_Changes;
    std::string failed;
    try {
        Zentrik::HeroesSelecter& selecter =
            RequireReference(self->m_DependencyInjector, "HeroArmyUpdater.m_DependencyInjector")
                .Require<Zentrik::HeroesSelecter>();
        engine::Task<void> saving = selecter.Execute(StoredArmy());
        co_await saving;
    } catch (const std::exception& failure) {
        failed = failure.what();
    }
    if (!self) co_return;
    if (self->m_Button) self->m_Button->SetInteractable(true);
    if (failed.empty()) {
        // A change made while the save was under way is not in what was sent.
        self->SetUnsaved(self->m_Changes != changes);
        co_return;
    }
    // The unsaved mark is left as it was, since the changes still wait to be saved.
    engine::Log::Error("[heroes] the loadout was not saved: " + failed);
    NotificationBridge::Instance().Send(kSaveFailedTitle,
                                        "Your loadout could not be saved; the game still has the earlier one. "
                                        "Please try again.");
}

// ---- HeroChargerService.

void HeroChargerService::Awake() {
    // Starts with the loadout's character, so the charge button has a hero before any card is
    // clicked.
    if (std::shared_ptr<HeroesArmy> army = StoredArmy()) m_SelectedHero = army->Character();
}

void HeroChargerService::Start() { HeroCardController::OnSelect.Add(this, &HeroChargerService::OnHeroSelected); }

void HeroChargerService::OnDestroy() { HeroCardController::OnSelect.Remove(this, &HeroChargerService::OnHeroSelected); }

void HeroChargerService::Execute() { engine::Forget(Charge()); }

// The hero is passed along as chosen at the press, so picking another card during the charge does
// not alter which hero is charged.
engine::Task<void> HeroChargerService::Charge() { return Run(engine::Ref<HeroChargerService>(this), m_SelectedHero); }

engine::Task<void> HeroChargerService::Run(engine::Ref<HeroChargerService> self, HeroPtr hero) {
    if (!hero) {
        engine::Log::Error("[heroes] the charge button was pressed with no hero chosen");
        co_return;
    }
    engine::Ref<DependencyInjector> injector = self->m_DependencyInjector;
    try {
        Zentrik::HeroCharger& charger =
            RequireReference(injector, "HeroChargerService.m_DependencyInjector").Require<Zentrik::HeroCharger>();
        engine::Task<void> charging = charger.Execute(hero);
        co_await charging;
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] hero '" + hero->Id() + "' was not charged: " + failure.what());
        co_return;
    }
    if (!self) co_return;
    // The charge itself has succeeded here, so the animation starts and the button goes without
    // waiting for the reload.
    SetShown(self->m_EnergyAnimation, true);
    SetShown(self->m_ChargeButton, false);
    std::shared_ptr<HeroesCollection> heroes;
    try {
        // Stored again, so every later look at the hero (cards, the charge button's rule) sees its new energy.
        engine::Task<std::shared_ptr<HeroesCollection>> reload = ReloadStoredHeroes(injector);
        heroes = co_await reload;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[heroes] the heroes did not reload after a charge: ") + failure.what());
        // Without reloaded heroes there is no fresh state to announce, so OnHeroCharged is not
        // raised.
        co_return;
    }
    // Sends the hero from the reloaded collection, not the object that was charged. Listeners must
    // expect null, which is sent when the reload gave no collection.
    OnHeroCharged.Invoke(heroes ? heroes->ById(hero->Id()) : nullptr);
}

// ---- HeroLoaderService.

void HeroLoaderService::Awake() { Controller::OnControllerLoaded.Add(this, &HeroLoaderService::OnControllerLoaded); }

void HeroLoaderService::Start() { m_LoadHash = engine::Animator::StringToHash("Load"); }

void HeroLoaderService::OnDestroy() {
    Controller::OnControllerLoaded.Remove(this, &HeroLoaderService::OnControllerLoaded);
}

// The event is shared by the controllers, so those not in the list are ignored. With three listed,
// the third load event starts the trigger; with an empty list nothing counts and it never starts.
void HeroLoaderService::OnControllerLoaded(Controller& controller) {
    bool listed = false;
    for (const engine::Ref<Controller>& awaited : m_ControllersToAwait) listed = listed || awaited.Get() == &controller;
    if (!listed) return;
    ++m_CurrentLoaded;
    if (m_CurrentLoaded >= static_cast<std::int32_t>(m_ControllersToAwait.size())) StartRoutine(FireLoad());
}

engine::Routine HeroLoaderService::FireLoad() {
    // Delays the trigger until the rest of the current frame's work is done.
    co_await engine::EndOfFrame{};
    if (m_Animator) m_Animator->SetTrigger(m_LoadHash);
}

// ---- HeroRefresherService.

void HeroRefresherService::Awake() {
    OpenBoxService::OnBoxOpened.Add(this, &HeroRefresherService::OnBoxOpened);
    Zentrik::HeroShowcaseController::OnPoolEnded.Add(this, &HeroRefresherService::OnPoolEnded);
}

void HeroRefresherService::OnDestroy() {
    OpenBoxService::OnBoxOpened.Remove(this, &HeroRefresherService::OnBoxOpened);
    Zentrik::HeroShowcaseController::OnPoolEnded.Remove(this, &HeroRefresherService::OnPoolEnded);
}

// The result is dropped because readers take the heroes from SharedData. A failure passes to the
// awaiting caller, and no member is used after the wait.
engine::Task<void> HeroRefresherService::RefreshHeroes() {
    engine::Task<std::shared_ptr<HeroesCollection>> reload = ReloadStoredHeroes(m_DependencyInjector);
    co_await reload;
}

}  // namespace zk
