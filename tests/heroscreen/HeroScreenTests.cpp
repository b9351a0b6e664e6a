// The lobby's hero tab against the local backend: a loadout change kept under "army" and marked unsaved until it
// is saved, a save that survives a restart, failed saves told to the player with the mark kept, the seen mark,
// the recharge of an NFT hero with the heroes stored again, and the grid's rules for which cards it offers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "content/scenes/HeroScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/HeroesRepository.hpp"
#include "heroes/screen/HeroScreenServices.hpp"
#include "heroes/screen/HeroScreenWidgets.hpp"
#include "heroscreen/ScreenFixture.hpp"
#include "localbackend/state/HeroStore.hpp"

namespace {

using engine::GameObject;
using zk::Zentrik::HeroArmySlot;
using zk::Zentrik::HeroesArmy;
using zk::Zentrik::HeroesCollection;

// Holds the page under test and gives the tests two views: what the widgets show, through Card,
// Slot and Find, and what the backend holds, through SavedPrimary and the store. A test puts its
// heroes into the store, calls OpenScreen, and then presses and waits.
class HeroScreenTest : public heroscreen::ScreenFixture {
protected:
    // Registers 42 figure templates, 21 models in each of two series, before the cache is created,
    // since OpenScreen counts the screen as open only when its figure is there.
    void SetUp() override {
        ScreenFixture::SetUp();
        engine::AssetCatalogue catalogue;
        for (const char* series : {"SX", "S0"})
            for (int model = 1; model <= 21; ++model) {
                // Numbers below 10 get a leading zero, so model 5 of series SX is found at
                // DumbCharacter/SX/SX_05.
                const std::string asset = (model < 10 ? "0" : "") + std::to_string(model);
                catalogue.AddTemplate(std::string("DumbCharacter/") + series + "/" + series + "_" + asset,
                                      [](GameObject& root) { root.AddComponent<zk::DumbCharacterController>(); },
                                      {.size = 1024});
            }
        engine::Addressables::SetCatalogue(std::move(catalogue));
        scene->CreateGameObject("Cache").AddComponent<zk::AddressablesCache>();
    }

    // The stored loadout and heroes sit in shared instances that outlive the fixture, so they are
    // removed here or the next test would start with them.
    void TearDown() override {
        zk::SharedData<HeroesArmy>::Instance().Remove(zk::SharedDataKeys::Army);
        zk::SharedData<HeroesCollection>::Instance().Remove(zk::SharedDataKeys::Heroes);
        ScreenFixture::TearDown();
    }

    // What the loading scene stores before the lobby opens: the owned heroes and the selected loadout.
    void LoadHeroes() {
        // A throwaway object carries the request, the repository and both finders. Each finder is
        // awaited before its result is stored, so both reads are finished when the object is
        // destroyed at the end.
        GameObject& loading = scene->CreateGameObject("Loading");
        loading.AddComponent<zk::APIRequest>();
        auto& repository = loading.AddComponent<zk::Zentrik::APIHeroesRepository>();
        repository.m_APIRequest = loading.GetComponent<zk::APIRequest>();
        auto& all = loading.AddComponent<zk::Zentrik::HeroesFinder>();
        auto& selected = loading.AddComponent<zk::Zentrik::SelectedHeroesFinder>();
        all.m_HeroesRepository = selected.m_HeroesRepository = &repository;
        zk::SharedData<HeroesCollection>::Instance().Store(zk::SharedDataKeys::Heroes, Await(all.Execute()));
        zk::SharedData<HeroesArmy>::Instance().Store(zk::SharedDataKeys::Army, Await(selected.Execute()));
        engine::Destroy(&loading);
    }

