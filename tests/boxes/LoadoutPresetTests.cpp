// Loadout presets over a real preference file: equipping a character with a weapon stores the pairing, a fresh
// install gets the slot-0 preset, and the object for NFT owners hides itself from everyone else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "heroes/HeroesCollection.hpp"
#include "heroes/display/HeroEquiper.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace herotest;

using engine::Preferences;
using zk::AllStuffEquipSlot;

// Preferences is global, so each test points it at a file of its own. The process id and the test
// name in the file name keep parallel runs and neighbouring tests from sharing stored values.
class LoadoutPresetTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        file = std::filesystem::path(::testing::TempDir()) /
               ("zk-loadout-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        // A file left by an earlier run would make the test start as something other than a fresh
        // install.
        std::filesystem::remove(file);
        Reopen();
    }
    void TearDown() override {
        // The global store is let go before its file is deleted, and so that the next test does
        // not inherit it.
        Preferences::Use(nullptr);
        std::filesystem::remove(file);
        EngineFixture::TearDown();
    }
    // The next run of the app on the same file.
    void Reopen() { Preferences::Use(engine::PreferenceStore::OpenFile(file.string())); }

    std::filesystem::path file;
};

TEST_F(LoadoutPresetTest, EquippingStoresTheWeaponUnderTheCharactersKey) {
    const auto character = Character("c7");
    const auto weapon = Weapon("w3");
    ASSERT_NO_THROW(zk::HeroEquiper::Equip(character, weapon));
    ASSERT_NO_THROW(zk::HeroEquiper::FriendEquip(character, weapon));
    // Reading through a newly opened store shows that the value reached the file and was not just
    // held in memory.
    Reopen();
    // The key is the character's id followed by "-equip", and the value is the weapon's id.
    EXPECT_EQ(Preferences::GetString("c7-equip"), "w3");

    // The pairing alone stores nothing; a missing hero fails and stores nothing.
    zk::HeroEquiper::FriendEquip(Character("c8"), weapon);
    EXPECT_FALSE(Preferences::HasKey("c8-equip"));
    EXPECT_THROW(zk::HeroEquiper::Equip(Character("c9"), nullptr), std::invalid_argument);
    EXPECT_THROW(zk::HeroEquiper::Equip(nullptr, weapon), std::invalid_argument);
    // The valid character in the half-empty call gives a key to look for: the check for null comes
    // before the write.
    EXPECT_FALSE(Preferences::HasKey("c9-equip"));
}

TEST_F(LoadoutPresetTest, AFreshInstallGetsTheSlotZeroPresetAndALaterStartKeepsTheStoredOne) {
    auto& first = EmptyScene().CreateGameObject("Slots").AddComponent<AllStuffEquipSlot>();
    // The preset is there after the component's first frame, so the frame must run before the slot
    // is read.
    Frames(1);
    const AllStuffEquipSlot::PreconfigSlot fresh = first.GetPreconfig(0);
    EXPECT_EQ(fresh.idMainEquip, "Main");
    EXPECT_EQ(fresh.idSecondEquip, "Second");
    EXPECT_EQ(fresh.idComplementaryEquip, "complement");
    // Preference keys begin with the slot number, so slot 0 stores its third entry under
    // "0complementary".
    EXPECT_EQ(Preferences::GetString("0complementary"), "complement");

    // The initialiser's order is main, second, complementary, slot number. Slot 0 is overwritten
    // here so that its default can be told from the stored preset after the restart.
    first.Save({"m1", "s1", "c1", 0});
    first.Save({"m2", "", "c2", 3});
    Reopen();
    // A new component on the reopened file goes through the same first frame. It must find slot 0
    // filled and leave "m1" alone instead of writing "Main" again.
    auto& next = EmptyScene().CreateGameObject("Slots").AddComponent<AllStuffEquipSlot>();
    Frames(1);
    EXPECT_EQ(next.GetPreconfig(0).idMainEquip, "m1");
    EXPECT_EQ(next.GetPreconfig(3).idComplementaryEquip, "c2");
    EXPECT_TRUE(next.storageData->Contains(3));
    EXPECT_FALSE(next.storageData->Contains(4));
    EXPECT_EQ(next.GetPreconfig(4).idMainEquip, "");  // absent keys read empty
}

TEST_F(LoadoutPresetTest, TheNftOnlyObjectHidesItselfUnlessThePlayerOwnsAnNftHero) {
    struct Case {
        const char* name;
        std::shared_ptr<zk::Zentrik::HeroesCollection> heroes;
        bool shown;
    };
    // The last two cases differ in the weapon's id alone, "b2" against "5821", so it is the id
    // that makes the hero count as an NFT.
    const Case cases[] = {
        {"no collection", nullptr, false},
        {"no NFT", std::make_shared<zk::Zentrik::HeroesCollection>(std::vector<HeroPtr>{Character("a1"), Weapon("b2")}),
         false},
        {"one NFT",
         std::make_shared<zk::Zentrik::HeroesCollection>(std::vector<HeroPtr>{Character("a1"), Weapon("5821")}), true},
    };
    // Shared data outlives the scene made in each round, so the collection is replaced or removed
    // explicitly. It must be in place before the frame in which the component decides.
    for (const Case& c : cases) {
        if (c.heroes)
            zk::SharedData<zk::Zentrik::HeroesCollection>::Instance().Store(zk::SharedDataKeys::Heroes, c.heroes);
        else
            zk::SharedData<zk::Zentrik::HeroesCollection>::Instance().Remove(zk::SharedDataKeys::Heroes);
        engine::GameObject& object = EmptyScene().CreateGameObject("NFT only");
        object.AddComponent<zk::DisableNoNFT>();
        Frames(1);
        EXPECT_EQ(object.ActiveSelf(), c.shown) << c.name;
    }
}

}  // namespace
