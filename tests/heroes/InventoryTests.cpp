// Inventory items (the id sets, the weapon-skin test, the conversion of an answer element) and the inventory
// repository end to end against the local backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "heroes/InventoryItem.hpp"
#include "heroes/InventoryRepository.hpp"
#include "heroes/ItemNames.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::Zentrik::Attributes;
using zk::Zentrik::Inventory;
using zk::Zentrik::InventoryItem;
using zk::Zentrik::InventoryItemHttpResponse;
using zk::Zentrik::MissingItemAttributes;

// ---- What an item is, by its id.

struct KindCase {
    int id;
    // The flags are independent answers, not one kind: 39, 43 and 51 are heroes and weapons at
    // once, while 1, 11, 44, 53 and 58 are none of the four.
    bool skin, hero, weapon, box;
};

// The table pairs members of the sets with ids right beside them, so a set widened by one shows up
// here. For example 43 is a hero and a weapon, 44 is nothing, 45 is a box and 46 is a hero again.
TEST(InventoryItemKinds, FollowTheFixedIdSets) {
    const KindCase cases[] = {
        {12, true, false, false, false},  {38, false, true, false, false},  {39, false, true, true, false},
        {40, false, true, false, false},  {43, false, true, true, false},   {44, false, false, false, false},
        {45, false, false, false, true},  {46, false, true, false, false},  {51, false, true, true, false},
        {52, false, false, false, true},  {53, false, false, false, false}, {57, false, false, false, true},
        {58, false, false, false, false}, {7, false, false, false, true},   {11, false, false, false, false},
        {37, false, false, false, true},  {1, false, false, false, false},
    };
    for (const KindCase& c : cases) {
        InventoryItem item(c.id, "", 1.0f, 0, false);
        EXPECT_EQ(item.IsSkin(), c.skin) << c.id;
        EXPECT_EQ(item.IsHero(), c.hero) << c.id;
        EXPECT_EQ(item.IsWeapon(), c.weapon) << c.id;
        EXPECT_EQ(item.IsBox(), c.box) << c.id;
    }
}

// IsWeaponSkin looks at the id first and at the attributes' type after it, and both must match: 12
// with "50" passes, 12 with "00" and 39 with "50" do not.
TEST(InventoryItemKinds, AWeaponSkinIsItemTwelveOfTypeFifty) {
    auto attributes = [](const char* type) {
        auto made = std::make_shared<Attributes>();
        made->type = type;
        return made;
    };
    EXPECT_TRUE(InventoryItem(12, "", 1, 0, false, attributes("50")).IsWeaponSkin());
    EXPECT_TRUE(InventoryItem(12, "", 1, 0, false, attributes("50")).IsSkin());
    EXPECT_FALSE(InventoryItem(12, "", 1, 0, false, attributes("00")).IsWeaponSkin());
    EXPECT_FALSE(InventoryItem(12, "", 1, 0, false).IsWeaponSkin());  // empty attributes
    EXPECT_FALSE(InventoryItem(39, "", 1, 0, false, attributes("50")).IsWeaponSkin());
    // An item 12 made without an attributes object cannot be told; other ids never look.
    EXPECT_THROW((void)InventoryItem(12, 1.0f, false).IsWeaponSkin(), MissingItemAttributes);
    // The attributes are null here as well, yet nothing is thrown, because 39 is turned down
    // before they are needed.
    EXPECT_FALSE(InventoryItem(39, 1.0f, false).IsWeaponSkin());
}

// The constructors differ in what they leave in the attributes: the one with id, amount and crypto
// flag leaves a null pointer, the one with name and index makes an object whose type is unset.
// Code that reads the type has to know which of the two it was given.
TEST(InventoryItemConstructors, FillTheFieldsAndAmountsAdd) {
    InventoryItem shop(8, 2.0f, true);
    EXPECT_EQ(shop.ItemName(), "");
    EXPECT_EQ(shop.ItemIndex(), 0);
    EXPECT_TRUE(shop.IsCrypto());
    EXPECT_EQ(shop.Attributes(), nullptr);
    InventoryItem listed(7, "box_hero", 3.0f, 11, false);
    ASSERT_NE(listed.Attributes(), nullptr);
    EXPECT_FALSE(listed.Attributes()->type.has_value());
    listed.IncreaseAmount(1.5f);
    EXPECT_FLOAT_EQ(listed.ItemAmount(), 4.5f);
    EXPECT_TRUE(Inventory::Empty()->Items().empty());
}

