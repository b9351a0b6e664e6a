// Pictures by id: the sprites container's loads (one per reference, parked prize images, stopped loaders),
// the alpha step, the product card, and the name-lookup tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Task.hpp"
#include "engine/Time.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressableAtlasImage.hpp"
#include "framework/ImageExtensions.hpp"
#include "framework/ProductImages.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ScriptableKeyAddressable.hpp"
#include "framework/SpriteTables.hpp"
#include "framework/SpritesContainer.hpp"
#include "framework/TemplateInitializer.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "profile/QuestIconContainer.hpp"
#include "shop/ShopCatalogue.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::AssetReferenceAtlasedSprite;
using engine::Image;
using zk::SpritesContainer;

// The catalogue and every reference made by Ref use this id; a reference with another id would not
// lead to the atlas set up here.
constexpr const char* kAtlasGuid = "pictures";

// References built from the same name compare equal, which lets the tests use a fresh Ref as a key
// into the container's maps.
AssetReferenceAtlasedSprite Ref(const std::string& name) { return AssetReferenceAtlasedSprite(kAtlasGuid, name); }

// Builds a container over a small atlas in which the sprite named X has the id "id/X". Tests start
// requests with Run and then step frames until the image is shown.
class SpriteTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Addressables keeps static state. Resetting it drops any earlier catalogue and starts the
        // load count at zero, which the LoadsStarted checks depend on.
        engine::Addressables::Reset();
        engine::AssetCatalogue catalogue;
        catalogue.AddSpriteAtlas("Pictures",
                                 {{"idle_sx_2", "id/idle_sx_2"},
                                  {"pose_s0_2", "id/pose_s0_2"},
                                  {"weapon_sx_3", "id/weapon_sx_3"},
                                  {"weapon_s0_3", "id/weapon_s0_3"},
                                  {"gem", "id/gem"},
                                  {"box", "id/box"},
                                  {"product_7", "id/product_7"},
                                  {"product_7_large", "id/product_7_large"}},
                                 {.guid = kAtlasGuid});
        engine::Addressables::SetCatalogue(std::move(catalogue));

        engine::Scene& scene = EmptyScene();
        // Set up as a scene builder would: the lists are in place before the container wakes.
        engine::GameObject& object = scene.CreateGameObject("Sprites");
        object.SetActive(false);
        container = &object.AddComponent<SpritesContainer>();
        // Each entry is a series with its asset numbers and their pictures. Only a few pairs are
        // filled, so any other series or number is a miss.
        container->m_CharacterSpriteIdleData = {{"SX", {{2, Ref("idle_sx_2")}}}};
        container->m_CharacterSpritePoseData = {{"S0", {{2, Ref("pose_s0_2")}}}};
        container->m_WeaponSpriteData = {{"SX", {{3, Ref("weapon_sx_3")}}}, {"S0", {{3, Ref("weapon_s0_3")}}}};
        // Prizes 1 and 2 share one picture; 9 names a sprite the atlas lacks; the second 1 is never used.
        container->m_PrizeSpriteData = {
            {1, Ref("gem")}, {2, Ref("gem")}, {3, Ref("box")}, {9, Ref("lost")}, {1, Ref("box")}};
        container->m_ProductSmallSpriteData = {{7, Ref("product_7")}};
        container->m_ProductLargeSpriteData = {{7, Ref("product_7_large")}};
        object.SetActive(true);
        Frames(1);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The static catalogue is cleared after the engine side has been torn down, so the next
        // test does not inherit it.
        engine::Addressables::Reset();
    }

    Image& NewImage(const std::string& name = "Image") {
        auto& image = Scenes().GetActiveScene()->CreateGameObject(name).AddComponent<Image>();
        // Three different colour values and full alpha: hiding the image is then a visible change,
        // and so is any accidental change to the colour.
        image.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
        return image;
    }
    // An id of 0 means that the routine was not started. The routine runs up to its first wait
    // inside this call, so tests can check the hidden image straight away. A failed assertion here
    // leaves Run but does not stop the calling test.
    static void Run(engine::Routine routine) { ASSERT_NE(zk::RoutineUtility::ExecuteRoutine(std::move(routine)), 0u); }
    static bool Shown(const Image& image, const std::string& spriteId) {
        // Both parts are needed: alpha alone would accept an image shown with the wrong sprite,
        // and the id alone would accept one that is still hidden.
        return image.GetColor().a == 1.0f && image.SpriteId() == spriteId;
    }
    bool UntilShown(const Image& image, const std::string& spriteId) {
        return Until([&] { return Shown(image, spriteId); });
    }

    SpritesContainer* container = nullptr;
};

