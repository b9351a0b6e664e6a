// The clan screen's widgets on their own: the cards' texts and pictures, the opened clan's one fitting button,
// the member rows and their clearing, the founding form's options and its requirement inputs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/clans/ClanWidgets.hpp"
#include "support/BackendFixture.hpp"

namespace {

using engine::GameObject;
using namespace zk::Zentrik;

// The defaults of 1234 trophies, 7 members and requirements 3 and 150 are fixed here and checked
// as label texts in the card tests, so a change to one of them must be carried into those
// expectations.
ClanPtr MakeClan(const std::string& id, const std::string& name, int level, const std::string& icon = "1",
                 const std::string& background = "1") {
    return std::make_shared<Clan>(id, name, level, 1234, 7, ClanInsignia(icon, background), ClanRequirements(3, 150));
}

// The total is kept 1000 above the current trophies so that a row showing the wrong one is caught:
// Ann's 90 would read 1090.
zk::ProfilePtr Member(const std::string& nickname, int level, int trophies) {
    zk::ProfileHttpResponseData data;
    data.profile.userId = "user-" + nickname;
    data.profile.nickname = nickname;
    data.profile.level = level;
    data.profile.cups.value = trophies;
    data.profile.cups.total = trophies + 1000;
    return zk::Profile::FromResponse(data);
}

// The name is what a clan's icon or background id is matched against, while the prefixed id is
// what an image reports once it shows the sprite. Keeping them different proves that a lookup took
// place: icon "2" must come out as "sprite/2".
zk::SpritePtr Sprite(const std::string& name) {
    return std::make_shared<engine::Sprite>(engine::Sprite{"sprite/" + name, name});
}

// Both sprite tables are shared by the cards and the founding form. They hold icons "1" and "2"
// but only background "7", so MakeClan's default background "1" has no sprite here, and a test
// that checks the background has to ask for "7".
class ClanWidgetTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        GameObject& tables = scene->CreateGameObject("Tables");
        icons = &tables.AddComponent<zk::IconClanSprites>();
        backgrounds = &tables.AddComponent<zk::BackgroundSprites>();
        icons->m_Sprites = {Sprite("1"), Sprite("2")};
        backgrounds->m_Sprites = {Sprite("7")};
    }
    void TearDown() override {
        // The stored clan sits in a singleton that outlives the fixture. Left there, it would
        // decide which button the next test's opened clan shows.
        zk::SharedData<Clan>::Instance().Remove(zk::SharedDataKeys::Clan);
        BackendFixture::TearDown();
    }

    engine::Text& Label(GameObject& parent, const char* name) {
        return GameObject::Create(name, &parent).AddComponent<engine::Text>("");
    }

    // A card of that kind with its labels and pictures, hidden until filled.
    template <typename Card>
    Card& MakeCard(const char* name) {
        GameObject& root = scene->CreateGameObject(name);
        // Switched off before the card is added, so that a later ActiveSelf check can only pass if
        // Initialize itself showed the card.
        root.SetActive(false);
        auto& card = root.AddComponent<Card>();
        card.m_ClanName = &Label(root, "Name");
        card.m_ClanLevel = &Label(root, "Level");
        card.m_ClanTrophiesCounter = &Label(root, "Trophies");
        card.m_ClanMembersCounter = &Label(root, "Members");
        // The picture controller finds its images and tables through these pointers, not through
        // the hierarchy, which is why the images can be its siblings rather than its children.
        auto& pictures = GameObject::Create("Insignia", &root).AddComponent<ClanImageController>();
        pictures.m_ClanIcon = &GameObject::Create("Icon", &root).AddComponent<engine::Image>();
        pictures.m_ClanBackground = &GameObject::Create("Background", &root).AddComponent<engine::Image>();
        pictures.m_IconClanSprites = icons;
        pictures.m_BackgroundClanSprites = backgrounds;
        card.m_ClanImageController = &pictures;
        return card;
    }

    // The labels hang on the parent given, not on the controller's own object, so they are reached
    // through the controller's fields.
    ClanRequirementController& MakeRequirements(GameObject& parent) {
        auto& requirements = GameObject::Create("Requirements", &parent).AddComponent<ClanRequirementController>();
        requirements.m_MinLevel = &Label(parent, "MinLevel");
        requirements.m_MinTrophies = &Label(parent, "MinTrophies");
        return requirements;
    }

    engine::Scene* scene = nullptr;
    zk::IconClanSprites* icons = nullptr;
    zk::BackgroundSprites* backgrounds = nullptr;
};

