// Opening a box end to end against the local backend: the box leaves the inventory, its prizes arrive, a box the
// player does not hold is refused, malformed answers fail; the lobby's single box opener.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonReadError.hpp"
#include "heroes/BoxRepository.hpp"
#include "heroes/OpenBoxService.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;

// Each test starts with a guest signed in to the local backend and an opener whose requests go
// there over the real repository. The scene owns the components, so the pointers kept here are
// plain borrowed ones.
class BoxOpeningTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        auto& api = scene->CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene->CreateGameObject("Repository").AddComponent<APIBoxRepository>();
        repository->_request = &api;
        opener = &scene->CreateGameObject("Opener").AddComponent<BoxOpener>();
        opener->m_Repository = repository;
        user = SignInGuest();
    }

    // Counts inventory entries with this id, not amounts within an entry, and reads the backend's
    // own state, so it shows what the server did whatever the client was told.
    int Held(std::int32_t itemId) const {
        const auto items = state->Inventory(user)->items;
        return static_cast<int>(std::count_if(items.begin(), items.end(), [itemId](const auto& i) { return i.id == itemId; }));
    }

    engine::Scene* scene = nullptr;
    APIBoxRepository* repository = nullptr;
    BoxOpener* opener = nullptr;
    std::string user;
};

TEST_F(BoxOpeningTest, TheStarterBoxOpensOnceIntoItsHeroAndItems) {
    ASSERT_EQ(Held(52), 1);
    // The hero count and gems are read before the opening because the later checks are relative:
    // one hero more and 100 gems more.
    const std::size_t heroes = state->Heroes(user)->size();
    const double gems = state->Profile(user)->profile.wallet.balances.gems;
    std::shared_ptr<BoxRewards> won = Await(opener->Execute(52));
    // Copied before the second opening below, so the expected count of one covers the first
    // opening alone.
    const std::vector<localbackend::Request> sent = GameRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/box/open");
    EXPECT_EQ(sent[0].body, "boxId=52");
    EXPECT_EQ(sent[0].Cookie("session"), session);

    ASSERT_EQ(won->Heros.size(), 1u);
    EXPECT_EQ(won->Heros[0]->Name(), "QUILL");
    EXPECT_TRUE(state->HeroOf(user, won->Heros[0]->Id()).has_value());
    EXPECT_EQ(state->Heroes(user)->size(), heroes + 1);
    ASSERT_FALSE(won->Rewards.empty());
    EXPECT_EQ(won->Rewards[0]->ItemId(), 1);
    EXPECT_FLOAT_EQ(won->Rewards[0]->ItemAmount(), 100.0f);
    EXPECT_DOUBLE_EQ(state->Profile(user)->profile.wallet.balances.gems, gems + 100);
    // The skin is searched for because its place among the rewards is not fixed here; the
    // assertion after it keeps the end iterator from being dereferenced.
    const auto skin = std::find_if(won->Rewards.begin(), won->Rewards.end(), [](const auto& r) { return r->IsSkin(); });
    ASSERT_NE(skin, won->Rewards.end());
    EXPECT_EQ((*skin)->Attributes()->asset, "7");
    EXPECT_EQ(Held(52), 0);

    // The box is gone: a second opening is refused and gives nothing.
    EXPECT_THROW(Await(opener->Execute(52)), zk::HttpException);
    EXPECT_EQ(state->Heroes(user)->size(), heroes + 1);
}

TEST_F(BoxOpeningTest, BoxesNotHeldOrUnknownAreRefused) {
    for (std::int32_t boxId : {8, 999, -1}) {
        EXPECT_THROW(Await(opener->Execute(boxId)), zk::HttpException) << boxId;
    }
    EXPECT_EQ(Held(7), 1);
    EXPECT_EQ(Held(52), 1);
}

TEST_F(BoxOpeningTest, MalformedAnswersFailTheOpening) {
    // In order: no data part at all, a text id where a reward needs a number, a hero with the
    // serie "x1", and JSON cut off inside a key.
    const char* bodies[] = {
        R"({"statusCode":200,"success":true})",
        R"({"data":{"rewards":[{"id":"gem"}],"heroes":[]}})",
        R"({"data":{"rewards":[],"heroes":[{"id":"h","skin":{"serie":"x1"}}]}})",  // a hero that does not convert
        R"({"data":{"rewa)",
    };
    for (const char* body : bodies) {
        backend.Script("POST", "/box/open", {200, body});
        EXPECT_ANY_THROW(Await(opener->Execute(52))) << body;
    }
    // This opener was never given a repository, so it must report the unset reference before any
    // request can be made.
    EXPECT_THROW(Await(scene->CreateGameObject("Loose").AddComponent<BoxOpener>().Execute(52)), zk::UnsetReference);
}

TEST_F(BoxOpeningTest, TheFirstLiveOpenerIsTheInstanceAndAnotherRemovesItself) {
    auto& first = scene->CreateGameObject("First").AddComponent<zk::OpenBoxService>();
    // Held through a Ref because the object is expected to vanish: the Ref then tests false, where
    // a raw pointer would dangle.
    engine::Ref<engine::GameObject> second(&scene->CreateGameObject("Second"));
    second->AddComponent<zk::OpenBoxService>();
    Frames(2);
    EXPECT_EQ(zk::OpenBoxService::Instance.Get(), &first);
    EXPECT_FALSE(second);
}

}  // namespace