TEST_F(SpriteTest, APictureIsHiddenWhileItLoadsThenShownAndASecondRequestTakesItAtOnce) {
    Image& first = NewImage();
    Run(container->SetWeaponSprite(&first, "SX", 3));
    // Checked before any frame passes, so the image is hidden as soon as the request starts and
    // its old picture never shows during the load.
    EXPECT_EQ(first.GetColor().a, 0.0f);
    ASSERT_TRUE(UntilShown(first, "id/weapon_sx_3"));
    EXPECT_FLOAT_EQ(first.GetColor().r, 0.2f) << "only the alpha changes";
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 1u);
    // CurrentlyCalling holds the references being loaded. One left behind would make later
    // requests wait for a load that has already ended.
    EXPECT_TRUE(container->CurrentlyCalling.empty());

    Image& second = NewImage("Second");
    Run(container->SetWeaponSprite(&second, "SX", 3));
    EXPECT_TRUE(Shown(second, "id/weapon_sx_3")) << "no frame is waited for a loaded sprite";
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 1u);
}

TEST_F(SpriteTest, ARequestForASpriteInFlightWaitsAndTakesItWithoutASecondLoad) {
    Image& a = NewImage("A");
    Image& b = NewImage("B");
    Run(container->SetWeaponSprite(&a, "SX", 3));
    Run(container->SetWeaponSprite(&b, "SX", 3));
    ASSERT_TRUE(UntilShown(a, "id/weapon_sx_3"));
    ASSERT_TRUE(UntilShown(b, "id/weapon_sx_3"));
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 1u);
}

TEST_F(SpriteTest, PrizeImagesParkedOnAReferenceInFlightAreAllReleasedWhenItLoads) {
    Image& a = NewImage("A");
    Image& b = NewImage("B");
    Image& c = NewImage("C");
    Run(container->SetPrizeSprite(&a, 1));
    Run(container->SetPrizeSprite(&b, 1));
    // Another prize id with the same picture parks on the same reference.
    Run(container->SetPrizeSprite(&c, 2));
    // Two and not three: the first request does the loading itself, and only the images that came
    // after it are parked.
    EXPECT_EQ(container->m_StalledPrizeImages[Ref("gem")].size(), 2u);
    ASSERT_TRUE(UntilShown(a, "id/gem"));
    // No frame is stepped after the first image appears, so the parked images must be released in
    // the same frame as the loader's own.
    EXPECT_TRUE(Shown(b, "id/gem"));
    EXPECT_TRUE(Shown(c, "id/gem"));
    EXPECT_TRUE(container->m_StalledPrizeImages.empty());
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 1u);
}

TEST_F(SpriteTest, FortyRewardIconsSharingSpritesCostOneLoadPerDistinctSprite) {
    std::vector<Image*> icons;
    for (int i = 0; i < 40; ++i) {
        icons.push_back(&NewImage("Icon" + std::to_string(i)));
        // The ids run 1, 2, 3, 1 and so on. Forty requests thus name three prizes but only two
        // distinct references, hence the two loads expected below.
        Run(container->SetPrizeSprite(icons.back(), 1 + i % 3));  // prizes 1 and 2 share "gem", 3 is "box"
    }
    ASSERT_TRUE(Until([&] {
        for (Image* icon : icons)
            if (icon->GetColor().a != 1.0f) return false;
        return true;
    }));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(icons[i]->SpriteId(), i % 3 == 2 ? "id/box" : "id/gem") << i;
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 2u);
}