TEST_F(ClanWidgetTest, ACardShowsTheClanWithItsPicturesAndShowsItself) {
    auto& card = MakeCard<ClanListItemController>("Card");
    // Both ids are in the tables, which gives the next call on the same card an earlier picture to
    // clear.
    card.Initialize(MakeClan("c1", "<b>Wolves</b>", 4, "2", "7"));
    EXPECT_TRUE(card.GetGameObject().ActiveSelf());
    // The angle brackets are replaced by the look-alikes U+2039 and U+203A, so a clan name typed
    // with tags cannot style the label and still reads as it was written.
    EXPECT_EQ(card.m_ClanName->GetText(), "\u2039b\u203AWolves\u2039/b\u203A") << "markup shown as typed";
    EXPECT_EQ(card.m_ClanLevel->GetText(), "Lv: 4");
    EXPECT_EQ(card.m_ClanTrophiesCounter->GetText(), "1234");
    EXPECT_EQ(card.m_ClanMembersCounter->GetText(), "7");
    EXPECT_EQ(card.m_ClanImageController->m_ClanIcon->SpriteId(), "sprite/2");
    EXPECT_EQ(card.m_ClanImageController->m_ClanBackground->SpriteId(), "sprite/7");

    // An id of no sprite leaves that picture empty.
    card.Initialize(MakeClan("c2", "Bears", 1, "99", "7"));
    // The card showed "sprite/2" a moment ago, so this also proves that a reused card does not
    // keep the picture of the clan before.
    EXPECT_EQ(card.m_ClanImageController->m_ClanIcon->SpriteId(), "");

    std::vector<std::string> selected;
    // The event is static and the handler refers to a local vector, so it has to be removed before
    // the test ends. The card was filled twice by now, and selecting it must raise the latest
    // clan, "c2", not "c1".
    const engine::EventToken token =
        ClanListItemController::OnClanSelected.Add([&](const ClanPtr& clan) { selected.push_back(clan->Id()); });
    card.Select();
    ClanListItemController::OnClanSelected.Remove(token);
    EXPECT_EQ(selected, std::vector<std::string>{"c2"});
}

