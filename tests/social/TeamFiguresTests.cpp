// The lobby's figures of the other team members against the local backend: a team of three read over REST as
// its second member sees it, a member's exit, refreshes that overlap, and a figure whose template is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TeamFixture.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "framework/AddressablesCache.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "lobby/shell/TeamDumbCharacterService.hpp"

namespace {

using socialtest::Player;

// Adds the team figures to the fixture's scene, with an injector that hands them the team finder.
// A test makes its team first and opens the lobby afterwards, because the template keys come from
// the members' characters.
class TeamFiguresTest : public socialtest::TeamFixture {
protected:
    void SetUp() override {
        TeamFixture::SetUp();
        injector = &services->AddComponent<zk::DependencyInjector>();
        injector->m_Injections.emplace_back(finder);
    }

    // The lobby of `me`, with three places; the figure templates of `keys` exist (each named by its key).
    void OpenLobby(const Player& me, const std::vector<std::string>& keys) {
        // The new catalogue replaces the whole previous one, so a character whose key is not in
        // `keys` has no figure to load.
        engine::AssetCatalogue catalogue;
        for (const std::string& key : keys)
            catalogue.AddTemplate(key,
                                  [](engine::GameObject& root) { root.AddComponent<zk::DumbCharacterController>(); },
                                  {.size = 1024});
        engine::Addressables::SetCatalogue(std::move(catalogue));
        ShareProfileOf(me);
        ActAs(me);
        scene->CreateGameObject("Cache").AddComponent<zk::AddressablesCache>();
        engine::GameObject& stage = scene->CreateGameObject("Stage");
        figures = &stage.AddComponent<zk::TeamDumbCharacterService>();
        figures->m_DependencyInjector = injector;
        figures->m_Parent = &stage.GetTransform();
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& place = engine::GameObject::Create("Place" + std::to_string(i), &stage);
            // The places lie at x = 0, 1 and 2, so a figure's x tells which slot it stands in;
            // Shown checks this.
            place.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
            figures->m_Positions.emplace_back(&place.GetTransform());
            figures->m_InviteButtons.emplace_back(&engine::GameObject::Create("Invite" + std::to_string(i), &stage));
        }
    }

    // A team of lead, mate and third, made over REST.
    void MakeTeamOfThree(Player& lead, Player& mate, Player& third) {
        // Only the lead is befriended with the others, since only the lead invites.
        BefriendOver(lead, mate);
        BefriendOver(lead, third);
        ActAs(lead);
        Await(invitator->Execute(FriendOf(mate)));
        Await(invitator->Execute(FriendOf(third)));
        ASSERT_TRUE(Until([&] { return mate.Count("/invite-team") == 1 && third.Count("/invite-team") == 1; }));
        const std::string teamId = mate.Of("/invite-team")[0].at("teamId");
        // The order of acceptance matters: the tests expect the lead at index 0 of the team, mate
        // at 1 and third at 2.
        for (Player* member : {&mate, &third}) {
            ActAs(*member);
            Await(accepter->Execute(teamId));
        }
    }

    // The player's own key is included, and the list is empty without a team. The cookie stays
    // with `member` afterwards.
    std::vector<std::string> KeysOf(const Player& member) {
        ActAs(member);
        zk::TeamPtr team = Await(finder->Execute());
        std::vector<std::string> keys;
        if (team)
            for (const zk::TeamPlayer& player : team->Players())
                keys.push_back(zk::DumbCharacterController::TemplateKey(*player.Character()));
        return keys;
    }

    // The armies shown, slot by slot; every figure sits at its slot's place.
    std::vector<std::shared_ptr<zk::Zentrik::HeroesArmy>> Shown() const {
        std::vector<std::shared_ptr<zk::Zentrik::HeroesArmy>> armies;
        // Empty slots are skipped, so the result is packed, while the place is still checked with
        // the slot's own number. A figure without its controller adds a null and is counted.
        for (std::size_t i = 0; i < figures->m_Pool.size(); ++i) {
            const engine::Ref<engine::GameObject>& figure = figures->m_Pool[i];
            if (!figure) continue;
            EXPECT_NEAR(figure->GetTransform().Position().x, static_cast<float>(i), 1e-4f);
            auto* dumb = figure->GetComponent<zk::DumbCharacterController>();
            armies.push_back(dumb ? dumb->m_Army : nullptr);
        }
        return armies;
    }
    std::vector<bool> Buttons() const {
        std::vector<bool> shown;
        for (const engine::Ref<engine::GameObject>& button : figures->m_InviteButtons)
            shown.push_back(button && button->ActiveSelf());
        return shown;
    }
    // The stage also holds three places and three buttons, which are the six taken off. This
    // counts what really stands in the scene, while Shown sees only what the service keeps in its
    // pool.
    std::size_t FiguresInScene() const { return figures->GetTransform().ChildCount() - 6; }

    zk::DependencyInjector* injector = nullptr;
    zk::TeamDumbCharacterService* figures = nullptr;
};