TEST_F(SpriteTest, AParkedPrizeImageIsReleasedByAnotherFormLoadingTheSameReference) {
    // Added after the container woke, so weapon entries must still be looked up at the time of the
    // request.
    container->m_WeaponSpriteData.push_back({"GEM", {{0, Ref("gem")}}});
    Image& weapon = NewImage("Weapon");
    Image& prize = NewImage("Prize");
    Run(container->SetWeaponSprite(&weapon, "GEM", 0));
    // The weapon request is already loading "gem", so this image parks on it. The release must
    // therefore happen for whichever form does the loading, not just for prize requests.
    Run(container->SetPrizeSprite(&prize, 1));
    ASSERT_TRUE(UntilShown(weapon, "id/gem"));
    EXPECT_TRUE(Shown(prize, "id/gem"));
}

TEST_F(SpriteTest, ALoaderStoppedMidwayLeavesNoReferenceInFlightAndItsParkedImagesStillLoad) {
    engine::Scene& scene = *Scenes().GetActiveScene();
    // A separate runner for the first request, so that destroying it stops that one routine while
    // the parked request, started through Run, lives on.
    auto& runner = scene.CreateGameObject("Runner").AddComponent<zk::RoutineUtility>();
    Image& first = NewImage("First");
    Image& parked = NewImage("Parked");
    ASSERT_NE(runner.StartRoutine(container->SetPrizeSprite(&first, 3)), 0u);
    Run(container->SetPrizeSprite(&parked, 3));
    ASSERT_EQ(container->m_StalledPrizeImages[Ref("box")].size(), 1u);
    engine::Destroy(&runner.GetGameObject());  // its routines end with it, the load unfinished
    Frames(1);
    // The parked image was waiting for a routine that no longer exists, so it can only appear if
    // the load is taken up again on its behalf.
    ASSERT_TRUE(UntilShown(parked, "id/box"));
    EXPECT_EQ(first.GetColor().a, 0.0f) << "the stopped routine's own image is left alone";
    // The in-flight mark has to go even when its routine is dropped halfway. Otherwise each later
    // request for this picture would wait for ever.
    EXPECT_TRUE(container->CurrentlyCalling.empty());

    Image& later = NewImage("Later");
    Run(container->SetPrizeSprite(&later, 3));
    EXPECT_TRUE(Shown(later, "id/box"));
}

TEST_F(SpriteTest, TheFirstPrizeEntryOfAnIdWins) {
    Image& image = NewImage();
    Run(container->SetPrizeSprite(&image, 1));
    ASSERT_TRUE(UntilShown(image, "id/gem"));
    // The list holds prize 1 twice, first with "gem" and last with "box". The map keeps the
    // earlier entry.
    EXPECT_EQ(container->m_MapPrizeSprites.at(1).m_AddressableSprite, Ref("gem"));
}

TEST_F(SpriteTest, AnIdOrSeriesWithoutAnEntryLeavesTheImageHiddenWithoutALoad) {
    Image& unknownSeries = NewImage("A");
    Image& unknownId = NewImage("B");
    Image& unknownPrize = NewImage("C");
    Image& unknownProduct = NewImage("D");
    // The four requests miss in different ways: an unknown series, an unknown number in a known
    // series, an unknown prize and an unknown product.
    Run(container->SetWeaponSprite(&unknownSeries, "S9", 3));
    Run(container->SetCharacterIdleSprite(&unknownId, "SX", 77));
    Run(container->SetPrizeSprite(&unknownPrize, 404));
    Run(container->SetProductLargeSprite(&unknownProduct, 8));
    // Gives a wrongly started load time to show itself before the checks.
    Frames(5);
    for (Image* image : {&unknownSeries, &unknownId, &unknownPrize, &unknownProduct})
        EXPECT_EQ(image->GetColor().a, 0.0f) << image->GetGameObject().Name();
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 0u);
    EXPECT_TRUE(Logged("no picture for weapon S9 3"));
    EXPECT_TRUE(Logged("no picture for prize 404"));
}

TEST_F(SpriteTest, AFailedLoadShowsTheImageWithoutASpriteAndIsNotTriedAgain) {
    Image& image = NewImage();
    // An earlier sprite id, so the test can tell that a failed load clears the picture and does
    // not leave the old one showing.
    image.SetSpriteId("old");
    // Prize 9 refers to "lost", which the atlas does not have, so the load starts but cannot
    // succeed.
    Run(container->SetPrizeSprite(&image, 9));
    ASSERT_TRUE(UntilShown(image, ""));
    EXPECT_TRUE(Logged("did not load"));
    Image& again = NewImage("Again");
    Run(container->SetPrizeSprite(&again, 9));
    // Shown without a frame being stepped and without another load: the failure is remembered just
    // as a loaded sprite is.
    EXPECT_TRUE(Shown(again, ""));
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 1u);
}