// One widget goes through all the cases, so each Initialize has to set both buttons afresh instead
// of relying on how they were created.
TEST_F(ClanWidgetTest, TheOpenedClanOffersLeavingOnlyForThePlayersOwnClan) {
    auto& seen = MakeCard<ClanSeenController>("Seen");
    GameObject& root = seen.GetGameObject();
    seen.m_ClanRequirementController = &MakeRequirements(root);
    seen.m_JoinButton = &GameObject::Create("Join", &root);
    seen.m_ExitButton = &GameObject::Create("Leave", &root);
    struct Case {
        const char* what;
        const char* stored;  // nullptr: no clan stored
        bool leave;
    };
    const Case cases[] = {
        {"no clan stored", nullptr, false}, {"another clan stored", "c9", false}, {"own", "c1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared clan is settled before Initialize, which is the call that chooses the button.
        // Only the id counts: the stored clan "c1" is named "Stored" and the opened one "Wolves",
        // and they still match.
        if (c.stored)
            zk::SharedData<Clan>::Instance().Store(zk::SharedDataKeys::Clan, MakeClan(c.stored, "Stored", 1));
        else
            zk::SharedData<Clan>::Instance().Remove(zk::SharedDataKeys::Clan);
        seen.Initialize(MakeClan("c1", "Wolves", 2));
        EXPECT_EQ(seen.m_ExitButton->ActiveSelf(), c.leave);
        EXPECT_EQ(seen.m_JoinButton->ActiveSelf(), !c.leave);
    }
    // The labels carry the bare numbers of MakeClan's requirements, without the "Lv" that cards
    // and rows put before a level.
    EXPECT_EQ(seen.m_ClanRequirementController->m_MinLevel->GetText(), "3");
    EXPECT_EQ(seen.m_ClanRequirementController->m_MinTrophies->GetText(), "150");
}

// The list is filled, cleared and filled again, because leftovers of an earlier page only show on
// the second filling.
TEST_F(ClanWidgetTest, MemberRowsShowCurrentTrophiesAndAClearedListKeepsOnlyTheNewPage) {
    GameObject& object = scene->CreateGameObject("Members");
    object.SetActive(false);
    engine::InstantiateOptions options;
    options.parent = &object;
    // The original stays a child of the list's object for the whole test. Being inactive is what
    // keeps it out of the count of visible rows at the end.
    options.active = false;
    GameObject* original = engine::Templates::InstantiateFrom(
        "Member",
        [](GameObject& root) {
            auto& row = root.AddComponent<ClanListMemberItemController>();
            row.m_MemberName = &GameObject::Create("Name", &root).AddComponent<engine::Text>("");
            row.m_MemberLevel = &GameObject::Create("Level", &root).AddComponent<engine::Text>("");
            row.m_MemberTrophiesCounter = &GameObject::Create("Trophies", &root).AddComponent<engine::Text>("");
        },
        options);
    auto& list = object.AddComponent<ClanListMemberController>();
    list.m_ItemTemplate = original;

    list.Initialize(
        std::make_shared<ClanMembers>(std::vector<zk::ProfilePtr>{Member("Ann", 4, 90), Member("<b>Bo</b>", 2, 5)}));
    EXPECT_TRUE(object.ActiveSelf()) << "a filled list shows itself";
    ASSERT_EQ(list.RowCount(), 2u);
    auto* first = list.m_Pool[0]->GetComponent<ClanListMemberItemController>();
    EXPECT_EQ(first->m_MemberName->GetText(), "Ann");
    EXPECT_EQ(first->m_MemberLevel->GetText(), "Lv 4");
    EXPECT_EQ(first->m_MemberTrophiesCounter->GetText(), "90") << "the current trophies, not the total";
    // Row names count from 1 while the pool counts from 0, so index 1 is "Member 2".
    EXPECT_EQ(list.m_Pool[1]->Name(), "Member 2") << "each row has a path of its own";
    EXPECT_EQ(list.m_Pool[1]->GetComponent<ClanListMemberItemController>()->m_MemberName->GetText(),
              "\u2039b\u203ABo\u2039/b\u203A");

    list.Clear();
    // The second call meets a list that is already empty and must change nothing.
    list.Clear();
    list.Initialize(std::make_shared<ClanMembers>(std::vector<zk::ProfilePtr>{Member("Cy", 9, 1)}));
    ASSERT_EQ(list.RowCount(), 1u);
    EXPECT_EQ(list.m_Pool[0]->GetComponent<ClanListMemberItemController>()->m_MemberName->GetText(), "Cy");
    // Cleared rows may still be children for a while after Clear, so the count is awaited rather
    // than checked at once. Each active child adds one: Cy's row alone gives 1, as the inactive
    // original adds nothing.
    ASSERT_TRUE(UntilIo([&] {
        std::size_t rows = 0;
        for (const std::unique_ptr<GameObject>& child : object.Children()) rows += child->ActiveSelf();
        return rows == 1;
    })) << "the cleared rows are gone";
}

// With two icons and one background in the tables the form makes 3 options, icons first: indexes 0
// and 1 are icons "1" and "2", and index 2 is background "7".
TEST_F(ClanWidgetTest, TheFormOffersOneOptionPerSpriteInOrderAndATapRaisesItsName) {
    GameObject& form = scene->CreateGameObject("Form");
    form.SetActive(false);
    // Each original gets a parent of its own under the form and starts inactive, so it is not
    // itself an option on show.
    auto makeOriginal = [&](const char* name, auto add) {
        engine::InstantiateOptions options;
        options.parent = &GameObject::Create(name, &form);
        options.active = false;
        return engine::Templates::InstantiateFrom(name, add, options);
    };
    // Local copies let the builders below capture plain pointers by value instead of the fixture.
    zk::IconClanSprites* iconTable = icons;
    zk::BackgroundSprites* backgroundTable = backgrounds;
    auto& controller = form.AddComponent<ClanFormCreateController>();
    controller.m_IconClanSprites = icons;
    controller.m_BackgroundClanSprites = backgrounds;
    controller.m_ClanFormCreateIcon = makeOriginal("Icon", [iconTable](GameObject& root) {
        auto& option = root.AddComponent<ClanFormCreateIconController>();
        option.m_IconImage = &root.AddComponent<engine::Image>();
        option.m_IconClanSprites = iconTable;
    });
    controller.m_ClanFormCreateBackground = makeOriginal("Background", [backgroundTable](GameObject& root) {
        auto& option = root.AddComponent<ClanFormCreateBackgroundController>();
        option.m_BackgroundImage = &root.AddComponent<engine::Image>();
        option.m_BackgroundClanSprites = backgroundTable;
    });
    // The options are made once the form becomes active, so the tables and both originals have to
    // be set before this line. They are then awaited, since they need not all exist when SetActive
    // returns.
    form.SetActive(true);
    ASSERT_TRUE(UntilIo([&] { return controller.m_Options.size() == 3; }));

    std::vector<std::string> icon;
    std::vector<std::string> background;
    // Both events are static and their handlers write into locals, so each token is handed back
    // below before the vectors are read.
    const engine::EventToken a =
        ClanFormCreateIconController::OnClanIconSelected.Add([&](const std::string& id) { icon.push_back(id); });
    const engine::EventToken b = ClanFormCreateBackgroundController::OnClanBackgroundSelected.Add(
        [&](const std::string& id) { background.push_back(id); });
    auto* second = controller.m_Options[1]->GetComponent<ClanFormCreateIconController>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_IconImage->SpriteId(), "sprite/2");
    second->Select();
    controller.m_Options[2]->GetComponent<ClanFormCreateBackgroundController>()->Select();
    ClanFormCreateIconController::OnClanIconSelected.Remove(a);
    ClanFormCreateBackgroundController::OnClanBackgroundSelected.Remove(b);
    EXPECT_EQ(icon, std::vector<std::string>{"2"});
    EXPECT_EQ(background, std::vector<std::string>{"7"});
    // The option carries the sprite's name, which is the id a clan stores, and not the image id
    // "sprite/1".
    EXPECT_EQ(controller.m_Options[0]->GetComponent<ClanFormCreateIconController>()->m_StringParam->Param(), "1");
}

