// The heroes repository end to end against the local backend: the owned heroes and the loadout with their
// 404 meanings, the five-request loadout save, a hero's skins, the seen mark and the recharge, and answers
// that do not read.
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
#include "heroes/HeroesIsEmpty.hpp"
#include "heroes/HeroesRepository.hpp"
#include "heroes/ItemNames.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;

// A hero record as the backend writes it; `skin` is the skin object's inside.
std::string HeroJson(const std::string& id, const std::string& type, const std::string& asset,
                     const std::string& skin = R"("id":"s","type":"00")") {
    // HeroJson("a", "10", "1") gives id "a", name "Na", rarity "10", type "10", asset "1" and the
    // stats 1 to 4. Texts are pasted in unescaped, so a quote or backslash in an argument would
    // break the JSON.
    return R"({"id":")" + id + R"(","name":"N)" + id + R"(","genetic":{"rarity":"10","type":")" + type +
           R"(","asset":")" + asset +
           R"("},"stats":{"stat1":{"value":1},"stat2":{"value":2},"stat3":{"value":3},"stat4":{"value":4}},)"
           R"("skin":{)" +
           skin + "}}";
}

// Wires the real repository and its use cases into a scene, so a test runs the whole path from
// Execute to an HTTP request and back.
class HeroesRepositoryTest : public testsupport::BackendFixture {
protected:
    // The base set-up has to come first because the scene is loaded on top of it. The references
    // are assigned by hand, and the pointers are borrowed from the scene's objects, so the fixture
    // does not delete them.
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Scene& scene = LoadCatalogueScene();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        repository = &scene.CreateGameObject("Repository").AddComponent<APIHeroesRepository>();
        repository->m_APIRequest = &api;
        engine::GameObject& cases = scene.CreateGameObject("UseCases");
        heroes = &cases.AddComponent<HeroesFinder>();
        selected = &cases.AddComponent<SelectedHeroesFinder>();
        selecter = &cases.AddComponent<HeroesSelecter>();
        skins = &cases.AddComponent<SkinsFinder>();
        charger = &cases.AddComponent<HeroCharger>();
        seer = &cases.AddComponent<HeroesSeer>();
        // The shared base type lets one loop give all six use cases the same repository. A use
        // case left out would fail its task with UnsetReference.
        for (HeroesUseCase* useCase : std::vector<HeroesUseCase*>{heroes, selected, selecter, skins, charger, seer})
            useCase->m_HeroesRepository = repository;
    }

    // Sign-in traffic is not among these requests: the next test signs in first and still counts
    // two.
    std::vector<localbackend::Request> Sent() const { return GameRequests(); }

    APIHeroesRepository* repository = nullptr;
    HeroesFinder* heroes = nullptr;
    SelectedHeroesFinder* selected = nullptr;
    HeroesSelecter* selecter = nullptr;
    SkinsFinder* skins = nullptr;
    HeroCharger* charger = nullptr;
    HeroesSeer* seer = nullptr;
};

TEST_F(HeroesRepositoryTest, AllAndSelectedGiveWhatTheBackendHoldsInOrder) {
    const std::string user = SignInGuest();
    // The expected values come straight from the backend's state, not from an HTTP answer, so a
    // mistake in reading the answer cannot hide itself.
    const std::vector<HeroHttpResponse> held = *state->Heroes(user);
    std::shared_ptr<HeroesCollection> owned = Await(heroes->Execute());
    ASSERT_EQ(owned->Heroes().size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(owned->Heroes()[i]->Id(), held[i].id);
        EXPECT_EQ(owned->Heroes()[i]->Name(), held[i].name);
    }
    const SelectedHeroesData loadout = *state->SelectedHeroes(user);
    std::shared_ptr<HeroesArmy> army = Await(selected->Execute());
    EXPECT_EQ(army->Character()->Id(), loadout.character.id);
    EXPECT_EQ(army->Primary()->Id(), loadout.weapon.id);  // the primary travels as "weapon"
    EXPECT_EQ(army->Secondary()->Id(), loadout.secondary.id);
    EXPECT_EQ(army->Complement()->Id(), loadout.complement.id);
    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method + " " + sent[0].path, "GET /heroes/all");
    EXPECT_EQ(sent[1].method + " " + sent[1].path, "GET /heroes/selected");
    for (const auto& request : sent) EXPECT_EQ(request.Cookie("session"), session);
}