TEST_F(SpriteTest, AnImageDestroyedWhileItsSpriteLoadsIsLeftAloneAndTheSpriteIsKept) {
    Image& image = NewImage();
    Run(container->SetProductSmallSprite(&image, 7));
    engine::Destroy(&image.GetGameObject());
    // The image is gone, so the test watches the container instead. The sprite stays there for
    // later requests although nobody received it.
    ASSERT_TRUE(Until([&] { return container->m_CurrentLoaded.contains(Ref("product_7")); }));
    EXPECT_EQ(container->m_CurrentLoaded.at(Ref("product_7"))->id, "id/product_7");
}

TEST_F(SpriteTest, HeroFormsPickTheFamilyAndSeriesFromTheHero) {
    using herotest::HeroRecipe;
    using herotest::MakeHero;
    Image& idle = NewImage("Idle");
    Image& pose = NewImage("Pose");
    Image& weapon = NewImage("Weapon");
    Image& skinWeapon = NewImage("SkinWeapon");
    Image& byText = NewImage("ByText");
    auto character = MakeHero(HeroRecipe().Type("10").Asset("2").Serie("0"));  // series S0
    // The hero is of series S0, but its default form uses the SX art. The skin form below follows
    // the hero's own series.
    Run(container->SetHeroDefaultSprite(&idle, character));                    // default art: SX idle
    Run(container->SetHeroSkinSprite(&pose, character, true));                 // S0 pose
    Run(container->SetHeroDefaultSprite(&weapon, MakeHero(HeroRecipe().Type("60").Asset("3"))));
    Run(container->SetHeroSkinSprite(&skinWeapon, MakeHero(HeroRecipe().Type("60").Asset("3").Serie("0")), true));
    // The text form takes series, asset and type in that order. "03" is read as the number 3, the
    // key in the weapon list, and type "50" leads to the weapon pictures.
    Run(container->SetHeroSkinSprite(&byText, "SX", "03", "50", false));
    ASSERT_TRUE(UntilShown(idle, "id/idle_sx_2"));
    ASSERT_TRUE(UntilShown(pose, "id/pose_s0_2"));
    ASSERT_TRUE(UntilShown(weapon, "id/weapon_sx_3"));
    ASSERT_TRUE(UntilShown(skinWeapon, "id/weapon_s0_3"));
    ASSERT_TRUE(UntilShown(byText, "id/weapon_sx_3"));
}

TEST_F(SpriteTest, AHeroWithoutAReadableAssetCodeIsLoggedAndItsImageStaysHidden) {
    Image& image = NewImage();
    Run(container->SetHeroDefaultSprite(&image, herotest::MakeHero(herotest::HeroRecipe().Asset("x"))));
    // A missing hero is logged like an unreadable asset code, which makes the two errors counted
    // below.
    Run(container->SetHeroDefaultSprite(&image, nullptr));
    Frames(3);
    EXPECT_EQ(image.GetColor().a, 0.0f);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 0u);
}

TEST_F(SpriteTest, AsyncPrizeFormStartsAtOnceOnTheContainer) {
    Image& image = NewImage();
    // No Run here: the container starts the routine itself, and the image is already hidden when
    // the call returns.
    container->SetPrizeSpriteAsync(&image, 3);
    EXPECT_EQ(image.GetColor().a, 0.0f);
    ASSERT_TRUE(UntilShown(image, "id/box"));
}

TEST_F(SpriteTest, ChangeAlphaClampsAndKeepsTheColour) {
    struct Case {
        float alpha;
        float expected;
    };
    Image& image = NewImage();
    // 1.5 is cut to 1 and -1 is raised to 0, while 0.25 lies within the range and stays as it is.
    for (Case c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}}) {
        zk::ImageExtensions::ChangeAlpha(&image, c.alpha);
        EXPECT_EQ(image.GetColor().a, c.expected) << c.alpha;
        EXPECT_FLOAT_EQ(image.GetColor().b, 0.6f);
    }
    // A null image is reported in the log and not dereferenced.
    zk::ImageExtensions::ChangeAlpha(nullptr, 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors().front(), "Image component is null!");
}

