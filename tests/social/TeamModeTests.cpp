// The lobby's mode and play buttons in a team, against the local backend: a member led by another player cannot
// pick a mode, play or open a private room, and the play button holds a mode that can be played with teams.
#include <gtest/gtest.h>

#include "SocialFixture.hpp"
#include "backend/PreferenceKeys.hpp"
#include "engine/Preferences.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "social/TeamServices.hpp"
#include "social/teams/TeamModeRules.hpp"
#include "social/teams/TeamRepository.hpp"

namespace {

using socialtest::Player;

// Enabled and shown default to true, so a call spells out just the flag it turns off. The short
// name comes from the id: Mode(13, true) is called "M13", which is the text a test later expects
// on the play button.
zk::GameModeDataPtr Mode(std::int32_t id, bool teams, bool enabled = true, bool shown = true) {
    auto mode = std::make_shared<zk::GameModeData>();
    mode->m_ModeId = id;
    mode->m_ShortGameModeName = "M" + std::to_string(id);
    mode->m_CanPlayWithTeams = teams;
    mode->m_Enabled = enabled;
    mode->m_Showed = shown;
    return mode;
}

// The modes stay shared with the caller, so a test can keep a handle to one of them and compare by
// pointer with what the lobby stored. The order given here is the order in the catalogue.
zk::CategoryModeDataPtr Category(std::int32_t id, std::vector<zk::GameModeDataPtr> modes) {
    auto category = std::make_shared<zk::CategoryModeData>();
    category->m_Id = id;
    category->m_GameModeDatas = std::move(modes);
    return category;
}

// Builds a lobby by hand around two components: one that locks or frees three buttons, and one
// that picks a team mode. Tests hand them a team through SetTeam or let them ask the backend
// through the finder, then read the buttons and the shared choice.
class TeamModeTest : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        auto& teams = services->AddComponent<zk::APITeamRepository>();
        teams._request = request;
        finder = &services->AddComponent<zk::CurrentTeamFinder>();
        finder->m_Repository = &teams;
        auto& injector = services->AddComponent<zk::DependencyInjector>();
        // The finder is the one service registered, and both lobby components get this same
        // injector.
        injector.m_Injections = {finder};

        engine::GameObject& lobby = scene->CreateGameObject("Lobby");
        auto button = [&lobby](const char* name) {
            return &engine::GameObject::Create(name, &lobby).AddComponent<engine::Button>();
        };
        changeMode = button("ChangeMode");
        play = button("Play");
        privateRoom = button("Private");
        // The controller and its label sit on the play button's own object, so the mode's name and
        // the button's state are read from the same place.
        playButton = &play->GetGameObject().AddComponent<zk::PlayButtonController>();
        playButton->m_Button = play;
        playButton->m_GameMode = &play->GetGameObject().AddComponent<engine::Text>("");
        catalogue = &lobby.AddComponent<zk::GameModesDataContainer>();

