// The lobby's display figure: the primary weapon's model picked from the designer data by series and asset code,
// hung under the hand, swapped on each loadout; the lobby's figure placed from the stored loadout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/media/Animator.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "heroes/display/ConfigureDumbCharacterService.hpp"
#include "heroes/display/DumbWeaponController.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace herotest;

using engine::GameObject;
using zk::DumbCharacterController;
using zk::Zentrik::HeroesArmy;

// A weapon of skin series "00" (series code "S0") with the asset index given.
HeroPtr SkinnedWeapon(const std::string& id, const std::string& asset) {
    // The asset is written here without a leading zero. The tests pass "3", which finds the data
    // entry "03", and "4", which finds "4", so the match goes by number and not by text.
    return MakeHero(HeroRecipe().Id(id).Type("60").Asset(asset).Serie("00"));
}

// Tests share one catalogue of templates and the hand of the figure built last. Figure() must run
// before WeaponModels(), because `hand` is null until then.
class DisplayFigureTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AssetCatalogue catalogue;
        // The weapon's root is named after its key, so a test can tell from Name() which template
        // was loaded. "Weapons/S0/Gone" is left out on purpose: the failed-load case needs a key
        // the catalogue doesn't have.
        for (const char* key : {"Weapons/S0/Rifle", "Weapons/S0/Pistol", "Weapons/SX/Rifle"})
            catalogue.AddTemplate(key, [key](GameObject& root) { root.SetName(key); }, {.size = 1024});
        for (const char* key : {"DumbCharacter/SX/SX_03", "DumbCharacter/SX/SX_04"})
            catalogue.AddTemplate(key, [](GameObject& root) { root.AddComponent<DumbCharacterController>(); },
                                  {.size = 1024});
        engine::Addressables::SetCatalogue(std::move(catalogue));
        EmptyScene();
        // Made after EmptyScene() so that it belongs to the scene the test runs in.
        GameObject::Create("Cache").AddComponent<zk::AddressablesCache>();
    }

    // Builds a figure under an inactive object, so that its hand, animator and weapon data are in
    // place before the component wakes. Each call also points `hand` at the new figure's hand;
    // models under an earlier figure are no longer counted.
    DumbCharacterController& Figure(int personalizedIndex = -1) {
        GameObject& object = GameObject::Create("Figure");
        object.SetActive(false);
        auto& figure = object.AddComponent<DumbCharacterController>();
        figure.m_Animator = &object.AddComponent<engine::Animator>();
        hand = &GameObject::Create("Hand", &object);
        figure.m_WeaponParent = &hand->GetTransform();
        // A personalized index of -1 means none: the animator then gets the asset number, here 3.
        // Any other value used by the tests, such as 7, is passed on as it is.
        zk::DumbWeaponData rifle{"S0_03_Rifle", "03", personalizedIndex, {0, 1, 0}, {0, 90, 0}, "Weapons/S0/Rifle"};
        zk::DumbWeaponData pistol{"S0_04_Pistol", "4", -1, {}, {}, "Weapons/S0/Pistol"};
        zk::DumbWeaponData missing{"S0_05_Gone", "05", -1, {}, {}, "Weapons/S0/Gone"};
        // "SX" is the series a hero made without Serie() falls back to, so its rifle must have a
        // key different from the "S0" one.
        figure.m_DumbWeaponDataSerieCollections = {{"S0", {rifle, pistol, missing}},
                                                   {"SX", {{"SX_03_Rifle", "3", -1, {}, {}, "Weapons/SX/Rifle"}}}};
        object.SetActive(true);
        return figure;
    }

    static std::shared_ptr<HeroesArmy> Loadout(HeroPtr primary) {
        return std::make_shared<HeroesArmy>(Character("c1"), std::move(primary), nullptr, nullptr);
    }

    // Counts the children of the latest hand, whether shown or not, so a stale model left behind
    // by a swap is noticed.
    std::size_t WeaponModels() const { return hand->GetTransform().ChildCount(); }

    GameObject* hand = nullptr;
};