// ---- The repository against the local backend.

class InventoryRepositoryTest : public testsupport::BackendFixture {
protected:
    // The base fixture goes first, since the rest builds on it. The references are then wired by
    // hand, request into repository and repository into finder, so a test can unset one link and
    // see how the calls take it.
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Scene& scene = LoadCatalogueScene();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Repository").AddComponent<zk::Zentrik::APIInventoryRepository>();
        repository->_request = &api;
        finder = &scene.CreateGameObject("Finder").AddComponent<zk::Zentrik::InventoryFinder>();
        finder->m_InventoryRepository = repository;
    }

    zk::Zentrik::APIInventoryRepository* repository = nullptr;
    zk::Zentrik::InventoryFinder* finder = nullptr;
};

TEST_F(InventoryRepositoryTest, FindGivesTheItemsTheBackendHoldsInOrderWithCatalogueNames) {
    const std::string user = SignInGuest();
    InventoryItemHttpResponse gems;
    gems.id = 1;
    gems.amount = 250;
    gems.isCrypto = true;
    // Unlike the catalogue's key for id 1, so the check for "gem" below shows that the answer's
    // name is not the one that is used.
    gems.name = "the backend's own name";
    ASSERT_TRUE(state->AddItem(user, gems));
    // A copy taken before the request; it is the expected list for the loop below, in order.
    const std::vector<InventoryItemHttpResponse> held = state->Inventory(user)->items;

    std::shared_ptr<Inventory> inventory = Await(finder->Execute());
    ASSERT_TRUE(inventory);
    ASSERT_EQ(inventory->Items().size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        const auto& item = inventory->Items()[i];
        EXPECT_EQ(item->ItemId(), held[i].id);
        EXPECT_FLOAT_EQ(item->ItemAmount(), static_cast<float>(held[i].amount));
        EXPECT_EQ(item->ItemIndex(), held[i].index);
        EXPECT_EQ(item->IsCrypto(), held[i].isCrypto);
        EXPECT_EQ(item->ItemName(), zk::Zentrik::ItemNames::GetFromSingleton(held[i].id).I18Label());
        // The answer's attributes are not used: even the skin comes out with empty ones.
        ASSERT_NE(item->Attributes(), nullptr);
        EXPECT_FALSE(item->Attributes()->type.has_value());
    }
    EXPECT_EQ(inventory->Items().front()->ItemName(), "box_hero");
    EXPECT_EQ(inventory->Items().back()->ItemName(), "gem");
    const localbackend::Request sent = *backend.WaitForRequest(1);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/inventory");
    EXPECT_EQ(sent.Cookie("session"), session);
}

TEST_F(InventoryRepositoryTest, AnElementTheCatalogueLacksIsNamedWithThePlaceholder) {
    // The scripted answer replaces what the store would give, so the second element can come
    // without an index or attributes and with a fraction as its amount.
    backend.Script("GET", "/inventory",
                   {200, R"({"statusCode":200,"data":{"inventory":{"userId":"u","index":1,"items":[)"
                         R"({"id":7,"amount":3,"index":11,"attributes":{"type":"00"}},{"id":12,"amount":1.9}]}}})"});
    std::shared_ptr<Inventory> inventory = Await(repository->Find());
    ASSERT_EQ(inventory->Items().size(), 2u);
    EXPECT_EQ(inventory->Items()[0]->ItemName(), "box_hero");
    EXPECT_FLOAT_EQ(inventory->Items()[0]->ItemAmount(), 3.0f);
    EXPECT_EQ(inventory->Items()[0]->ItemIndex(), 11);
    EXPECT_EQ(inventory->Items()[1]->ItemName(), "????");
    EXPECT_FLOAT_EQ(inventory->Items()[1]->ItemAmount(), 1.0f);  // a fraction into the integer amount
}

// The posted form names the item by its index, so the index has to be taken from the item the
// backend holds. The third item starts with an amount of 3 and is left with 2.
TEST_F(InventoryRepositoryTest, ConsumePostsTheIndexAndTheBackendTakesOne) {
    const std::string user = SignInGuest();
    const InventoryItemHttpResponse tickets = state->Inventory(user)->items.at(2);
    ASSERT_EQ(tickets.amount, 3);
    auto item = std::make_shared<InventoryItem>(tickets.id, "energy_ticket", 3.0f, tickets.index, false);
    Await(repository->Consume(item));
    const localbackend::Request sent = *backend.WaitForRequest(1);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/inventory/consume");
    EXPECT_EQ(sent.form.at("index"), std::to_string(tickets.index));
    EXPECT_EQ(state->Inventory(user)->items.at(2).amount, 2);

    auto unknown = std::make_shared<InventoryItem>(7, "box_hero", 1.0f, 999, false);
    // EXPECT_THROW would not give access to the status, so the exception is caught by hand; FAIL
    // covers the case where nothing is thrown.
    try {
        Await(repository->Consume(unknown));
        FAIL() << "consumed an item the backend does not have";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 404);
    }
}