    // The tab built into its page and shown, once the figure, the slots and the grid are in.
    void OpenScreen() {
        // Has to come before the page is shown, because the screen takes its heroes and loadout
        // from the shared data.
        LoadHeroes();
        // Services of their own, so that a restart builds everything again.
        GameObject& own = scene->CreateGameObject("HeroServices");
        own.AddComponent<zk::APIRequest>();
        auto& ownInjector = own.AddComponent<zk::DependencyInjector>();
        page = &scene->CreateGameObject("Heroes");
        // The page stays inactive while it is filled, so it is shown only once the build has
        // returned.
        page->SetActive(false);
        content::BuildHeroScreen(*page, own, ownInjector);
        page->SetActive(true);
        service = page->GetComponentInChildren<zk::HeroService>();
        updater = page->GetComponentInChildren<zk::HeroArmyUpdater>();
        ASSERT_TRUE(service && updater);
        // Opening takes a while; the figure and a visible card for VOLTA, the chosen character,
        // mark the end of it.
        ASSERT_TRUE(UntilIo([this] { return service->m_DumbCharacterController && Card("VOLTA"); }))
            << "the hero screen never opened";
        // Drops the requests of loading and opening, so the counts in the tests begin with what
        // the player does.
        backend.ClearRequests();
    }

    // The shown card of a hero, by its name.
    zk::HeroCardController* Card(const std::string& name) const {
        // Inactive cards are included in the search and then filtered by hand, along with those
        // about to be destroyed, so an old card still waiting to go is not taken for the shown
        // one. A null result means that the grid does not offer the hero, and the tests rely on
        // that.
        for (zk::HeroCardController* card : page->GetComponentsInChildren<zk::HeroCardController>(true))
            if (card->m_Hero && card->m_Hero->Name() == name && !card->IsDestroying() &&
                card->GetGameObject().ActiveInHierarchy())
                return card;
        return nullptr;
    }

    zk::HeroArmySlotController* Slot(HeroArmySlot slot) const {
        for (zk::HeroArmySlotController* widget : page->GetComponentsInChildren<zk::HeroArmySlotController>(true))
            if (widget->m_HeroArmySlot == slot) return widget;
        return nullptr;
    }

    GameObject* Find(const std::string& path) const { return Child(*page, "HeroScreen/" + path); }

    std::string OwnedId(const std::string& name) const {
        const auto heroes = state->Heroes(user);  // kept: the loop reads into it
        if (!heroes) return "";
        for (const zk::Zentrik::HeroHttpResponse& hero : *heroes)
            if (hero.name == name) return hero.id;
        return "";
    }

    // Reads the backend's store, not the screen, so a change made on the screen shows here once a
    // save has arrived.
    std::string SavedPrimary() const { return state->SelectedHeroes(user)->weapon.name; }

    // The primary weapon changed from NOVA to EMBER on the screen.
    void PickEmberAsPrimary() {
        // The slot is pressed first because the grid offers cards for the selected slot; EMBER, a
        // weapon, has no card while the character slot is chosen.
        Slot(HeroArmySlot::PRIMARY)->Select();
        ASSERT_TRUE(Card("EMBER"));
        Card("EMBER")->Select();
        auto army = zk::SharedData<HeroesArmy>::Instance().GetStored(zk::SharedDataKeys::Army);
        ASSERT_EQ(army->Primary()->Name(), "EMBER");
    }

