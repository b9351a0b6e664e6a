// Another player's card: its labels, the three weapon slots and the figure of the player's character, made
// from the addressable figure template; a card filled again shows only the newest player's figure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/HeroArmySlotController.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/PlayerProfile.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using zk::Zentrik::Hero;
using zk::Zentrik::HeroPtr;

// type below 50: a character; asset is the model index (the figure's code is index + 1).
HeroPtr MakeHero(const std::string& id, const std::string& name, const std::string& type, const std::string& asset,
                 const std::string& rarity = "0") {
    // Rarity, type and asset are passed on as text, so a test can also hand in values that do not
    // read as numbers. The default rarity "0" shows as "Common" in a slot.
    return std::make_shared<Hero>(id, name, "1", "other", 0, false, nullptr,
                                  std::make_shared<zk::Zentrik::HeroGenetic>(rarity, type, asset, "0", "0"), nullptr,
                                  nullptr);
}

// The three weapons are alike for every player. The character's id contains the nickname, such as
// "cAda", so a test can tell whose character a figure carries.
std::shared_ptr<zk::PlayerProfile> Player(const std::string& nickname, const std::string& characterAsset) {
    return std::make_shared<zk::PlayerProfile>(nickname, true, MakeHero("c" + nickname, "CHAR", "1", characterAsset),
                                               MakeHero("p", "RIFLE", "60", "2"), MakeHero("s", "PISTOL", "61", "3"),
                                               MakeHero("k", "SHIELD", "62", "7"));
}

// The card gets its figures through the addressable catalogue, which is filled with two small
// templates. The stage is the parent the figures are made under, and a separate spot gives their
// place.
class ProfileCardTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AssetCatalogue catalogue;
        // Two character figures; model 9 has none.
        for (const char* key : {"DumbCharacter/SX/SX_05", "DumbCharacter/SX/SX_06"}) {
            // The template adds just the character component, which is what Figures() searches
            // for.
            catalogue.AddTemplate(key, [](GameObject& root) { root.AddComponent<zk::DumbCharacterController>(); },
                                  {.size = 1024});
        }
        // The catalogue is handed over before the cache component exists, so the templates are
        // known before a card can ask for one.
        engine::Addressables::SetCatalogue(std::move(catalogue));
        EmptyScene();
        GameObject::Create("Cache").AddComponent<zk::AddressablesCache>();
        stage = &GameObject::Create("Stage");
        GameObject& spot = GameObject::Create("Spot");
        // Three different coordinates, so that a swapped axis or a figure left at the origin shows
        // up in the position check.
        spot.GetTransform().SetPosition({1, 2, 3});
        spot.GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));

        GameObject& object = GameObject::Create("Card");
        card = &object.AddComponent<zk::PlayerProfileController>();
        card->m_Nickname = &GameObject::Create("Nickname", &object).AddComponent<engine::Text>("");
        card->m_Verified = &GameObject::Create("Verified", &object);
        // The badge starts hidden, so finding it active later proves that filling the card
        // switched it on.
        card->m_Verified->SetActive(false);
        card->m_PrimarySlotController = &Slot(object, "Primary");
        card->m_SecondarySlotController = &Slot(object, "Secondary");
        card->m_ComplementSlotController = &Slot(object, "Complement");
        card->m_Parent = &stage->GetTransform();
        card->m_Position = &spot.GetTransform();
    }

    // Builds a slot with empty labels and its image switched off, so every text and the enabled
    // image that a test finds were set by the slot itself.
    static zk::HeroArmySlotController& Slot(GameObject& card, const char* name) {
        GameObject& object = GameObject::Create(name, &card);
        auto& slot = object.AddComponent<zk::HeroArmySlotController>();
        slot.m_Name = &GameObject::Create("Name", &object).AddComponent<engine::Text>("");
        slot.m_Rarity = &GameObject::Create("Rarity", &object).AddComponent<engine::Text>("");
        slot.m_HeroImage = &object.AddComponent<engine::Image>();
        slot.m_HeroImage->SetEnabled(false);
        return slot;
    }

    // The figures under the stage that are not being destroyed.
    std::vector<zk::DumbCharacterController*> Figures() const {
        // An object marked for destruction can still hang under the stage for a while, so counting
        // every child would include a figure that is already on its way out.
        std::vector<zk::DumbCharacterController*> out;
        for (auto* figure : stage->GetComponentsInChildren<zk::DumbCharacterController>())
            if (!figure->GetGameObject().IsDestroying()) out.push_back(figure);
        return out;
    }

    GameObject* stage = nullptr;
    zk::PlayerProfileController* card = nullptr;
};