TEST_F(DisplayFigureTest, ThePrimarysModelHangsUnderTheHandWithItsAnimatorIndex) {
    struct Case {
        int personalized;
        int expected;
    };
    for (const Case& c : {Case{-1, 3}, Case{7, 7}}) {
        DumbCharacterController& figure = Figure(c.personalized);
        figure.Initialize(Loadout(SkinnedWeapon("w", "3")));
        // The model arrives some frames after Initialize(), so the test waits for it. ASSERT stops
        // here on failure, since the next line dereferences it.
        ASSERT_TRUE(Until([&figure] { return static_cast<bool>(figure.m_CurrentWeapon); })) << c.personalized;
        GameObject& weapon = *figure.m_CurrentWeapon;
        EXPECT_EQ(weapon.Name(), "Weapons/S0/Rifle");
        EXPECT_EQ(weapon.GetTransform().Parent(), &hand->GetTransform());
        EXPECT_EQ(weapon.GetTransform().LocalPosition(), (engine::Vector3{0, 1, 0}));
        EXPECT_TRUE(weapon.ActiveSelf());
        EXPECT_EQ(figure.m_Animator->GetInteger("WeaponIndex"), c.expected);
        EXPECT_TRUE(figure.GetGameObject().ActiveSelf());
    }
}

TEST_F(DisplayFigureTest, EachLoadoutSwapsTheWeaponAndLeavesOneModel) {
    DumbCharacterController& figure = Figure();
    figure.Initialize(Loadout(SkinnedWeapon("a", "3")));
    figure.Initialize(Loadout(SkinnedWeapon("b", "4")));  // before the first model arrived
    ASSERT_TRUE(Until([&figure] { return static_cast<bool>(figure.m_CurrentWeapon); }));
    // Gives the overtaken first load time to arrive. If its model were still hung under the hand,
    // the count would be 2 or the name would be the rifle's.
    Frames(3);
    EXPECT_EQ(WeaponModels(), 1u);
    EXPECT_EQ(figure.m_CurrentWeapon->Name(), "Weapons/S0/Pistol");

    figure.Initialize(Loadout(MakeHero(HeroRecipe().Id("c").Type("60").Asset("3"))));  // the default art "SX"
    ASSERT_TRUE(
        Until([&figure] { return figure.m_CurrentWeapon && figure.m_CurrentWeapon->Name() == "Weapons/SX/Rifle"; }));
    // One more frame lets the replaced pistol go before the children are counted.
    Frames(1);
    EXPECT_EQ(WeaponModels(), 1u);
}

TEST_F(DisplayFigureTest, AWeaponWithoutModelShowsTheFigureAlone) {
    const char* cases[] = {"no primary", "asset without data", "series without data", "failed load"};
    for (const char* name : cases) {
        DumbCharacterController& figure = Figure();
        const std::string which = name;
        // Stays null for "no primary". The others fail at successive steps: asset 9 has no entry
        // in "S0", series "02" has no collection, and asset 5 finds "05", whose key can't be
        // loaded.
        HeroPtr primary;
        if (which == "asset without data") primary = SkinnedWeapon("w", "9");
        if (which == "series without data") primary = MakeHero(HeroRecipe().Id("w").Type("60").Asset("3").Serie("02"));
        if (which == "failed load") primary = SkinnedWeapon("w", "5");
        // Read after the figure is built, so that the comparison below covers just what
        // Initialize() starts.
        const std::uint64_t loads = engine::Addressables::LoadsStarted();
        figure.Initialize(Loadout(primary));
        // A fixed wait, as there is no model whose arrival could be awaited.
        Frames(5);
        EXPECT_TRUE(figure.GetGameObject().ActiveSelf()) << name;
        EXPECT_FALSE(figure.m_CurrentWeapon) << name;
        EXPECT_EQ(WeaponModels(), 0u) << name;
        if (which == "no primary") {
            EXPECT_EQ(engine::Addressables::LoadsStarted(), loads);
        }
    }
}

TEST_F(DisplayFigureTest, TwoDataCollectionsOfOneSeriesFailTheFiguresCreation) {
    GameObject& object = GameObject::Create("Figure");
    object.SetActive(false);
    auto& figure = object.AddComponent<DumbCharacterController>();
    figure.m_DumbWeaponDataSerieCollections = {{"S0", {}}, {"S0", {}}};
    // Activation is what wakes the component and reads the collections. Both are empty, so the
    // repeated series code alone causes the error.
    object.SetActive(true);
    EXPECT_TRUE(Logged("two weapon data collections of series 'S0'"));
}