    GameObject* page = nullptr;
    zk::HeroService* service = nullptr;
    zk::HeroArmyUpdater* updater = nullptr;
};

TEST_F(HeroScreenTest, OpensOnTheStoredLoadout) {
    OpenScreen();
    EXPECT_EQ(Slot(HeroArmySlot::CHARACTER)->m_Name->GetText(), "VOLTA");
    EXPECT_EQ(Slot(HeroArmySlot::PRIMARY)->m_Name->GetText(), "NOVA");
    EXPECT_EQ(Slot(HeroArmySlot::SECONDARY)->m_Name->GetText(), "RUSTY");
    EXPECT_EQ(Slot(HeroArmySlot::COMPLEMENT)->m_Name->GetText(), "AEGIS");
    // The character grid: both characters, the chosen one not pressable.
    ASSERT_TRUE(Card("KRAKEN"));
    EXPECT_TRUE(Card("KRAKEN")->m_Button->IsInteractable());
    EXPECT_FALSE(Card("VOLTA")->m_Button->IsInteractable());
    EXPECT_FALSE(Card("NOVA")) << "weapons are not offered for the character slot";
    EXPECT_FALSE(updater->Unsaved()) << "opening the screen is no change";
    EXPECT_FALSE(Find("Unsaved")->ActiveSelf());
    EXPECT_TRUE(GameRequests().empty()) << "nothing is sent before the player saves";
}

TEST_F(HeroScreenTest, LoadoutChangeIsSavedAndSurvivesARestart) {
    OpenScreen();
    PickEmberAsPrimary();
    EXPECT_TRUE(updater->Unsaved());
    EXPECT_TRUE(Find("Unsaved")->ActiveSelf());
    EXPECT_EQ(Count("POST", "/heroes/select"), 0u) << "a card press only changes the stored loadout";
    EXPECT_EQ(SavedPrimary(), "NOVA");

    // The answer comes later than the call, so the test waits for the mark to go and then looks at
    // the store.
    updater->Save();
    ASSERT_TRUE(UntilIo([this] { return !updater->Unsaved(); })) << "the save never completed";
    EXPECT_FALSE(Find("Unsaved")->ActiveSelf());
    EXPECT_EQ(Count("POST", "/heroes/select"), 1u);
    EXPECT_EQ(SavedPrimary(), "EMBER");
    EXPECT_TRUE(notices.empty());

    // A restart: the backend goes down and up, the lobby is built again from what the backend holds.
    backend.Stop();
    backend.Start();
    // The shared loadout and heroes are removed and the old page is given a frame to go, so EMBER
    // can reach the new screen only through the backend.
    zk::SharedData<HeroesArmy>::Instance().Remove(zk::SharedDataKeys::Army);
    zk::SharedData<HeroesCollection>::Instance().Remove(zk::SharedDataKeys::Heroes);
    engine::Destroy(page);
    Frames(1);
    OpenScreen();
    EXPECT_EQ(Slot(HeroArmySlot::PRIMARY)->m_Name->GetText(), "EMBER");
    EXPECT_EQ(Slot(HeroArmySlot::CHARACTER)->m_Name->GetText(), "VOLTA");
}

// The three failures differ in kind: a 502 with an HTML page, a proper 400 answer and a body that
// breaks off. Each must end the same way, with a notice, the mark still set, a usable Save button
// and NOVA still in the store.
TEST_F(HeroScreenTest, FailedSaveIsToldAndTheScreenStaysUnsaved) {
    struct Case {
        const char* what;
        std::function<void(localbackend::LocalBackend&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"a proxy error page",
         [](localbackend::LocalBackend& b) {
             b.ScriptFault("POST", "/heroes/select", localbackend::Fault::HtmlError502);
         }},
        {"a refusal",
         [](localbackend::LocalBackend& b) {
             b.Script("POST", "/heroes/select",
                      localbackend::Response::Json(400, R"({"statusCode": 400, "message": "no"})"));
         }},
        {"a connection cut mid-answer",
         [](localbackend::LocalBackend& b) {
             b.ScriptFault("POST", "/heroes/select", localbackend::Fault::CloseMidBody);
         }},
    };
    OpenScreen();
    PickEmberAsPrimary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the notice of the case before would end the wait below at once.
        notices.clear();
        c.breakIt(backend);
        updater->Save();
        ASSERT_TRUE(UntilIo([this] { return !notices.empty(); })) << "the failed save was not told";
        EXPECT_EQ(notices.front().title, zk::HeroArmyUpdater::kSaveFailedTitle);
        EXPECT_TRUE(updater->Unsaved());
        EXPECT_TRUE(Find("Unsaved")->ActiveSelf());
        EXPECT_TRUE(Find("Save")->GetComponent<engine::Button>()->IsInteractable()) << "the player can try again";
        EXPECT_EQ(SavedPrimary(), "NOVA");
        // Takes the fault away again, so that the next case meets its own and the last save meets
        // none.
        backend.ClearScripts();
    }
    // Once the backend answers again, the same loadout goes through and the mark goes.
    updater->Save();
    ASSERT_TRUE(UntilIo([this] { return !updater->Unsaved(); }));
    EXPECT_EQ(SavedPrimary(), "EMBER");
}

