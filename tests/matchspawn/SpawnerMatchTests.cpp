// One client's spawner in a match the room server plays: the player and the bots the server adds arrive as
// networked kit characters at spawn points, the start countdown runs on the engine's game time, and a
// record the spawner cannot use leaves only that character out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SpawnTestSupport.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Jump.hpp"

using namespace spawntest;
using matchtest::S2C;

namespace {

constexpr int kDeathmatch = 7;  // four places: the player and three bots

class SpawnerMatch : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        p = NewPlayer();
    }

    // Arrives in a deathmatch and waits until the room server's records have all been handled.
    void ArriveAndSpawn(std::size_t expected) {
        const std::string match = Queue(*p, kDeathmatch);
        ASSERT_TRUE(Join(*p, match));
        PlayerLoads(*p);
        ASSERT_TRUE(Frames({p.get()}, [&] { return p->Count(S2C::InstantiatePlayerEvent) > 0; }));
        clock.Advance(rules->timing.waitForPlayers);
        ASSERT_TRUE(Frames({p.get()},
                           [&] {
                               return Characters() + static_cast<std::size_t>(spawner->FailedInstantiations()) ==
                                          expected &&
                                      p->Count(S2C::InstantiatePlayerEvent) == 4 && !spawner->m_Instantiating;
                           }))
            << Characters() << " characters, " << spawner->FailedInstantiations() << " failed";
    }

    static engine::Vector3 PositionOf(const zk::CharacterManager& c) { return c.GetTransform().Position(); }
    // The point under a character, if any.
    zk::NetworkSpawn* PointAt(engine::Vector3 at) const {
        auto found = std::find_if(spawns.begin(), spawns.end(), [at](zk::NetworkSpawn* s) {
            const engine::Vector3 point = s->Transform().Position();
            return std::abs(point.x - at.x) < 0.01f && std::abs(point.z - at.z) < 0.01f;
        });
        return found == spawns.end() ? nullptr : *found;
    }
    zk::NetworkSpawn* FirstOfSide(zk::SpawnTeam side) const {
        auto found =
            std::find_if(spawns.begin(), spawns.end(), [side](zk::NetworkSpawn* s) { return s->m_SpawnTeam == side; });
        return found == spawns.end() ? nullptr : *found;
    }

    std::unique_ptr<Player> p;
};

TEST_F(SpawnerMatch, ThePlayerAndEveryBotArriveOnceEachAtASpawnPointOfItsTeam) {
    CharacterCatalogue();
    MatchScene(*p, TeamPoints());
    ArriveAndSpawn(4);

    EXPECT_EQ(spawner->FailedInstantiations(), 0);
    ASSERT_EQ(zk::NetworkSpawner::PlayerHashPool.size(), 4u);
    ASSERT_EQ(zk::NetworkSpawner::PlayerPoolRespawner.size(), 4u);
    // The master's draws skip taken points, but after 2 x the candidates' count of draws it answers the
    // team's first candidate, taken or not: that point alone may hold two characters.
    std::map<zk::NetworkSpawn*, int> standing;
    int bots = 0;
    for (const auto& [userId, ref] : zk::NetworkSpawner::PlayerPool) {
        ASSERT_TRUE(ref) << userId;
        const zk::CharacterManager& c = *ref;
        bots += c.IsBot() ? 1 : 0;
        const engine::Vector3 at = PositionOf(c);
        // Team 0 stands at z 0 (the team-A points), every other team at z 20.
        EXPECT_FLOAT_EQ(at.z, c.m_Character->Team() == 0 ? 0.0f : 20.0f) << userId;
        zk::NetworkSpawn* point = PointAt(at);
        ASSERT_NE(point, nullptr) << userId << " stands on no spawn point";
        ++standing[point];
        EXPECT_EQ(zk::NetworkSpawner::PlayerHashPool.at(c.m_Character->HashedUserId()).Get(), &c);
    }
    EXPECT_EQ(bots, 3);
    for (const auto& [point, count] : standing) {
        EXPECT_FALSE(point->IsAvailable());
        if (count > 1) {
            EXPECT_EQ(point, FirstOfSide(point->m_SpawnTeam)) << count << " characters share a point";
        }
    }
    // One entry a grant; the points handed out, and only they, are marked taken.
    EXPECT_EQ(spawner->m_UsedSpawns.size(), 4u);
    const auto used = static_cast<std::size_t>(
        std::count_if(spawns.begin(), spawns.end(), [](zk::NetworkSpawn* s) { return !s->IsAvailable(); }));
    EXPECT_EQ(used, standing.size());
    ASSERT_NE(CharacterOf(p->userId), nullptr);
    EXPECT_FALSE(CharacterOf(p->userId)->IsBot());
    EXPECT_FALSE(Logged("[spawn]"));
}