TEST_F(SpriteTest, AnAtlasImageSetsItsSpriteWhenItStarts) {
    engine::GameObject& object = Scenes().GetActiveScene()->CreateGameObject("Banner");
    auto& atlasImage = object.AddComponent<zk::AddressableAtlasImage>();
    // The component is already on an active object when its fields are filled. That is early
    // enough, because it does not use them until it starts.
    atlasImage.m_Image = &object.AddComponent<Image>();
    atlasImage.m_Sprite = Ref("box");
    ASSERT_TRUE(Until([&] { return atlasImage.m_Image->SpriteId() == "id/box"; }));
}

// ---- the product card

class ProductImagesTest : public SpriteTest {
protected:
    void SetUp() override {
        // Must run first: it creates the container and the catalogue that the card is wired to
        // below.
        SpriteTest::SetUp();
        engine::GameObject& card = Scenes().GetActiveScene()->CreateGameObject("Card");
        images = &card.AddComponent<zk::ProductImages>();
        images->m_ProductImage = &NewImage("Normal");
        images->m_WeaponProductImage = &NewImage("WeaponSkin");
        images->m_ProductLargeImage = &NewImage("Large");
        images->m_SpritesContainer = container;
    }
    // Builds a product with just the parts that matter to the card: the image text, which is read
    // as the product's picture number, and the optional item type, which can mark a weapon skin.
    static zk::Zentrik::ShopProductPtr Product(std::string image, int itemId, std::optional<std::string> type) {
        auto attributes = std::make_shared<zk::Zentrik::Attributes>();
        attributes->type = std::move(type);
        auto item = std::make_shared<zk::Zentrik::InventoryItem>(itemId, "item", 1.0f, 0, false, attributes);
        return std::make_shared<zk::Zentrik::ShopProduct>("p1", "Product", "", std::move(image), 100, "", item,
                                                          std::make_shared<zk::Zentrik::ShopProductDiscount>(0, 0),
                                                          zk::Zentrik::ShopProductCurrency::GEMS);
    }
    static bool Enabled(const engine::Ref<Image>& image) { return image->Enabled(); }

    zk::ProductImages* images = nullptr;
};

TEST_F(ProductImagesTest, TheCardShowsTheLargeTheWeaponSkinOrTheNormalImage) {
    // The large flag is set and the item has no type, so the large image is used with the large
    // picture of product 7.
    images->Configure(Product("7", 1, std::nullopt), true);
    EXPECT_TRUE(Enabled(images->m_ProductLargeImage));
    EXPECT_FALSE(Enabled(images->m_ProductImage));
    EXPECT_FALSE(Enabled(images->m_WeaponProductImage));
    ASSERT_TRUE(UntilShown(*images->m_ProductLargeImage, "id/product_7_large"));

    // Type "50" without the large flag selects the weapon skin image. The same card is configured
    // again, so the large image from before must also be switched off.
    images->Configure(Product("7", 12, "50"), false);
    EXPECT_TRUE(Enabled(images->m_WeaponProductImage));
    EXPECT_FALSE(Enabled(images->m_ProductImage));
    EXPECT_FALSE(Enabled(images->m_ProductLargeImage));
    ASSERT_TRUE(UntilShown(*images->m_WeaponProductImage, "id/product_7"));

    // Type "00" is not a weapon skin, so the card goes back to the normal image. It uses the same
    // small picture as the weapon skin did.
    images->Configure(Product("7", 12, "00"), false);
    EXPECT_TRUE(Enabled(images->m_ProductImage));
    EXPECT_FALSE(Enabled(images->m_WeaponProductImage));
    ASSERT_TRUE(UntilShown(*images->m_ProductImage, "id/product_7"));
}