// The same status has a different meaning on each route: HeroesIsEmpty for the owned heroes and
// HeroesNotSelected for the loadout. Callers can therefore catch each case by type.
TEST_F(HeroesRepositoryTest, NotFoundMeansNoHeroesOrNoLoadoutAndOtherFailuresPassUnchanged) {
    backend.Script("GET", "/heroes/all", {404, R"({"statusCode":404,"message":"none","data":{"error":"x"}})"});
    backend.Script("GET", "/heroes/selected", {404, R"({"statusCode":404,"message":"none"})"});
    EXPECT_THROW((void)Await(heroes->Execute()), HeroesIsEmpty);
    EXPECT_THROW((void)Await(selected->Execute()), HeroesNotSelected);

    // Scripting the same route again replaces its earlier 404 answer.
    backend.Script("GET", "/heroes/all", {500, R"({"statusCode":500,"message":"boom","data":{"error":"db"}})"});
    try {
        (void)Await(heroes->Execute());
        FAIL() << "did not fail";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 500);
        // Error() gives the text under data.error, "db", and not the message "boom".
        EXPECT_EQ(e.Error(), "db");
    }
}

TEST_F(HeroesRepositoryTest, ALoadoutHeroTheAnswerLacksIsAnEmptyHero) {
    backend.Script("GET", "/heroes/selected",
                   {200, R"({"data":{"character":)" + HeroJson("c", "10", "2") + R"(,"weapon":)" +
                             HeroJson("w", "60", "3") + R"(,"secondary":)" + HeroJson("s", "60", "4") + "}}"});
    std::shared_ptr<HeroesArmy> army = Await(selected->Execute());
    EXPECT_EQ(army->Secondary()->Id(), "s");
    // The missing complement arrives as a hero object with an empty id, not as null. Code that
    // tests the pointer would take the slot as filled.
    ASSERT_TRUE(army->Complement());
    EXPECT_EQ(army->Complement()->Id(), "");
    EXPECT_FALSE(army->Complement()->HasSkin());
}

// One row of the bad-answer table; the name becomes part of the test's name.
struct BadHeroes {
    const char* name;
    std::string body;
    bool readerError;  // JsonReadError, else MalformedHeroRecord
};

// Joins the repository fixture with a parameter, so each row runs against a freshly set-up scene
// and backend.
class BadHeroesAnswer : public HeroesRepositoryTest, public testing::WithParamInterface<BadHeroes> {};

// A single unreadable hero must fail the task; it is not skipped to return a shorter list.
TEST_P(BadHeroesAnswer, FailsTheWholeList) {
    backend.Script("GET", "/heroes/all", {200, GetParam().body});
    if (GetParam().readerError) {
        EXPECT_THROW((void)Await(heroes->Execute()), engine::json::JsonReadError);
    } else {
        EXPECT_THROW((void)Await(heroes->Execute()), MalformedHeroRecord);
    }
}

// The first three bodies fail while being read: no JSON, an object where a list belongs, and a
// number where the id must be text. The last one reads well, and its serie "x1" is refused later,
// when the hero is built, hence the other exception.
const BadHeroes kBadHeroes[] = {
    {"NotJson", "<html>", true},
    {"HeroesNotAList", R"({"data":{"heroes":{}}})", true},
    {"IdAsNumber", R"({"data":{"heroes":[{"id":7}]}})", true},
    {"MalformedSerie", R"({"data":{"heroes":[)" + HeroJson("a", "10", "1", R"("serie":"x1")") + "]}}", false},
};