TEST_F(ProfileCardTest, TheCardShowsThePlayerItsWeaponsAndItsCharactersFigureWithTheWholeLoadout) {
    const auto player = Player("Ada", "4");
    card->Initialize(player);
    // The labels and slots are read right after Initialize, with no frame between: they are filled
    // at once, and the figure alone comes later, when its template has loaded.
    EXPECT_EQ(card->m_Nickname->GetText(), "Ada");
    EXPECT_TRUE(card->m_Verified->ActiveSelf());
    EXPECT_EQ(card->m_PrimarySlotController->m_Name->GetText(), "RIFLE");
    EXPECT_EQ(card->m_SecondarySlotController->m_Hero, player->Secondary());
    EXPECT_EQ(card->m_ComplementSlotController->m_Rarity->GetText(), "Common");
    EXPECT_TRUE(card->m_ComplementSlotController->m_HeroImage->Enabled());

    ASSERT_TRUE(Until([&] { return card->Settled(); }));
    const auto figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    // The card's own record must point to the one figure found under the stage, not to a second
    // object elsewhere.
    EXPECT_EQ(card->Figure(), &figures[0]->GetGameObject());
    EXPECT_EQ(figures[0]->GetGameObject().Name(), "SX_05") << "model index 4 has the code 05";
    EXPECT_TRUE(figures[0]->GetGameObject().ActiveSelf());
    const engine::Vector3 at = figures[0]->GetGameObject().GetTransform().Position();
    EXPECT_NEAR(at.x, 1, 1e-4f);
    EXPECT_NEAR(at.y, 2, 1e-4f);
    EXPECT_NEAR(at.z, 3, 1e-4f);
    // The figure must carry the player's whole loadout, so all four heroes are compared with the
    // player's own.
    const auto army = figures[0]->m_Army;
    ASSERT_TRUE(army);
    EXPECT_EQ(army->Character(), player->Character());
    EXPECT_EQ(army->Primary(), player->Primary());
    EXPECT_EQ(army->Secondary(), player->Secondary());
    EXPECT_EQ(army->Complement(), player->Complement());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ProfileCardTest, ACardFilledAgainShowsOnlyTheNewestPlayersFigure) {
    // Filled twice before the first figure has loaded: the first fill makes nothing.
    card->Initialize(Player("Ada", "4"));
    // No frame runs between the two calls, so the first load is still open when the second
    // replaces it.
    card->Initialize(Player("Bo", "5"));
    ASSERT_TRUE(Until([&] { return card->Settled(); }));
    // The extra frames give the replaced load time to finish, so a figure that it wrongly made
    // would be counted below.
    Frames(30);
    auto figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0]->GetGameObject().Name(), "SX_06");
    EXPECT_EQ(card->m_Nickname->GetText(), "Bo");

    // Filled again later (the template cached now): the earlier figure goes.
    card->Initialize(Player("Ada", "4"));
    ASSERT_TRUE(Until([&] { return card->Settled(); }));
    Frames(1);
    figures = Figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0]->GetGameObject().Name(), "SX_05");
    // The template's name alone would not show whose figure this is; the character's id ties it to
    // the player filled in last.
    EXPECT_EQ(figures[0]->m_Army->Character()->Id(), "cAda");
}

TEST_F(ProfileCardTest, AFigureThatDoesNotLoadOrAHeroThatDoesNotReadLeavesTheCardAsItWasWithOneLine) {
    card->Initialize(Player("Ada", "4"));
    ASSERT_TRUE(Until([&] { return card->Settled(); }));
    // The object is remembered so that the cases can check that the very same figure stays, not
    // just one that looks like it.
    GameObject* shown = card->Figure();
    ASSERT_NE(shown, nullptr);

    struct Case {
        const char* name;
        std::shared_ptr<zk::PlayerProfile> player;
    };
    // Asset "9" reads well but leads to a code for which the catalogue has no template, while "x"
    // does not read at all. The second player also has no weapons, and as one error line is
    // expected in total, the empty slots must not add any.
    const Case cases[] = {
        {"a character without a figure", Player("Cy", "9")},
        {"a character whose asset does not read",
         std::make_shared<zk::PlayerProfile>("Di", false, MakeHero("c", "CHAR", "1", "x"), nullptr, nullptr, nullptr)},
    };
    // The cases run one after the other on the same card, so the first figure has to survive both
    // failures in a row.
    for (const Case& c : cases) {
        // The error list grows through the whole test, so each case compares with the count taken
        // just before it.
        const std::size_t before = Errors().size();
        card->Initialize(c.player);
        ASSERT_TRUE(Until([&] { return card->Settled(); })) << c.name;
        Frames(1);
        EXPECT_EQ(Errors().size(), before + 1) << c.name;
        EXPECT_EQ(card->Figure(), shown) << c.name;
        EXPECT_EQ(Figures().size(), 1u) << c.name;
    }

    // A weapon whose rarity does not read: its slot shows the rest, with one line.
    const std::size_t before = Errors().size();
    // The slot is filled directly here, without the card. An unreadable rarity must not stop the
    // rest: the name is set, the rarity label stays empty and one error line is added.
    card->m_PrimarySlotController->Initialize(MakeHero("w", "AXE", "60", "1", "rare?"));
    EXPECT_EQ(card->m_PrimarySlotController->m_Name->GetText(), "AXE");
    EXPECT_EQ(card->m_PrimarySlotController->m_Rarity->GetText(), "");
    EXPECT_EQ(Errors().size(), before + 1);
}

}  // namespace