TEST_F(HeroScreenTest, UnseenHeroIsMarkedSeenOnce) {
    auto hero = localbackend::HeroStore::NewHero("00", "5", "SABLE", user);
    hero.unseen = true;
    ASSERT_TRUE(state->GiveHero(user, hero));
    OpenScreen();
    ASSERT_TRUE(Card("SABLE"));
    EXPECT_TRUE(Card("SABLE")->m_Unseen->ActiveSelf());
    Card("SABLE")->Select();
    // Two things have to follow from the press: the stored heroes show SABLE as seen, and the card
    // in the grid loses its mark. The wait covers both, since one can come before the other.
    ASSERT_TRUE(UntilIo([this, &hero] {
        auto stored = zk::SharedData<HeroesCollection>::Instance().GetStored(zk::SharedDataKeys::Heroes);
        return !stored->ById(hero.id)->Unseen() && !Card("SABLE")->m_Unseen->ActiveSelf();
    })) << "the heroes were not read again, or the grid still shows the hero as new";
    EXPECT_EQ(Count("POST", "/heroes/see"), 1u);
    EXPECT_EQ(Count("GET", "/heroes/all"), 1u);
    EXPECT_FALSE(state->HeroOf(user, hero.id)->unseen);

    backend.ClearRequests();
    Card("KRAKEN")->Select();
    // Nothing marks the absence of a request, so the test gives it 30 frames to show up.
    Frames(30);
    EXPECT_EQ(Count("POST", "/heroes/see"), 0u) << "a seen hero sends nothing";
}

TEST_F(HeroScreenTest, ChargeStoresTheHeroesAgainWithTheNewEnergy) {
    auto nft = localbackend::HeroStore::NewHero("00", "3", "TITAN", user);
    nft.id = "4242";  // a numeric id: an NFT hero
    nft.energy = 0;
    nft.maxEnergy = 5;
    nft.canCharge = true;
    ASSERT_TRUE(state->GiveHero(user, nft));
    auto loadout = *state->SelectedHeroes(user);
    // Puts TITAN in the character's place and keeps the other three, in the order character,
    // primary, secondary, complement. This has to happen before the screen opens, since the
    // loadout is read from the backend at that point.
    ASSERT_EQ(state->SelectHeroes(user, {nft.id, loadout.weapon.id, loadout.secondary.id, loadout.complement.id}),
              localbackend::HeroChange::Done);
    OpenScreen();
    GameObject* charge = Find("Charge");
    ASSERT_TRUE(charge->ActiveSelf()) << "a spent NFT character that may charge offers the charge";
    zk::HeroCardController* card = Card("TITAN");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->m_HeroCardUsageController->m_TextUsages->GetText(), "0/5");

    charge->GetComponent<engine::Button>()->OnClick().Invoke();
    // Watches the same card as before, so its energy text has to change in place from 0/5 to 5/5.
    ASSERT_TRUE(UntilIo([card] { return card->m_HeroCardUsageController->m_TextUsages->GetText() == "5/5"; }))
        << "the charge notice never reached the energy bar";
    auto heroes = zk::SharedData<HeroesCollection>::Instance().GetStored(zk::SharedDataKeys::Heroes);
    ASSERT_TRUE(heroes->ById(nft.id));
    EXPECT_EQ(heroes->ById(nft.id)->Energy(), 5) << "the charged hero's new energy never reached the stored heroes";
    EXPECT_EQ(Count("POST", "/heroes/charge"), 1u);
    EXPECT_EQ(state->HeroOf(user, nft.id)->energy, 5);
    EXPECT_FALSE(charge->ActiveSelf());
    EXPECT_TRUE(Find("Recharged")->ActiveSelf());

    // The grid built again from the stored heroes offers no charge for the recharged hero.
    Card("KRAKEN")->Select();
    // Going to KRAKEN and back makes the screen decide on the charge anew, now with an energy of 5
    // out of 5.
    Card("TITAN")->Select();
    EXPECT_FALSE(charge->ActiveSelf());
}