// Names each case after its row, as in Heroes/BadHeroesAnswer.FailsTheWholeList/NotJson.
// GoogleTest accepts letters, digits and underscores in such names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Heroes, BadHeroesAnswer, testing::ValuesIn(kBadHeroes),
                         [](const testing::TestParamInfo<BadHeroes>& row) { return std::string(row.param.name); });

TEST_F(HeroesRepositoryTest, AHeroWhoseAnswerLacksItsStatsOrSkinIsListedWithEmptyOnes) {
    backend.Script("GET", "/heroes/all",
                   {200, R"({"data":{"heroes":[)" + HeroJson("a", "10", "1") +
                             R"(,{"id":"b","genetic":{"rarity":"10","type":"60","asset":"2"},"skin":null}]}})"});
    std::shared_ptr<HeroesCollection> owned = Await(heroes->Execute());
    const std::vector<HeroPtr>& listed = owned->Heroes();
    // Looked up by id so that the test does not depend on the hero's place in the list. The ASSERT
    // below guards the dereferences that follow.
    auto b = std::find_if(listed.begin(), listed.end(), [](const HeroPtr& hero) { return hero->Id() == "b"; });
    ASSERT_NE(b, listed.end());
    // Hero b has no stats at all and a null skin. The getters must still work without a null
    // check, giving 0, "0" and the serie "SX".
    EXPECT_EQ((*b)->Stats()->Stat1()->Value(), 0);
    EXPECT_EQ((*b)->Global(), "0");
    EXPECT_FALSE((*b)->HasSkin());
    EXPECT_EQ((*b)->Serie(), "SX");
}

TEST_F(HeroesRepositoryTest, AnEmptyAnswerFailsAsMalformed) {
    // A 200 without a body has its own exception, apart from the JsonReadError that a body such as
    // "<html>" gives.
    backend.Script("GET", "/heroes/all", {200, ""});
    EXPECT_THROW((void)Await(heroes->Execute()), zk::MalformedAnswer);
}

TEST_F(HeroesRepositoryTest, UpdateArmySelectsEachSkinThenTheLoadoutAndTheBackendKeepsIt) {
    const std::string user = SignInGuest();
    std::shared_ptr<HeroesCollection> owned = Await(heroes->Execute());
    // KRAKEN (the second character) owns the starter skin: give it to him, then make him the character.
    const HeroPtr kraken = owned->Heroes()[1];
    std::shared_ptr<HeroSkinCollection> krakenSkins = Await(skins->Execute(kraken));
    ASSERT_EQ(krakenSkins->Collection().size(), 1u);
    // This changes the hero object itself. The loadout built below holds the same pointer, so the
    // save sees the chosen skin.
    kraken->SelectSkin(krakenSkins->Collection().front());
    std::shared_ptr<HeroesArmy> army = Await(selected->Execute());
    auto changed = std::make_shared<HeroesArmy>(kraken, army->Primary(), army->Secondary(), army->Complement());
    // Three reads were made above. Clearing them makes index 0 the first request of the save.
    backend.ClearRequests();

    Await(selecter->Execute(changed));
    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    // The skins go out in slot order, character first, and the loadout follows once all four are
    // done.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sent[i].path, "/heroes/skins/select") << i;
    EXPECT_EQ(sent[0].form.at("heroId"), kraken->Id());
    EXPECT_EQ(sent[0].form.at("skinId"), krakenSkins->Collection().front()->Id());
    // A hero with the default art is sent without a skin.
    EXPECT_EQ(sent[1].form.at("heroId"), army->Primary()->Id());
    EXPECT_EQ(sent[1].form.count("skinId"), 0u);
    EXPECT_EQ(sent[4].method + " " + sent[4].path, "POST /heroes/select");
    EXPECT_EQ(sent[4].form.at("characterId"), kraken->Id());
    EXPECT_EQ(sent[4].form.at("primaryId"), army->Primary()->Id());
    EXPECT_EQ(sent[4].form.at("secondaryId"), army->Secondary()->Id());
    EXPECT_EQ(sent[4].form.at("complementId"), army->Complement()->Id());
    EXPECT_EQ(sent[4].form.at("slot"), "0");

    // Read from the backend's state to show that the save was kept and not merely answered with
    // success.
    const SelectedHeroesData saved = *state->SelectedHeroes(user);
    EXPECT_EQ(saved.character.id, kraken->Id());
    EXPECT_EQ(saved.character.skin.asset, std::optional<std::string>("1"));
}

