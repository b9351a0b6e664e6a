// The ranked tab against the local backend: the league of the chosen pair on its widgets, entries refused for
// too little balance (gems, or whole zeko tokens) before any request and by the backend, the own participation
// read again after an entry, and loads that fail told to the player with the indicator hidden.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ProfileFixture.hpp"
#include "content/scenes/RankedScreen.hpp"
#include "engine/ui/Widgets.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "profile/RankedHttpResponse.hpp"
#include "profile/ranked/RankedScreen.hpp"

namespace {

using engine::GameObject;

class RankedScreenTest : public profiletest::ProfileFixture {
protected:
    void TearDown() override {
        zk::RankedService::SelectedRanked.reset();
        ProfileFixture::TearDown();
    }

    void SetWallet(int level, double gems, double zeko) {
        ASSERT_TRUE(state->EditProfile(user, [=](zk::ProfileHttpResponseData& data) {
            data.profile.level = level;
            data.profile.wallet.balances.gems = gems;
            data.profile.wallet.balances.zeko = zeko;
            data.profile.wallet.isCrypto = true;
        }));
        auto& profiles = services->AddComponent<zk::APIProfileRepository>();
        profiles._request = services->GetComponent<zk::APIRequest>();
        auto& finder = services->AddComponent<zk::ProfileFinder>();
        finder.m_ProfileRepository = &profiles;
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, Await(finder.Execute()));
    }

    // The tab built and shown with its first league (bronze, normal) on screen.
    void Open() {
        page = &Page("Ranked");
        content::BuildRankedScreen(*page, *services, *injector);
        page->SetActive(true);
        service = page->GetComponentInChildren<zk::RankedService>();
        ASSERT_TRUE(service);
        ASSERT_TRUE(UntilIo([this] { return service->Loads() == 1; }))
            << "the first league never showed" << (notices.empty() ? "" : ": " + notices.back().message);
    }

    std::string Text(const char* path) const {
        engine::Transform* found = page->GetTransform().Find(path);
        auto* text = found ? found->GetGameObject().GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<none>";
    }
    GameObject& Object(const char* path) const { return page->GetTransform().Find(path)->GetGameObject(); }
    engine::Button& EnterButton() const { return *Object("League/Enter").GetComponent<engine::Button>(); }

    // Shows the crypto league of the shown category.
    void ShowCrypto() {
        const int before = service->Loads();
        page->GetComponentInChildren<zk::RankedTypeSwitchController>()->Change(zk::RankedType::CRYPTO);
        ASSERT_TRUE(UntilIo([&] { return service->Loads() == before + 1; }));
        ASSERT_EQ(zk::RankedService::SelectedRanked->Type(), zk::RankedType::CRYPTO);
    }

    GameObject* page = nullptr;
    zk::RankedService* service = nullptr;
};

TEST_F(RankedScreenTest, TheChosenLeagueShowsItsCostRequirementPrizesAndParticipants) {
    SetWallet(30, 5000, 0);
    Open();
    EXPECT_EQ(zk::RankedService::SelectedRanked->Id(), "0");
    EXPECT_EQ(Text("League/CostText"), "50");
    EXPECT_EQ(Text("League/MinLevelText"), "1");
    EXPECT_EQ(Text("League/TotalRewardText"), "1850");
    EXPECT_EQ(page->GetTransform()
                  .Find("League/Rewards")
                  ->GetGameObject()
                  .GetComponentsInChildren<zk::RankedRewardItemController>()
                  .size(),
              4u);
    EXPECT_TRUE(Object("League/Enter").ActiveSelf());
    EXPECT_FALSE(Object("League/Claim").ActiveSelf());
    EXPECT_FALSE(Object("Loading").ActiveSelf());

    // Next category: one notice, one load, the silver league.
    page->GetComponentInChildren<zk::RankedCategorySwitcherController>()->Next();
    ASSERT_TRUE(UntilIo([this] { return service->Loads() == 2; }));
    EXPECT_EQ(zk::RankedService::SelectedRanked->Id(), "1");
    EXPECT_EQ(Count("GET", "/rankeds/current"), 1u) << "the leagues are read once";
}

// The crypto bronze league costs 500 whole zeko tokens.
TEST_F(RankedScreenTest, ATokenLeagueEntryComparesWholeTokensAndTooLittleIsRefusedBeforeAnyRequest) {
    SetWallet(30, 0, 400e18);
    Open();
    ShowCrypto();
    EXPECT_FALSE(EnterButton().IsInteractable()) << "400 tokens do not pay 500";
    backend.ClearRequests();
    Await(page->GetComponentInChildren<zk::EnterRankedService>()->EnterRanked());
    EXPECT_TRUE(Told("Entry refused"));
    EXPECT_EQ(Count("POST", "/rankeds/participate"), 0u);
    // The backend refuses it too.
    EXPECT_NE(state->EnterLeague(user, "4"), localbackend::GameRefusal::None);
    EXPECT_EQ(state->Profile(user)->profile.wallet.balances.zeko, 400e18);
}