TEST_F(ClanWidgetTest, RequirementInputsRaiseOnlyNumbersAndKeepTheOtherHalf) {
    GameObject& form = scene->CreateGameObject("Form");
    form.SetActive(false);
    auto& requirements = form.AddComponent<ClanFormCreateRequirementsController>();
    auto& trophies = GameObject::Create("MinTrophies", &form).AddComponent<engine::InputField>();
    auto& level = GameObject::Create("MinLevel", &form).AddComponent<engine::InputField>();
    requirements.m_ClanMinTrophiesRequired = &trophies;
    requirements.m_ClanMinLevelRequired = &level;
    form.SetActive(true);

    // Nobody listens: nothing is kept.
    trophies.SetText("40");
    // The value is still the 1 it started with, although "40" was typed: a change is only taken
    // over when there is a listener to hear it.
    EXPECT_EQ(requirements.m_ClanRequirements.MinTrophies(), 1);

    std::vector<std::pair<int, int>> raised;
    // The pairs hold the level first and the trophies second, the reverse of the order in which
    // the inputs are created.
    const engine::EventToken token = ClanFormCreateRequirementsController::OnClanRequirementsChange.Add(
        [&](const ClanRequirements& r) { raised.emplace_back(r.MinLevel(), r.MinTrophies()); });
    trophies.SetText("2");
    trophies.SetText("25");
    trophies.SetText("");     // emptied: no number
    trophies.SetText("2x5");  // not a number
    level.SetText("6");
    form.SetActive(false);
    level.SetText("8");  // disabled: not heard
    ClanFormCreateRequirementsController::OnClanRequirementsChange.Remove(token);
    // Typing "2" gives {1, 2} and "25" gives {1, 25}, with the level at its starting 1. The
    // emptied field and "2x5" raise nothing and leave 25 in place, so level "6" gives {6, 25}. The
    // "8" comes after the form was disabled and adds no fourth pair.
    const std::vector<std::pair<int, int>> expected = {{1, 2}, {1, 25}, {6, 25}};
    EXPECT_EQ(raised, expected);
}

// The whole text has to be one number: a blank at either end or a trailing "e3" gives no value
// rather than the part that could be read. A leading minus is accepted. 99999999999 lies above
// 2147483647, the largest 32-bit value, and is refused instead of being clamped or wrapped.
TEST(ClanParse, DecimalNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {{"0", 0},
                          {"25", 25},
                          {"-3", -3},
                          {"", std::nullopt},
                          {" 5", std::nullopt},
                          {"5 ", std::nullopt},
                          {"1e3", std::nullopt},
                          {"99999999999", std::nullopt}};
    // The quotes in the failure text make the blanks of " 5" and "5 " visible.
    for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