// Empty slots cause no skin request, so two skin selections and the loadout make three requests.
// The loadout form still carries both keys with empty text; at() would throw if a key were
// missing.
TEST_F(HeroesRepositoryTest, UpdateArmyWithoutSecondaryOrComplementSendsThemEmpty) {
    backend.Script("POST", "/heroes/skins/select", {200, R"({"statusCode":200})"});
    backend.Script("POST", "/heroes/select", {200, R"({"statusCode":200})"});
    auto army = std::make_shared<HeroesArmy>(
        Hero::FromResponse(engine::json::ReadRecord<HeroHttpResponse>(
            HeroJson("c", "10", "2", R"("id":"s1","serie":"00","asset":" ")"))),
        Hero::FromResponse(engine::json::ReadRecord<HeroHttpResponse>(HeroJson("w", "60", "3"))), nullptr, nullptr);
    Await(selecter->Execute(army));
    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].form.count("skinId"), 0u);  // a blank asset is no skin
    EXPECT_EQ(sent[2].form.at("secondaryId"), "");
    EXPECT_EQ(sent[2].form.at("complementId"), "");
}

TEST_F(HeroesRepositoryTest, AFailedSkinSelectionStopsTheSaveLogsTwiceAndFails) {
    const std::string user = SignInGuest();
    std::shared_ptr<HeroesArmy> army = Await(selected->Execute());
    backend.ClearRequests();
    // The handler captures the counter by reference, so it must live as long as the script can be
    // called. The first skin is accepted and the second gets the 500.
    int calls = 0;
    backend.Script("POST", "/heroes/skins/select", [&calls](const localbackend::Request&) {
        return ++calls == 2 ? localbackend::Response{500, R"({"statusCode":500,"message":"down"})"}
                            : localbackend::Response{200, R"({"statusCode":200})"};
    });
    const std::size_t errorsBefore = Errors().size();
    EXPECT_THROW(Await(selecter->Execute(army)), zk::HttpException);
    // The count of two shows that the remaining skins and the loadout are not sent, and that no
    // request goes out to undo the first selection.
    EXPECT_EQ(Sent().size(), 2u);
    // Compared with the earlier count, so errors logged during sign-in or loading do not disturb
    // the result.
    EXPECT_EQ(Errors().size(), errorsBefore + 2);
    EXPECT_TRUE(Logged("saving the loadout failed: down"));
    // A loadout without its character or primary fails before anything is sent.
    backend.ClearRequests();
    EXPECT_THROW(Await(selecter->Execute(std::make_shared<HeroesArmy>(nullptr, army->Primary(), nullptr, nullptr))),
                 MissingHero);
    EXPECT_TRUE(Sent().empty());
}

