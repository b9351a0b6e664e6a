// Spawn points: the master client's choice of a point for a team under the random-mode rules, and the
// networked point's trigger volume marking it taken and free.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SpawnTestSupport.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "match/world/TriggerCollisionEvent.hpp"

using namespace spawntest;
using zk::SpawnTeam;

namespace {

class SpawnPoints : public SpawnerFixture {
protected:
    void SetUp() override {
        SpawnerFixture::SetUp();
        p = NewPlayer();
    }
    // Points: two TEAM_A, two TEAM_B, two NO_TEAM.
    static std::vector<SpawnPointSpec> Mixed() {
        return {{SpawnTeam::TEAM_A, {0, 0, 0}}, {SpawnTeam::TEAM_A, {2, 0, 0}},  {SpawnTeam::TEAM_B, {0, 0, 9}},
                {SpawnTeam::TEAM_B, {2, 0, 9}}, {SpawnTeam::NO_TEAM, {5, 0, 5}}, {SpawnTeam::NO_TEAM, {6, 0, 5}}};
    }
    // The sides of the points chosen for the team over many asks (nothing is kept used between asks).
    std::set<SpawnTeam> Chosen(std::int32_t team) {
        std::set<SpawnTeam> sides;
        for (int i = 0; i < 60; ++i) {
            spawner->m_UsedSpawns.clear();
            const int index = spawner->GetSpawnArrayIndex(team);
            Ref<zk::Spawn> point = spawner->GetSpawnArrayByIndex(team, index);
            EXPECT_TRUE(point);
            if (point) sides.insert(point->m_SpawnTeam);
        }
        return sides;
    }
    std::unique_ptr<Player> p;
};

TEST_F(SpawnPoints, TheChoiceFollowsTheRandomModeRules) {
    struct Case {
        const char* what;
        bool random;
        bool randomizeAfterFirst;
        bool firstSpawnDone;
        std::int32_t team;
        std::set<SpawnTeam> sides;
    };
    const std::vector<Case> cases = {
        {"team 0, team mode", false, false, false, 0, {SpawnTeam::TEAM_A}},
        {"team 3, team mode", false, false, false, 3, {SpawnTeam::TEAM_B}},
        {"random spawning", true, false, false, 1, {SpawnTeam::NO_TEAM}},
        {"randomized later, first spawns", false, true, false, 0, {SpawnTeam::TEAM_A}},
        {"randomized later, after the first", false, true, true, 0, {SpawnTeam::TEAM_A, SpawnTeam::NO_TEAM}},
    };
    MatchScene(*p, Mixed());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spawner->m_RandomSpawn = c.random;
        spawner->m_RandomizeAfterFirstSpawn = c.randomizeAfterFirst;
        spawner->m_FirstSpawn = c.firstSpawnDone;
        EXPECT_EQ(Chosen(c.team), c.sides);
    }
}

TEST_F(SpawnPoints, AChosenPointIsMarkedUsedAndAFullListAnswersTheFirstCandidate) {
    MatchScene(*p, Mixed());
    const int first = spawner->GetSpawnArrayIndex(0);
    const int second = spawner->GetSpawnArrayIndex(0);
    // The draws may land on the used point (at most 2 x |C| of them, by design): either is legal.
    EXPECT_EQ(spawner->m_UsedSpawns.size(), 2u);
    EXPECT_FALSE(spawns[static_cast<std::size_t>(first)]->IsAvailable());
    EXPECT_FALSE(spawns[static_cast<std::size_t>(second)]->IsAvailable());
    spawner->m_UsedSpawns = {spawns[0], spawns[1]};
    // Both team-A points in use: the draws run out and answer index 0.
    EXPECT_EQ(spawner->GetSpawnArrayIndex(0), 0);
    // As many used as there are points: index 0 without drawing.
    spawner->m_UsedSpawns.assign(spawner->m_SpawnsArray.begin(), spawner->m_SpawnsArray.end());
    EXPECT_EQ(spawner->GetSpawnArrayIndex(1), 0);
    // A point that became free (a character left it) leaves the used list on the master client only.
    spawner->OnSpawnAvailable(spawns[0]);
    EXPECT_EQ(spawner->m_UsedSpawns.size(), 7u);  // not in a room: not the master client
}

TEST_F(SpawnPoints, WithoutACandidateTheTeamsFirstPointIsAnsweredUnmarked) {
    // No TEAM_B point and no random spawning.
    MatchScene(*p, {{SpawnTeam::NO_TEAM, {5, 0, 5}}, {SpawnTeam::TEAM_A, {0, 0, 0}}});
    EXPECT_EQ(spawner->GetSpawnArrayIndex(1), 0);  // none of its team either: the first point
    EXPECT_TRUE(spawner->m_UsedSpawns.empty());
    EXPECT_EQ(spawner->GetSpawnArrayIndex(0), 0);  // the first candidate of team A
    EXPECT_EQ(spawner->GetSpawnArrayByIndex(1, 0).Get(), spawns[0]);
    EXPECT_FALSE(spawner->GetSpawnArrayByIndex(1, 2));  // out of range
    EXPECT_FALSE(spawner->GetSpawnArrayByIndex(0, 1));
}

TEST_F(SpawnPoints, ACharacterInTheVolumeTakesThePointAndLeavingFreesItOnTheMasterClient) {
    const std::string match = Queue(*p, 7);
    ASSERT_TRUE(Join(*p, match));
    CharacterCatalogue();
    MatchScene(*p, {{SpawnTeam::TEAM_A, {0, 0, 0}, true}});
    zk::NetworkSpawn& point = *spawns[0];
    int raised = 0;
    engine::EventToken heard = engine::EventBus::Register<zk::Spawn*>("OnSpawnAvailable", [&](zk::Spawn* s) {
        if (s == &point) ++raised;
    });
    auto walker = [](const std::string& name, bool character) -> GameObject& {
        GameObject& root = GameObject::Create(name);
        root.GetTransform().SetPosition({20, 0, 0});
        root.AddComponent<engine::Rigidbody>();
        if (character) root.AddComponent<TestHub<zk::CharacterManager>>();
        GameObject& body = GameObject::Create("Body", &root);
        body.AddComponent<engine::SphereCollider>().SetRadius(0.4f);
        return root;
    };
    GameObject& a = walker("A", true);
    GameObject& b = walker("B", true);
    GameObject& stone = walker("Stone", false);
    spawner->m_UsedSpawns.emplace_back(&point);

    stone.GetTransform().SetPosition({0, 0, 0});
    FramesFor({p.get()}, 5);
    EXPECT_TRUE(point.IsAvailable());  // not a character
    a.GetTransform().SetPosition({0, 0, 0});
    b.GetTransform().SetPosition({0.5f, 0, 0});
    ASSERT_TRUE(Frames({p.get()}, [&] { return !point.IsAvailable(); }));
    // The first to leave frees it although the other is still inside (each character counts for itself).
    a.GetTransform().SetPosition({20, 0, 0});
    ASSERT_TRUE(Frames({p.get()}, [&] { return raised == 1; }));
    EXPECT_TRUE(spawner->m_UsedSpawns.empty());
    b.GetTransform().SetPosition({20, 0, 0});
    ASSERT_TRUE(Frames({p.get()}, [&] { return raised == 2 && point.IsAvailable(); }));
    engine::EventBus::Unregister(heard);
}

}  // namespace