TEST_F(ProductImagesTest, AnImageIdThatIsNotANumberIsLoggedAndLoadsNothing) {
    images->Configure(Product("seven", 1, std::nullopt), false);
    Frames(3);
    // The image ends up hidden, so a bad id does not leave an earlier picture on the card.
    EXPECT_EQ(images->m_ProductImage->GetColor().a, 0.0f);
    EXPECT_TRUE(Logged("has the image id 'seven', not a number"));
    EXPECT_EQ(engine::Addressables::LoadsStarted(), 0u);
}

// ---- name-lookup tables

std::shared_ptr<engine::Sprite> Sprite(const std::string& name, const std::string& id = "") {
    // Without an id the sprite gets one made from its name, so "forest" becomes "id/forest". Tests
    // pass their own id when two sprites share a name and have to be told apart.
    return std::make_shared<engine::Sprite>(engine::Sprite{id.empty() ? "id/" + name : id, name});
}

// For tables that find sprites by name in lists filled by hand; no catalogue or loading is
// involved.
class SpriteTableTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = &EmptyScene();
    }
    template <typename T>
    T& Add() {
        // The object is active, so T may wake before the test has filled its lists. Tables added
        // this way must therefore not depend on having their rows at that moment.
        return scene->CreateGameObject("Table").AddComponent<T>();
    }
    engine::Scene* scene = nullptr;
};

TEST_F(SpriteTableTest, ListTablesFindTheFirstSpriteOfAName) {
    auto& backgrounds = Add<zk::BackgroundSprites>();
    backgrounds.m_Sprites = {Sprite("forest", "first"), Sprite("forest", "second")};
    EXPECT_EQ(backgrounds.FindById("forest")->id, "first");
    // A missing name gives null here, unlike the hero and quest icon tables below, which throw.
    EXPECT_EQ(backgrounds.FindById("desert"), nullptr);
    auto& characters = Add<zk::CharacterSprites>();
    characters.m_CharacterSprites = {Sprite("02")};
    EXPECT_EQ(characters.FindByAsset("02")->id, "id/02");
}

TEST_F(SpriteTableTest, APrizeNameNoDataAssetHasGivesTheFirstEntrysSprite) {
    auto& prizes = Add<zk::PrizeSprites>();
    // The same table is filled further down and then searched again, so a lookup on an empty table
    // must not count as having built the map.
    EXPECT_EQ(prizes.FindById("gem"), nullptr) << "an empty table has nothing to give";
    auto gem = std::make_shared<zk::PrizeImageData>();
    gem->m_Name = "gem";
    // A numeric id that a lookup by "5" could match if ids were keys. Because "gem" is also the
    // first entry, the lookup ends there through the fallback.
    gem->m_Id = 5;
    gem->m_Sprite = Sprite("gem");
    auto box = std::make_shared<zk::PrizeImageData>();
    box->m_Name = "box";
    box->m_Sprite = Sprite("box");
    prizes.m_PrizeImageData = {gem, box};
    EXPECT_EQ(prizes.FindById("box")->id, "id/box") << "the first lookup builds the map";
    EXPECT_EQ(prizes.FindById("5")->id, "id/gem") << "keyed by name, so the id falls back to the first entry";
    EXPECT_EQ(prizes.FindById("nothing")->id, "id/gem");
}

TEST_F(SpriteTableTest, HeroImagesLookUpByAssetChainAndFailForAMissingOne) {
    auto& heroes = Add<zk::HeroImages>();
    heroes.m_CharacterSprites = {Sprite("02")};
    heroes.m_WeaponSprites = {Sprite("03")};
    EXPECT_EQ(heroes.FindByHero(herotest::Character("c"))->id, "id/02");
    EXPECT_EQ(heroes.FindByHero(herotest::Weapon("w"))->id, "id/03");
    EXPECT_EQ(heroes.FindByAssetAndType("02", "00")->id, "id/02");
    // Type "50" searches the weapon list. "02" exists only among the characters at this point, and
    // the lookup does not fall back to the other list.
    EXPECT_THROW(heroes.FindByAssetAndType("02", "50"), zk::MissingSprite);
    // A sprite added after the first build is found through the rebuild on a miss.
    heroes.m_WeaponSprites.push_back(Sprite("02"));
    EXPECT_EQ(heroes.FindByAssetAndType("02", "50")->id, "id/02");
}