TEST_F(TeamFiguresTest, TheSecondMemberSeesTheFirstAndThirdThenOnlyTheLeadOnceTheThirdLeaves) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& third = NewPlayer("Third");
    ASSERT_NO_FATAL_FAILURE(MakeTeamOfThree(lead, mate, third));
    OpenLobby(mate, KeysOf(mate));
    ActAs(mate);
    zk::TeamPtr team = Await(finder->Execute());
    ASSERT_TRUE(team);
    ASSERT_EQ(team->Players().size(), 3u);
    ASSERT_EQ(team->Players()[1].Id(), mate.Id()) << "the local player is the second member";

    figures->Execute();
    // Execute only starts the refresh; the figures can be read once the service has settled.
    ASSERT_TRUE(Until([&] { return figures->Settled(); }));
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown[0] && shown[1]);
    // The local player gets no figure, so the slots close up: slot 0 shows player 0 and slot 1
    // shows player 2. That leaves only the third place free, and only its invite button is shown.
    EXPECT_EQ(shown[0]->Character()->Id(), team->Players()[0].Character()->Id());
    EXPECT_EQ(shown[1]->Character()->Id(), team->Players()[2].Character()->Id());
    EXPECT_EQ(shown[1]->Primary()->Id(), team->Players()[2].Primary()->Id());
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true}));

    ActAs(third);
    Await(exiter->Execute());
    // The cookie has to be mate's again before the refresh, or the team would be asked for as the
    // player who has just left it.
    ActAs(mate);
    // This lobby has no WSClient, so the push is handed to the service directly.
    figures->OnPlayerExitTeam(third.Id());
    ASSERT_TRUE(Until([&] { return figures->Settled(); }));
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // `team` is still the list of three read earlier; its first entry is the lead, who stays.
    EXPECT_EQ(shown[0]->Character()->Id(), team->Players()[0].Character()->Id());
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
    Frames(2);
    EXPECT_EQ(FiguresInScene(), 1u) << "the earlier figures are gone";
}

TEST_F(TeamFiguresTest, RefreshesThatOverlapEndWithOneFigurePerOtherMemberAndNoTeamShowsEveryButton) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& third = NewPlayer("Third");
    ASSERT_NO_FATAL_FAILURE(MakeTeamOfThree(lead, mate, third));
    OpenLobby(lead, KeysOf(lead));
    ActAs(lead);
    // One accepted invitation brings two pushes at once, and the observer's team may come with them.
    zk::TeamPtr team = Await(finder->Execute());
    // Three triggers follow one another with no frame between them: a read over REST, a team
    // handed in, and a change of equipment.
    figures->Execute();
    figures->SetTeam(team);
    figures->OnUserChangeEquipment();
    ASSERT_TRUE(Until([&] { return figures->Settled(); }));
    Frames(2);
    // Both counts are needed: the pool could hold the right two figures while one from an
    // overtaken refresh still stood on the stage.
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(FiguresInScene(), 2u);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true}));

    // A null team means the player is in none: every figure goes and all three places can be
    // invited to.
    figures->SetTeam(nullptr);
    ASSERT_TRUE(Until([&] { return figures->Settled(); }));
    Frames(2);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(FiguresInScene(), 0u);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true}));
}

TEST_F(TeamFiguresTest, AFigureThatDoesNotLoadEndsTheRefreshAtItsSlot) {
    Player& lead = NewPlayer("Lead");
    Player& mate = NewPlayer("Mate");
    Player& third = NewPlayer("Third");
    ASSERT_NO_FATAL_FAILURE(MakeTeamOfThree(lead, mate, third));
    // No template exists yet; the catalogue with the single figure is set further down, once the
    // team's characters are known.
    OpenLobby(lead, {});
    ActAs(lead);
    zk::TeamPtr team = Await(finder->Execute());
    ASSERT_TRUE(team);
    // The first other member's character has a figure; the second's template is missing.
    auto good = std::make_shared<zk::Zentrik::Hero>(*team->Players()[1].Character());
    engine::AssetCatalogue catalogue;
    catalogue.AddTemplate(zk::DumbCharacterController::TemplateKey(*good),
                          [](engine::GameObject& root) { root.AddComponent<zk::DumbCharacterController>(); },
                          {.size = 1024});
    engine::Addressables::SetCatalogue(std::move(catalogue));
    // The edit is made on a copy and swaps the character's pointer, so `team` and its heroes stay
    // as they were read. Index 2 is the second other member, because the lead at 0 is the local
    // player.
    auto edited = std::make_shared<zk::Team>(*team);
    edited->m_Players[2].m_Character = std::make_shared<zk::Zentrik::Hero>(
        "missing", "NOBODY", "1", "other", 0, false, nullptr,
        std::make_shared<zk::Zentrik::HeroGenetic>("0", "1", "97", "0", "0"), nullptr, nullptr);

    // The team is handed in directly, since the backend knows nothing of the swapped character.
    figures->SetTeam(edited);
    ASSERT_TRUE(Until([&] { return figures->Settled(); }));
    EXPECT_EQ(Shown().size(), 1u);
    // Slot 0 got its figure and lost its button. Slot 1 failed to load, so its button stays along
    // with that of the free slot 2. The service settles after a failure too, which the wait above
    // depends on.
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
}

}  // namespace