// A weapon can be ruled out in two ways: GILDED, an NFT by its numeric id, gets no card beside a
// character that is not one, while RUSTY II has a card that cannot be pressed, as the secondary
// RUSTY already uses model 3. EMBER clashes with neither rule.
TEST_F(HeroScreenTest, WeaponGridsFollowTheCharacterAndTheOtherWeapon) {
    // A second weapon of RUSTY's model (asset 3) and an NFT weapon.
    ASSERT_TRUE(state->GiveHero(user, localbackend::HeroStore::NewHero("50", "3", "RUSTY II", user)));
    auto nftWeapon = localbackend::HeroStore::NewHero("50", "9", "GILDED", user);
    nftWeapon.id = "777";
    ASSERT_TRUE(state->GiveHero(user, nftWeapon));
    OpenScreen();
    Slot(HeroArmySlot::PRIMARY)->Select();
    EXPECT_FALSE(Card("GILDED")) << "a weapon of another NFT kind than the character gets no card";
    ASSERT_TRUE(Card("RUSTY II"));
    EXPECT_FALSE(Card("RUSTY II")->m_Button->IsInteractable()) << "the secondary's model is taken";
    EXPECT_TRUE(Card("EMBER")->m_Button->IsInteractable());
    EXPECT_FALSE(Card("AEGIS")) << "complements are not offered for a weapon slot";
    EXPECT_FALSE(Card("VOLTA"));

    Slot(HeroArmySlot::COMPLEMENT)->Select();
    EXPECT_TRUE(Card("AEGIS"));
    EXPECT_FALSE(Card("EMBER"));
}

// Next steps through the skins, after the last one to no skin, and then starts over. Skin b has
// the same series, type and asset as a and is skipped, so four steps give a, c, none, a.
TEST_F(HeroScreenTest, SkinChooserWalksTheDistinctSkinsThenTheOwnLook) {
    OpenScreen();
    zk::Zentrik::HeroPtr hero = Card("KRAKEN")->m_Hero;
    auto skin = [](const char* id, const char* serie) {
        return std::make_shared<zk::Zentrik::HeroSkin>(id, std::string(serie), "00", std::string("1"), "");
    };
    auto* chooser = page->GetComponentInChildren<zk::HeroSkinController>(true);
    std::vector<std::string> chosen;
    // The event is static and the handler writes to a local vector, so it is removed by its token
    // once the four steps are done.
    auto token = zk::HeroSkinController::OnSkinSelected.Add(
        [&chosen](const zk::Zentrik::HeroPtr&, const std::shared_ptr<zk::Zentrik::HeroSkin>& s) {
            chosen.push_back(s ? s->Id() : "none");
        });
    chooser->Initialize(std::vector<zk::ParamsPtr>{
        std::make_shared<zk::Zentrik::HeroSkinCollection>(
            std::vector<std::shared_ptr<zk::Zentrik::HeroSkin>>{skin("a", "00"), skin("b", "00"), skin("c", "01")}),
        hero});
    EXPECT_TRUE(chooser->m_SelectSkinButton->ActiveSelf());
    for (int i = 0; i < 4; ++i) chooser->Next();
    zk::HeroSkinController::OnSkinSelected.Remove(token);
    EXPECT_EQ(chosen, (std::vector<std::string>{"a", "c", "none", "a"}));

    chooser->Initialize(std::vector<zk::ParamsPtr>{
        std::make_shared<zk::Zentrik::HeroSkinCollection>(std::vector<std::shared_ptr<zk::Zentrik::HeroSkin>>{}),
        hero});
    EXPECT_FALSE(chooser->m_SelectSkinButton->ActiveSelf()) << "a hero with no skins hides the skin button";
}

}  // namespace