TEST_F(SpriteTableTest, SkinKeysThatJoinToTheSameTextAreToldApartByTheList) {
    auto& skins = Add<zk::SkinsSprites>();
    // "0" + "0S" and "00" + "S" both join to "00S": the map keeps the first, the list search tells them apart.
    skins.m_Sprites = {{"0S", "0", {Sprite("01", "one-char-type")}}, {"S", "00", {Sprite("01", "two-char-type")}}};
    // The pose list is kept apart from the normal one and is searched by its own method.
    skins.m_SpritesPose = {{"S1", "00", {Sprite("01", "pose")}}};
    EXPECT_EQ(skins.FindBySerieAndAssetAndType("0", "0S", "01")->id, "one-char-type");
    EXPECT_EQ(skins.FindBySerieAndAssetAndType("00", "S", "01")->id, "two-char-type");
    // Still the first entry, even after the second configuration was looked up: the list search
    // corrects the answer without changing the map.
    EXPECT_EQ(skins.m_SpritesDictionary.at("00S01")->id, "one-char-type");
    // A known type and series with an unknown asset gives null and does not throw.
    EXPECT_EQ(skins.FindBySerieAndAssetAndType("00", "S", "99"), nullptr);
    EXPECT_EQ(skins.PoseFindBySerieAndAssetAndType("00", "S1", "01")->id, "pose");
}

TEST_F(SpriteTableTest, AFreshPoseTableTellsJoinedKeysApartFromTheFirstLookup) {
    using Config = zk::SkinsSprites::SkinSpriteConfig;
    struct Case {
        const char* type;
        const char* serie;
        const char* expected;
    };
    // The first round asks for the entry that comes second in the list. A map that keeps the first
    // of two equal keys would answer that one wrongly.
    for (Case c : {Case{"00", "S", "two-char-type"}, Case{"0", "0S", "one-char-type"}}) {
        // A new table in each round, so that no map is left over from the round before.
        auto& skins = Add<zk::SkinsSprites>();
        // A configuration lists the series first and then the type, while the lookup takes the
        // type first.
        skins.m_SpritesPose = {Config{"0S", "0", {Sprite("01", "one-char-type")}},
                               Config{"S", "00", {Sprite("01", "two-char-type")}}};
        // The pose form does not build first: this first call is the one that builds the map.
        EXPECT_EQ(skins.PoseFindBySerieAndAssetAndType(c.type, c.serie, "01")->id, c.expected) << c.type;
        // Asked again now that the map exists: the answer must not depend on whether the map was
        // built during this call or before it.
        EXPECT_EQ(skins.PoseFindBySerieAndAssetAndType(c.type, c.serie, "01")->id, c.expected) << c.type;
    }
    // A sprite only a later configuration of the same type and series holds is still found through the map.
    auto& skins = Add<zk::SkinsSprites>();
    // Both configurations match type "00" and series "S1", but the first lacks "02". A search that
    // stopped at the first matching configuration would miss it.
    skins.m_SpritesPose = {Config{"S1", "00", {Sprite("01", "first")}}, Config{"S1", "00", {Sprite("02", "later")}}};
    EXPECT_EQ(skins.PoseFindBySerieAndAssetAndType("00", "S1", "02")->id, "later");
    EXPECT_EQ(skins.PoseFindBySerieAndAssetAndType("00", "S1", "01")->id, "first");
}

TEST_F(SpriteTableTest, QuestIconRowsShareAnEntryAcrossCaseAndBlanks) {
    auto& icons = Add<zk::QuestIconContainer>();
    // Trimmed and put in lower case, the first two rows both become "kills". The earlier row keeps
    // its icon, so three rows make two entries.
    icons.m_QuestIconSettings = {{" Kills ", Sprite("kills")}, {"KILLS", Sprite("other")}, {"wins", Sprite("wins")}};
    const std::string type = zk::QuestIconContainer::NormalizeType("  kIlLs\t");
    EXPECT_EQ(type, "kills");
    EXPECT_EQ(icons.GetIconSetting(type).m_QuestIcon->id, "id/kills");
    EXPECT_EQ(icons.m_QuestIconSettingsDictionary.size(), 2u);
    // The keys are stored in normalized form, so callers have to pass the type through
    // NormalizeType first.
    EXPECT_THROW(icons.GetIconSetting("Kills"), zk::MissingQuestIcon) << "the lookup takes the type as given";
    EXPECT_THROW(icons.GetIconSetting("deaths"), zk::MissingQuestIcon);
}