// The HeroesArmy constructor does not check what fits, unlike its Change methods. The swapped
// loadout therefore gets as far as the backend, whose 400 reaches the caller as an HttpException.
TEST_F(HeroesRepositoryTest, TheBackendRefusesALoadoutThatDoesNotFit) {
    SignInGuest();
    std::shared_ptr<HeroesArmy> army = Await(selected->Execute());
    auto swapped =
        std::make_shared<HeroesArmy>(army->Primary(), army->Character(), army->Secondary(), army->Complement());
    try {
        Await(selecter->Execute(swapped));
        FAIL() << "the backend took a weapon as the character";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
}

TEST_F(HeroesRepositoryTest, SkinsOfHeroPutsTheIdInOneSegment) {
    backend.Script("GET", "/heroes/skins/:heroId",
                   {200, R"({"data":{"skins":[{"id":"k1","serie":"00","type":"00","asset":"2","userId":"u"},)"
                         R"({"id":"k2","type":"50"}]}})"});
    auto hero = Hero::FromResponse(engine::json::ReadRecord<HeroHttpResponse>(HeroJson("h9/x?y", "10", "2")));
    std::shared_ptr<HeroSkinCollection> found = Await(skins->Execute(hero));
    const localbackend::Request sent = *backend.WaitForRequest(1);
    // The slash becomes %2F and the question mark %3F. Sent raw, the slash would start another
    // path segment and the question mark a query, and the id would be cut apart. The backend
    // decodes the segment back to the full id.
    EXPECT_EQ(sent.target, "/heroes/skins/h9%2Fx%3Fy");
    EXPECT_EQ(sent.params.at("heroId"), "h9/x?y");
    ASSERT_EQ(found->Collection().size(), 2u);
    EXPECT_EQ(found->Collection()[0]->Serie(), std::optional<std::string>("00"));
    EXPECT_EQ(found->Collection()[0]->Asset(), std::optional<std::string>("2"));
    // A serie the answer lacks stays without a value, so it can be told apart from an empty text.
    EXPECT_FALSE(found->Collection()[1]->Serie().has_value());

    backend.Script("GET", "/heroes/skins/:heroId", {200, R"({"data":{"skins":[]}})"});
    // A hero without skins gives an empty collection, whereas a 404 for the owned heroes is raised
    // as an exception.
    EXPECT_TRUE(Await(skins->Execute(hero))->IsEmpty());
}

TEST_F(HeroesRepositoryTest, SeeAndChargeChangeTheHeroOnTheBackend) {
    const std::string user = SignInGuest();
    // Starts from a copy of a hero the guest already owns, so the fields not set below hold usable
    // values.
    HeroHttpResponse fresh = state->Heroes(user)->front();
    fresh.id = "77";  // an NFT hero, new and empty
    fresh.unseen = true;
    fresh.energy = 0;
    fresh.maxEnergy = 5;
    fresh.canCharge = true;
    ASSERT_TRUE(state->GiveHero(user, fresh));
    const HeroPtr hero = Hero::FromResponse(fresh);

    Await(seer->Execute(hero));
    Await(charger->Execute(hero));
    const std::vector<localbackend::Request> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/heroes/see");
    EXPECT_EQ(sent[1].path, "/heroes/charge");
    for (const auto& request : sent) EXPECT_EQ(request.form.at("heroId"), "77");
    // The record is fetched again because the local copies do not show what the backend did. The
    // energy has gone from 0 to maxEnergy, which is 5.
    const HeroHttpResponse after = *state->HeroOf(user, "77");
    EXPECT_FALSE(after.unseen);
    EXPECT_EQ(after.energy, 5);
    // Charged once: the next recharge is refused, and the failure reaches the caller.
    EXPECT_THROW(Await(charger->Execute(hero)), zk::HttpException);
    // The record is well formed, but the guest owns no hero "nobody", so the failure has to come
    // from the backend's answer.
    EXPECT_THROW(Await(seer->Execute(
                     Hero::FromResponse(engine::json::ReadRecord<HeroHttpResponse>(HeroJson("nobody", "10", "1"))))),
                 zk::HttpException);
}

// Failures found before sending still arrive through the awaited task. A null hero gives
// MissingHero when the references are set.
TEST_F(HeroesRepositoryTest, UnsetReferencesAndMissingHeroesFailTheTask) {
    EXPECT_THROW(Await(charger->Execute(nullptr)), MissingHero);
    EXPECT_THROW((void)Await(skins->Execute(nullptr)), MissingHero);
    seer->m_HeroesRepository = nullptr;
    // Both the repository and the hero are missing here, and UnsetReference wins, so the reference
    // is checked before the hero.
    EXPECT_THROW(Await(seer->Execute(nullptr)), zk::UnsetReference);
    repository->m_APIRequest = nullptr;
    // The use case still has its repository; this time the repository's own request component is
    // unset, and the same exception passes up through both.
    EXPECT_THROW((void)Await(heroes->Execute()), zk::UnsetReference);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