        buttons = &lobby.AddComponent<zk::ChangeModeStatusOnTeam>();
        buttons->m_DependencyInjector = &injector;
        buttons->m_ChangeModeButton = changeMode;
        buttons->m_PlayButton = play;
        buttons->m_PrivateButton = privateRoom;
        // Made after the button component because it is given a pointer to it; that is how a mode
        // check can end in a button check.
        modes = &lobby.AddComponent<zk::CheckGameModeOnTeam>();
        modes->m_DependencyInjector = &injector;
        modes->m_PlayButtonController = playButton;
        modes->m_GameModesDataContainer = catalogue;
        modes->m_ChangeModeStatusOnTeam = buttons;
        // The chosen category and mode live in process-wide singletons, so a choice left by an
        // earlier test would otherwise be taken for this test's result.
        ClearChoice();
    }
    void TearDown() override {
        ClearChoice();
        SocialFixture::TearDown();
    }

    // The category and the mode are stored under separate keys and must go together, or a category
    // would remain without its mode.
    static void ClearChoice() {
        zk::SharedData<zk::CategoryModeData>::Instance().Remove(zk::SharedDataKeys::CategoryModeData);
        zk::SharedData<zk::GameModeData>::Instance().Remove(zk::SharedDataKeys::GameModeData);
    }

    // The player whose lobby this is: its session and its user id.
    void Be(const Player& player) {
        // Session and stored user id have to change together. With the session alone switched,
        // requests would go out as one player while the preferences still named the other.
        ActAs(player);
        engine::Preferences::SetString(zk::PreferenceKeys::UserId, player.Id());
    }

    // `lead` makes a team and `mate` joins it.
    void TeamOf(Player& lead, Player& mate) {
        // Friendship comes first because the backend refuses an invitation to a player who is no
        // friend. A failed ASSERT in here leaves this helper but not the test, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        BefriendOverWithoutChannel(lead, mate);
        ASSERT_EQ(PostAs(lead, "/team/", {}), 200);
        // The dereference relies on the assertion above: once the post has answered 200 the lead
        // has a team.
        const std::string teamId = *state->Social().TeamOf(lead.Id());
        ASSERT_EQ(PostAs(lead, "/team/invite", {{"friendId", mate.Id()}, {"teamId", teamId}}), 200);
        ASSERT_EQ(PostAs(mate, "/team/accept", {{"teamId", teamId}}), 200);
    }

    // The order is change mode, play, private room, the same as in the two expected vectors below.
    // Comparing whole vectors makes a single wrong button fail the check.
    [[nodiscard]] std::vector<bool> Usable() const {
        return {changeMode->Interactable(), play->Interactable(), privateRoom->Interactable()};
    }

    // Asks as whichever player the session holds, so Be has to come before it.
    zk::TeamPtr CurrentTeam() { return Await(finder->Execute()); }

    // The reads of the current team the backend has answered.
    [[nodiscard]] std::size_t TeamReads() const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.path == "/team/v2" ? 1 : 0;
        return n;
    }

    // Hands back the stored pointer, so comparisons check for the very same mode object and not
    // for one with equal fields.
    static zk::GameModeDataPtr Chosen() {
        return zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData);
    }

    zk::CurrentTeamFinder* finder = nullptr;
    engine::Button* changeMode = nullptr;
    engine::Button* play = nullptr;
    engine::Button* privateRoom = nullptr;
    zk::PlayButtonController* playButton = nullptr;
    zk::GameModesDataContainer* catalogue = nullptr;
    zk::ChangeModeStatusOnTeam* buttons = nullptr;
    zk::CheckGameModeOnTeam* modes = nullptr;
};

const std::vector<bool> kAllUsable{true, true, true};
const std::vector<bool> kNoneUsable{false, false, false};

TEST_F(TeamModeTest, TheLeaderKeepsTheButtonsAMemberLosesThemAndLeavingGivesThemBack) {
    Player& lead = NewPlayer("Lead", false);
    Player& mate = NewPlayer("Mate", false);
    ASSERT_NO_FATAL_FAILURE(TeamOf(lead, mate));

    Be(lead);
    // A team handed in directly takes effect at once, so the buttons are read without waiting.
    buttons->SetTeam(CurrentTeam());
    EXPECT_EQ(Usable(), kAllUsable) << "the leader";

    Be(mate);
    buttons->SetTeam(CurrentTeam());
    EXPECT_EQ(Usable(), kNoneUsable) << "a member led by another player";

    ASSERT_EQ(PostAs(mate, "/team/exit", {{"teamId", *state->Social().TeamOf(mate.Id())}}), 200);
    Be(mate);
    // Check fetches the team again instead of being given one, so the result arrives some frames
    // later and has to be waited for.
    buttons->Check();
    ASSERT_TRUE(Until([&] { return Usable() == kAllUsable; })) << "out of the team, asked again";

    buttons->SetTeam(nullptr);
    EXPECT_EQ(Usable(), kAllUsable);
}