// A table that notes the frame in which it was built and can be told to fail. A value of -1 means
// that it was never built.
class CountingTable : public zk::TemplateInitializer {
public:
    void Initialize() override {
        // Noted before the throw, so the frame of a failing table is known as well.
        initializedAtFrame = engine::Time::FrameCount();
        if (fails) throw std::runtime_error("bad row");
    }
    std::int64_t initializedAtFrame = -1;
    bool fails = false;
};

TEST_F(SpriteTableTest, TheHandlerBuildsEachTableInOrderOneFrameEndApartAndNeverFails) {
    auto& handler = Add<zk::TemplateInitializeHandler>();
    auto& first = Add<CountingTable>();
    auto& broken = Add<CountingTable>();
    broken.fails = true;
    auto& gone = Add<CountingTable>();
    auto& last = Add<CountingTable>();
    handler.m_Initializers = {&first, &broken, &gone, &last};
    // The handler's list still holds an entry for this table. The frame below lets the destruction
    // take effect before the handler starts.
    engine::Destroy(&gone.GetGameObject());
    Frames(1);
    engine::Task<void> done = handler.Initialize();
    // No frame has passed since Initialize was called, so the first table is built within the call
    // itself.
    EXPECT_GE(first.initializedAtFrame, 0);
    ASSERT_TRUE(Until([&] { return done.IsCompleted(); }));
    // The exception from the broken table is caught and logged, so it neither faults the task nor
    // keeps the last table from being built.
    EXPECT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_EQ(broken.initializedAtFrame, first.initializedAtFrame + 1);
    // If the broken table is built in frame N, the gone one uses up N + 1 and the last is built in
    // N + 2.
    EXPECT_EQ(last.initializedAtFrame, broken.initializedAtFrame + 2) << "the gone table still takes its frame end";
    EXPECT_TRUE(Logged("could not be built: bad row"));
}

TEST_F(SpriteTableTest, WeaponRecordsGetTheirDisplayKeysAndAnUnknownNameIsSkipped) {
    auto record = [](std::string name) {
        auto data = std::make_shared<zk::DumbWeaponData>();
        data->m_Name = std::move(name);
        // A marker value: a record that still says "old" at the end was not touched.
        data->m_AddressableKey = "old";
        return data;
    };
    auto first = record("SX_00_AssaultRifle");
    auto unknown = record("S0_12_MiniGun");  // series S0 has no weapon 12
    auto after = record("S0_03_Crossbow");
    engine::GameObject& object = scene->CreateGameObject("Keys");
    // Inactive while the records are filled in, because the component writes the keys when it
    // wakes and would otherwise find an empty list.
    object.SetActive(false);
    auto& keys = object.AddComponent<zk::ScriptableKeyAddressable>();
    // The object has not been activated yet, so the table is already complete before the component
    // wakes.
    EXPECT_EQ(keys.dictionary.size(), 42u);
    // The series spell this name differently: CrossBow in SX, Crossbow in S0. Record names are
    // used in each series' own spelling.
    EXPECT_EQ(keys.dictionary.at("SX_03_CrossBow"), "Weapons/SX/SX_03_CrossBow");
    keys.m_DumbWeaponData = {first, unknown, after};
    object.SetActive(true);
    // Written during activation, with no frame stepped. The record's key begins with Dumb, where
    // the table's own path above begins with Weapons.
    EXPECT_EQ(first->m_AddressableKey, "Dumb/SX/SX_00_AssaultRifle");
    EXPECT_EQ(unknown->m_AddressableKey, "old");
    // This record comes after the unknown one, so a name that is not found skips one record and
    // does not end the loop.
    EXPECT_EQ(after->m_AddressableKey, "Dumb/S0/S0_03_Crossbow");
    EXPECT_TRUE(Logged("'S0_12_MiniGun' is not in the key table"));
}

}  // namespace