TEST_F(SpawnerMatch, TheStartCountdownCountsDownOnGameTimeThenLetsTheCharactersPlayAndFinalizes) {
    CharacterCatalogue();
    MatchScene(*p, TeamPoints(), [](zk::NetworkSpawner& s) { s.m_AwaitForPlayers = true; });
    Heard finished("OnStartMatchCountdownFinish");
    ArriveAndSpawn(4);
    zk::CharacterManager* own = CharacterOf(p->userId);
    ASSERT_NE(own, nullptr);
    auto* locomotion = own->GetGameObject().GetComponent<engine::kit::CharacterLocomotion>();
    ASSERT_NE(locomotion, nullptr);
    // Created before the start: it stands still.
    EXPECT_EQ(locomotion->MotorAcceleration(), engine::Vector3{});
    EXPECT_FALSE(locomotion->GetAbility<engine::kit::Jump>()->Enabled());

    UpToOperative(*p);
    const double operativeAt = Engine().GetTime().time;
    std::vector<std::string> shown;
    double startTextAt = -1;
    ASSERT_TRUE(Frames({p.get()}, [&] {
        if (countdown->m_Container->ActiveSelf()) {
            const std::string& text = countdown->m_CountText->GetText();
            if (countdown->m_CountText->Enabled() && (shown.empty() || shown.back() != text)) shown.push_back(text);
            if (startTextAt < 0 && countdown->m_StartText->Enabled()) startTextAt = Engine().GetTime().time;
        }
        return finished.count > 0;
    }));
    const double finishedAt = Engine().GetTime().time;
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_NEAR(startTextAt - operativeAt, 6.0, 0.1);
    EXPECT_NEAR(finishedAt - operativeAt, 7.0, 0.1);
    EXPECT_TRUE(spawner->m_MatchStarted);
    EXPECT_FALSE(countdown->m_Container->ActiveSelf());
    const float speed = own->m_Character->Speed();
    EXPECT_EQ(locomotion->MotorAcceleration(), (engine::Vector3{speed, 0, speed}));
    EXPECT_TRUE(locomotion->GetAbility<engine::kit::Jump>()->Enabled());

    // A second AllPlayersOperative while the countdown has run starts none.
    spawner->OnAllPlayersOperative({});
    FramesFor({p.get()}, 8 * 60);
    EXPECT_EQ(finished.count, 1);
}

TEST_F(SpawnerMatch, ATemplateThatCannotBeLoadedLeavesOnlyThatCharacterOutAfterABoundedWait) {
    // The second bot's model (bot characters 00, 01, 02 in turn: model codes 01, 02, 03).
    CharacterCatalogue({"BotCharacter/SX/SX_02"});
    MatchScene(*p, TeamPoints(), [](zk::NetworkSpawner& s) { s.m_TemplateWaitMs = 500; });
    ArriveAndSpawn(4);

    EXPECT_EQ(spawner->FailedInstantiations(), 1);
    EXPECT_FALSE(spawner->m_Instantiating);
    EXPECT_TRUE(Logged("is left out: its template 'BotCharacter/SX/SX_02' did not load"));
    // Every other record, the one after the missing template included, has its character.
    std::vector<std::string> expected;
    for (const RoomArray& record : p->Of(S2C::InstantiatePlayerEvent))
        if (record.at(zk::CharacterSlot::CharacterAssetObject).StringOr() != "02" ||
            !record.at(zk::CharacterSlot::IsBot).Or<bool>(false))
            expected.push_back(matchtest::RecordUser(record));
    ASSERT_EQ(expected.size(), 3u);
    for (const std::string& userId : expected) EXPECT_NE(CharacterOf(userId), nullptr) << userId;
}

TEST_F(SpawnerMatch, RecordsThatCannotBeUsedAreLeftOutWithALogLineAndTheMatchGoesOn) {
    CharacterCatalogue();
    MatchScene(*p, TeamPoints(), [](zk::NetworkSpawner& s) { s.m_TemplateWaitMs = 300; });
    ArriveAndSpawn(4);
    const RoomArray good = p->Of(S2C::InstantiatePlayerEvent).front();

    struct Case {
        const char* what;
        std::size_t slot;
        RoomValue value;
        const char* logged;
        int failures;  // instantiations begun that end without a character
    };
    const std::vector<Case> cases = {
        {"a team above the mode's teams", zk::CharacterSlot::Team, RoomValue{std::int32_t{9}}, "team 9 is not one", 0},
        {"a negative team", zk::CharacterSlot::Team, RoomValue{std::int32_t{-1}}, "team -1 is not one", 0},
        {"a user id of the wrong kind", zk::CharacterSlot::UserId, RoomValue{std::int32_t{5}}, "skipped", 0},
        {"an unknown template", zk::CharacterSlot::CharacterAssetObject, RoomValue{"99"}, "did not load", 1},
    };
    int failures = spawner->FailedInstantiations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomArray bad = good;
        bad[c.slot] = c.value;
        bad[zk::CharacterSlot::HashedUserId] = RoomValue{std::int32_t{777}};  // a character of its own
        const std::size_t errors = Errors().size();
        spawner->OnPlayerReceived(bad);
        spawner->OnInstantiatePlayer(bad);
        failures += c.failures;
        ASSERT_TRUE(Frames({p.get()}, [&] {
            return Errors().size() > errors && spawner->FailedInstantiations() == failures && !spawner->m_Instantiating;
        }));
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(Characters(), 4u);
        spawner->m_TemplateNames.erase(777);
    }
    // The match goes on: the countdown still runs and the characters play.
    Heard finished("OnStartMatchCountdownFinish");
    UpToOperative(*p);
    ASSERT_TRUE(Frames({p.get()}, [&] { return finished.count == 1; }));
}

}  // namespace