TEST_F(RankedScreenTest, AnEntryIsChargedInWholeTokensAndTheOwnParticipationIsReadAgain) {
    SetWallet(30, 0, 600e18);
    Open();
    ShowCrypto();
    EXPECT_TRUE(EnterButton().IsInteractable());
    backend.ClearRequests();
    Await(page->GetComponentInChildren<zk::EnterRankedService>()->EnterRanked());
    EXPECT_TRUE(Told("League entered"));
    EXPECT_EQ(Count("POST", "/rankeds/participate"), 1u);
    EXPECT_DOUBLE_EQ(state->Profile(user)->profile.wallet.balances.zeko, 100e18);
    // Read again after the entry: the own row now names the league.
    EXPECT_EQ(Count("GET", "/rankeds"), 1u);
    EXPECT_EQ(Count("GET", "/rankeds/current"), 1u);
    EXPECT_EQ(Text("League/Me/Row/Position"), "1");
    EXPECT_EQ(page->GetTransform()
                  .Find("League/Participants")
                  ->GetGameObject()
                  .GetComponentsInChildren<zk::RankedParticipatorItemController>()
                  .size(),
              1u);
}

TEST_F(RankedScreenTest, ARefusedEntryIsToldAndNothingIsCharged) {
    SetWallet(30, 5000, 0);
    Open();
    backend.Script("POST", "/rankeds/participate", {409, R"({"statusCode":409,"success":false,"message":"closed"})"});
    Await(page->GetComponentInChildren<zk::EnterRankedService>()->EnterRanked());
    EXPECT_TRUE(Told("Entry refused"));
    EXPECT_FALSE(Told("League entered"));
    EXPECT_EQ(state->Profile(user)->profile.wallet.balances.gems, 5000);
}

TEST_F(RankedScreenTest, AFailedLoadHidesTheIndicatorAndTellsThePlayer) {
    SetWallet(30, 5000, 0);
    backend.Script("GET", "/rankeds/current", {500, R"({"statusCode":500,"success":false,"message":"down"})"});
    page = &Page("Ranked");
    content::BuildRankedScreen(*page, *services, *injector);
    page->SetActive(true);
    ASSERT_TRUE(UntilIo([this] { return Told("Error"); }));
    EXPECT_FALSE(Object("Loading").ActiveSelf());
}

TEST_F(RankedScreenTest, AnEndedLeagueOffersTheClaimOnlyToItsParticipantAndTheClaimIsReadBack) {
    // An e-mail account, so that the player can sign in again once the clock has passed the league's end.
    ASSERT_EQ(state->SignUpWithEmail("league@example.com", "secret", "leaguer"), localbackend::Refusal::None);
    localbackend::SignInResult signedIn = state->SignInWithEmail("league@example.com", "secret");
    ASSERT_TRUE(signedIn);
    user = signedIn.tokens.userId;
    zk::APIRequest::m_Cookie = "session=" + signedIn.tokens.session;
    SetWallet(30, 5000, 0);
    ASSERT_EQ(state->EnterLeague(user, "0"), localbackend::GameRefusal::None);
    // The season is over for the backend and, through the leagues' end it sends, for the client.
    state->SetClock([] { return localbackend::StateClock::time_point(std::chrono::seconds(2100000000)); });
    signedIn = state->SignInWithEmail("league@example.com", "secret");
    ASSERT_TRUE(signedIn);
    zk::APIRequest::m_Cookie = "session=" + signedIn.tokens.session;
    backend.Script("GET", "/rankeds/current", [this](const localbackend::Request&) {
        std::optional<zk::RankedResponseData> leagues = state->Leagues(user);
        if (leagues && leagues->rankeds)
            for (std::size_t i = 0; i < leagues->rankeds->size(); ++i) (*leagues->rankeds)[i].endsAt = 1000;
        return localbackend::RecordResponse(*leagues);
    });
    Open();
    EXPECT_EQ(Text("League/EndsInText"), "Finished!");
    EXPECT_FALSE(Object("League/Enter").ActiveSelf());
    ASSERT_TRUE(Object("League/Claim").ActiveSelf());
    Await(page->GetComponentInChildren<zk::ClaimRankedService>()->ClaimRanked(zk::RankedService::SelectedRanked));
    EXPECT_EQ(Count("POST", "/rankeds/claim"), 1u);
    // The leagues are read again: the reward is claimed now and the button goes.
    EXPECT_EQ(Count("GET", "/rankeds/current"), 2u);
    EXPECT_FALSE(Object("League/Claim").ActiveSelf());

    // Another category's ended league: no claim for a non-participant.
    page->GetComponentInChildren<zk::RankedCategorySwitcherController>()->Next();
    ASSERT_TRUE(UntilIo([this] { return zk::RankedService::SelectedRanked->Id() == "1" && service->Loads() >= 3; }));
    EXPECT_FALSE(Object("League/Claim").ActiveSelf());
}

}  // namespace