struct BadInventory {
    // Ends up in the test's name, so GoogleTest needs it to be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string body;
    bool readerError;  // JsonReadError, else MalformedAnswer
};

class BadInventoryAnswer : public InventoryRepositoryTest, public testing::WithParamInterface<BadInventory> {};

// The task is started outside the EXPECT_THROW, so the failure has to come out of awaiting it; an
// exception thrown straight from Execute would fail the test.
TEST_P(BadInventoryAnswer, FailsFindAndNothingElse) {
    backend.Script("GET", "/inventory", {200, GetParam().body});
    auto task = finder->Execute();
    if (GetParam().readerError) {
        EXPECT_THROW((void)Await(task), engine::json::JsonReadError);
    } else {
        EXPECT_THROW((void)Await(task), zk::MalformedAnswer);
    }
}

// An empty body gives MalformedAnswer, while text that is there but cannot be read into the record
// gives the reader's own error. That covers broken JSON as well as a wrong type, such as "7" for a
// number, and an amount like 1e12 that does not fit its field.
const BadInventory kBadInventories[] = {
    {"EmptyBody", "", false},
    {"ItemsNotAList", R"({"data":{"inventory":{"items":{}}}})", true},
    {"IdAsText", R"({"data":{"inventory":{"items":[{"id":"7"}]}}})", true},
    {"AmountOutOfRange", R"({"data":{"inventory":{"items":[{"id":7,"amount":1e12}]}}})", true},
    {"NotJson", "inventory: none", true},
};

INSTANTIATE_TEST_SUITE_P(Inventory, BadInventoryAnswer, testing::ValuesIn(kBadInventories),
                         [](const testing::TestParamInfo<BadInventory>& row) { return std::string(row.param.name); });

// Leaving out items, inventory or data, or setting items or inventory to null, gives an inventory
// object without items and not a null pointer or an error.
TEST_F(InventoryRepositoryTest, AnAbsentOrEmptyPartIsAnEmptyInventory) {
    for (const char* body : {R"({"data":{"inventory":{"items":[]}}})", R"({"data":{"inventory":{"items":null}}})",
                             R"({"data":{"inventory":{}}})", R"({"data":{"inventory":null}})", R"({"data":{}})",
                             R"({"statusCode":200})"}) {
        backend.Script("GET", "/inventory", {200, body});
        std::shared_ptr<zk::Zentrik::Inventory> inventory;
        EXPECT_NO_THROW(inventory = Await(repository->Find())) << body;
        ASSERT_TRUE(inventory) << body;
        EXPECT_TRUE(inventory->Items().empty()) << body;
    }
}

// The failure reaches the caller as an exception and other listeners through a static event; the
// counter checks that one refused request raises it once.
TEST_F(InventoryRepositoryTest, ASessionTheBackendRefusesFailsWithItsStatusAndRaisesTheEvent) {
    int invalid = 0;
    zk::APIRequest::OnInvalidSession.Add([&invalid] { ++invalid; });
    // Replaces the session cookie by hand, so the request goes out with one the backend does not
    // accept.
    zk::APIRequest::m_Cookie = "session=expired";
    try {
        (void)Await(repository->Find());
        FAIL() << "did not fail";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 401);
    }
    EXPECT_EQ(invalid, 1);
}

// The links are cut one after the other. With the finder's repository gone, Execute fails at the
// finder; the repository is then called directly to reach its own check.
TEST_F(InventoryRepositoryTest, UnsetReferencesFailTheTask) {
    finder->m_InventoryRepository = nullptr;
    EXPECT_THROW((void)Await(finder->Execute()), zk::UnsetReference);
    repository->_request = nullptr;
    EXPECT_THROW((void)Await(repository->Find()), zk::UnsetReference);
    // The request is still unset here too, yet the null item is what gets reported.
    EXPECT_THROW(Await(repository->Consume(nullptr)), std::invalid_argument);
}

}  // namespace