TEST_F(DisplayFigureTest, TheLobbyFigureIsTheStoredLoadoutsAndNoneOnceTheServiceIsGone) {
    auto army = std::make_shared<HeroesArmy>(Character("c1"), nullptr, nullptr, nullptr);  // asset 2: "SX_03"
    zk::SharedData<HeroesArmy>::Instance().Store(zk::SharedDataKeys::Army, army);
    GameObject& spot = GameObject::Create("Spot");
    spot.GetTransform().SetPosition({4, 0, 2});
    GameObject& stage = GameObject::Create("Stage");

    auto& service = GameObject::Create("Figure service").AddComponent<zk::ConfigureDumbCharacterService>();
    service.m_Parent = &stage.GetTransform();
    service.m_Position = &spot.GetTransform();
    // The figure exists only once its template has loaded, so the service returns null until then.
    ASSERT_TRUE(Until([&service] { return service.Figure() != nullptr; }));
    GameObject& figure = *service.Figure();
    EXPECT_EQ(figure.GetTransform().Parent(), &stage.GetTransform());
    EXPECT_EQ(figure.GetTransform().Position(), (engine::Vector3{4, 0, 2}));
    // Compares the pointers: the figure holds the very loadout that was stored, not an equal copy.
    EXPECT_EQ(figure.GetComponent<DumbCharacterController>()->m_Army, army);

    // Destroyed while the template loads: no figure is made.
    engine::Addressables::Script().loadDelay = {30, 0};
    zk::SharedData<HeroesArmy>::Instance().Store(
        zk::SharedDataKeys::Army,
        std::make_shared<HeroesArmy>(MakeHero(HeroRecipe().Id("c2").Type("10").Asset("3")), nullptr, nullptr, nullptr));
    engine::Ref<GameObject> second(&GameObject::Create("Second service"));
    second->AddComponent<zk::ConfigureDumbCharacterService>().m_Parent = &stage.GetTransform();
    // Long enough for the second service to begin loading, short enough that the delayed template
    // hasn't arrived when the service is destroyed.
    Frames(2);
    engine::Destroy(second.Get());
    Frames(60);
    // The one child is the first service's figure. A late figure from the destroyed service would
    // make it 2.
    EXPECT_EQ(stage.GetTransform().ChildCount(), 1u);
}

}  // namespace

namespace {

TEST_F(DisplayFigureTest, AWeaponShownAloneSitsAtTheOriginOnItsLayerAndGoesOnReset) {
    GameObject& object = GameObject::Create("Preview");
    object.SetActive(false);
    auto& preview = object.AddComponent<zk::DumbWeaponController>();
    preview.m_DumbWeaponDataSerieCollections = {
        {"S0", {{"S0_03_Rifle", "3", -1, {0, 1, 0}, {0, 90, 0}, "Weapons/S0/Rifle"}}}};
    preview.m_Rotate = true;
    // Set while the object is inactive: the preview keeps the hero and shows it on activation.
    preview.SetHero(SkinnedWeapon("w", "3"));
    object.SetActive(true);
    ASSERT_TRUE(Until([&preview] { return preview.CurrentWeapon() != nullptr; }));
    GameObject& weapon = *preview.CurrentWeapon();
    EXPECT_EQ(weapon.Name(), "Weapons/S0/Rifle");
    EXPECT_EQ(weapon.Layer(), 21);
    // The entry's offset {0, 1, 0} is ignored here, unlike under a figure's hand.
    EXPECT_EQ(weapon.GetTransform().LocalPosition(), (engine::Vector3{}));
    EXPECT_TRUE(weapon.ActiveSelf());
    ASSERT_NE(weapon.GetComponent<zk::DumbWeaponSpin>(), nullptr);
    // Taken before the frames run, so that the spin added for m_Rotate shows up as a changed
    // rotation.
    const engine::Quaternion before = weapon.GetTransform().LocalRotation();
    Frames(5);
    EXPECT_NE(weapon.GetTransform().LocalRotation().EulerAngles(), before.EulerAngles());

    preview.Reset();
    // The model leaves the hierarchy by the next frame, so the children are counted after it.
    Frames(1);
    EXPECT_EQ(preview.CurrentWeapon(), nullptr);
    EXPECT_EQ(object.GetTransform().ChildCount(), 0u);
    object.SetActive(false);
    object.SetActive(true);  // nothing kept: nothing shown again
    Frames(5);
    EXPECT_EQ(preview.CurrentWeapon(), nullptr);
}

}  // namespace