// A member whose buttons were made usable by the play button's refill ends with them unusable again.
TEST_F(TeamModeTest, AMembersModeCheckPutsTheLastCategorysTeamModeOnThePlayButtonAndLocksTheButtonsAgain) {
    Player& lead = NewPlayer("Lead", false);
    Player& mate = NewPlayer("Mate", false);
    ASSERT_NO_FATAL_FAILURE(TeamOf(lead, mate));
    const zk::GameModeDataPtr first = Mode(2, true);
    const zk::GameModeDataPtr later = Mode(13, true);
    // Walking the catalogue: category 0 offers modes 2 and 3, category 2 offers mode 13, and
    // category 3 has no team mode. Taking the first match would give 2, and looking at the last
    // category alone would give nothing, so 13 proves the rule.
    catalogue->m_CategoryModeData = {Category(0, {Mode(1, false), first, Mode(3, true)}), Category(2, {later}),
                                     Category(3, {Mode(10, false)})};

    Be(mate);
    modes->SetTeam(CurrentTeam());
    EXPECT_EQ(Chosen(), later) << "the last category with a team mode decides";
    EXPECT_EQ(zk::SharedData<zk::CategoryModeData>::Instance().GetStored(zk::SharedDataKeys::CategoryModeData),
              catalogue->m_CategoryModeData[1]);
    EXPECT_EQ(playButton->m_GameMode->GetText(), "M13");
    // Has to be read before the next wait, since the button check still under way locks the button
    // again.
    EXPECT_TRUE(play->Interactable()) << "the refill made the play button usable";
    ASSERT_TRUE(Until([&] { return Usable() == kNoneUsable; })) << "the member's fresh button check";

    // The leader's check, when a player enters its team, picks the same mode and asks nothing more: its
    // buttons stay as they are.
    ClearChoice();
    Be(lead);
    // Used as a marker: a button check for the leader would make this button usable again, and the
    // last expectation would catch it.
    changeMode->SetInteractable(false);
    modes->OnPlayerEnterTeam(mate.Id());
    ASSERT_TRUE(Until([&] { return Chosen() == later; })) << "the leader takes the team's mode";
    // Counted once the mode has been picked, so the reads the pick itself needed are already in
    // the number.
    const std::size_t reads = TeamReads();
    // That something does not happen cannot be waited for, so sixty frames give a stray request
    // time to show up.
    Frames(60);
    EXPECT_EQ(TeamReads(), reads) << "no button check for the leader";
    EXPECT_FALSE(changeMode->Interactable());
}

TEST_F(TeamModeTest, HiddenOrDisabledTeamModesAndNoTeamLeaveTheChosenModeAlone) {
    Player& lead = NewPlayer("Lead", false);
    Player& mate = NewPlayer("Mate", false);
    ASSERT_NO_FATAL_FAILURE(TeamOf(lead, mate));
    // Mode 7 cannot be played with teams, so replacing it would be tempting for the check; it must
    // still be there when no better mode exists.
    const zk::GameModeDataPtr mine = Mode(7, false);
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mine);
    // Each mode fails on one flag alone: mode 2 is enabled but hidden, mode 12 is shown but
    // disabled.
    catalogue->m_CategoryModeData = {Category(0, {Mode(2, true, true, /*shown=*/false)}),
                                     Category(1, {Mode(12, true, /*enabled=*/false)})};
    Be(lead);
    modes->SetTeam(CurrentTeam());
    EXPECT_EQ(Chosen(), mine) << "no team mode both enabled and shown";

    // The catalogue now holds a mode that qualifies, so an empty choice can be explained by the
    // missing team and nothing else.
    catalogue->m_CategoryModeData = {Category(0, {Mode(2, true)})};
    ClearChoice();
    modes->SetTeam(nullptr);
    // A team with an empty id counts as no team, just like null, even though it names a creator.
    modes->SetTeam(std::make_shared<zk::Team>(std::string(), zk::TeamPlayer(lead.Id())));
    EXPECT_FALSE(Chosen()) << "in no team nothing is stored";
    EXPECT_FALSE(zk::SharedData<zk::CategoryModeData>::Instance().GetStored(zk::SharedDataKeys::CategoryModeData));
}

}  // namespace
