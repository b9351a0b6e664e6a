/*
 * Checks path finding, point sampling and walking agents on navigation meshes made from box
 * objects. A test first loads a scene, which builds the mesh, and then queries it through NavMesh
 * or runs frames while a NavMeshAgent follows its path. Most expected numbers come from the
 * measures of the arena and from an agent radius of 0.5, which keeps walkable ground away from
 * walls and floor edges. Because the mesh goes with the loaded scene, queries made after loading
 * an empty scene have to fail. Refused input is recognised by its log line as well as by the
 * result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/nav/NavMesh.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "engine/nav/NavMeshBox.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::NavigationSystem;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshBox;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;
using ::testing::HasSubstr;

// A box object of the given world bounds' centre and size.
NavMeshBox& Box(engine::Scene& scene, const std::string& name, Vector3 centre, Vector3 size,
                NavMeshBox::Kind kind = NavMeshBox::Kind::Walkable) {
    // Position and size describe the world bounds only while the object is not turned. A centre at
    // y = -0.5 with a height of 1 puts the top at y = 0.
    GameObject& object = scene.CreateGameObject(name);
    object.GetTransform().SetPosition(centre);
    return object.AddComponent<NavMeshBox>(size, kind);
}

// A 20 x 20 floor with its top at y = 0, cut by a wall along z = 0 from x = -10 to x = 6: the way from
// one side to the other goes round the wall's end at x = 6. An island floor lies apart at x = 30.
void Arena(engine::Scene& scene) {
    Box(scene, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    // Centred on x = -2 and 16 long, the wall runs from x = -10 to 6 and is 1 thick. The gap up to
    // the floor's edge at x = 10 is 4 wide, of which the agent radius on both sides leaves x = 6.5
    // to 9.5.
    Box(scene, "Wall", {-2, 1.5f, 0}, {16, 3, 1}, NavMeshBox::Kind::Obstacle);
    // The island covers x = 27 to 33, which is 17 away from the arena floor, so no path can join
    // the two.
    Box(scene, "Island", {30, -0.5f, 0}, {6, 1, 6});
}

// Has to agree with the wall in Arena: -2 + 16 / 2 = 6.
constexpr float kWallEnd = 6.0f;

// Where a segment crosses the plane z = 0, its x; NaN when it does not cross.
float CrossingX(Vector3 a, Vector3 b) {
    // A z of exactly 0 counts as the positive side, so a route from z = -1 to 0 and on to 1
    // crosses once, in its first segment, and not twice.
    if ((a.z < 0) == (b.z < 0) || a.z == b.z) return std::numeric_limits<float>::quiet_NaN();
    // The share of the segment that lies before the plane. From z = -5 to z = 5 it is -5 / -10 =
    // 0.5, so the crossing is halfway in x as well.
    const float t = a.z / (a.z - b.z);
    return a.x + (b.x - a.x) * t;
}

class NavMeshTest : public testsupport::EngineFixture {
protected:
    NavigationSystem& Nav() { return NavigationSystem::Get(); }
};

// Nothing here asks for a build: loading the scene alone has to leave polygons behind, without an
// error line.
TEST_F(NavMeshTest, TheMeshIsBuiltWhenTheSceneLoads) {
    LoadScene("Arena", Arena);
    EXPECT_TRUE(Logged("[nav] navigation mesh built"));
    EXPECT_GT(Nav().PolygonCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NavMeshTest, APathGoesRoundTheWall) {
    LoadScene("Arena", Arena);
    NavMeshPath path;
    // The ends face each other across the middle of the wall, so the direct line of length 10 is
    // blocked and the path has to go by the open end.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    const auto& corners = path.Corners();
    ASSERT_GE(corners.size(), 3u) << "a straight line would go through the wall";
    EXPECT_NEAR(Vector3::Distance(corners.front(), {0, 0, -5}), 0, 0.2f);
    EXPECT_NEAR(Vector3::Distance(corners.back(), {0, 0, 5}), 0, 0.2f);
    int crossings = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const float x = CrossingX(corners[i - 1], corners[i]);
        if (std::isnan(x)) continue;
        ++crossings;
        // Past the wall's end by the agent's radius (0.5), within a cell of the voxels.
        EXPECT_GT(x, kWallEnd + 0.3f) << "segment " << i << " crosses the wall";
    }
    // One crossing means the path changes sides once and does not weave back through the gap.
    EXPECT_EQ(crossings, 1);
    // Round the end: at least twice the distance to the corner of the wall (6.5, 0, 0) from either point.
    EXPECT_GT(path.Length(), 2 * std::sqrt(6.5f * 6.5f + 25.0f) - 0.5f);
    // The limits come to about 15.9 and 18.0. The upper one belongs to a turn at x = 7.5, so a
    // needlessly wide detour fails too.
    EXPECT_LT(path.Length(), 2 * std::sqrt(7.5f * 7.5f + 25.0f));
    for (const Vector3& c : corners) EXPECT_NEAR(c.y, 0, 0.2f) << "corners lie on the floor";
}

TEST_F(NavMeshTest, AnUnreachableEndGivesThePathToTheNearestReachablePoint) {
    LoadScene("Arena", Arena);
    NavMeshPath path;
    // A partial path still returns true. Callers have to look at the status to learn whether the
    // end was reached.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {30, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.Corners().empty());
    EXPECT_LT(path.Corners().back().x, 10.0f) << "it ends on the arena floor, not on the island";
}

TEST_F(NavMeshTest, BadPathQueriesGiveNoCornersAndAnErrorLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LoadScene("Arena", Arena);
    struct Case {
        Vector3 from, to;
        const char* error;
    };
    // The first two points lie beyond the floor, which ends at 10 in x and z. The third is above
    // the floor but 20 up, so height counts as well.
    const std::vector<Case> cases = {
        {{0, 0, -5}, {0, 0, 50}, "the end is off the navigation mesh"},
        {{50, 0, 0}, {0, 0, 5}, "the start is off the navigation mesh"},
        {{0, 20, -5}, {0, 0, 5}, "the start is off the navigation mesh"},
        {{nan, 0, 0}, {0, 0, 5}, "a point is not a finite number"},
    };
    NavMeshPath path;
    // Fills the path with a good result first, so the loop can show that a failed query empties it
    // and does not leave old corners behind.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path));
        EXPECT_TRUE(path.Corners().empty()) << "the reused path is cleared";
        EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(Logged(c.error));
    }
    // An area mask that selects no area finds nothing either.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, 0, path));
}

TEST_F(NavMeshTest, TheNearestPointLiesOnTheMeshWithinTheRange) {
    LoadScene("Arena", Arena);
    NavMeshHit hit;
    // The point hangs 1 above the floor, so the nearest mesh point is straight below it, at
    // distance 1 and within the range of 2.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, -3}, hit, 2, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 3, 0.05f);
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
    EXPECT_NEAR(hit.position.z, -3, 0.05f);
    EXPECT_NEAR(hit.distance, 1, 0.2f);

    // Beside the floor: the walkable edge is the agent's radius inside the floor's edge at x = 10.
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 0}, hit, 3, NavMesh::AllAreas));
    // The hit still held the earlier success, so a miss has to reset it.
    EXPECT_FALSE(hit.hit);
    // Walkable ground ends at 10 - 0.5 = 9.5, which is 5.5 away from x = 15. A range of 3 falls
    // short and a range of 6 reaches it.
    ASSERT_TRUE(NavMesh::SamplePosition({15, 0, 0}, hit, 6, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.5f, 0.25f);
    EXPECT_NEAR(hit.distance, 5.5f, 0.25f);

    // On the wall line: the nearest walkable point is beside the wall.
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 0.2f}, hit, 2, NavMesh::AllAreas));
    // The wall's face is at z = 0.5 and the radius adds another 0.5. Either side of the wall is a
    // fair answer, hence the absolute value.
    EXPECT_NEAR(std::fabs(hit.position.z), 1.0f, 0.25f);

    // A negative range is refused with a log line, not just answered as a miss.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, -1, NavMesh::AllAreas));
    EXPECT_TRUE(Logged("the range must be finite"));
}

TEST_F(NavMeshTest, AnAgentWalksRoundTheWallAndArrives) {
    NavMeshAgent* agent = nullptr;
    // The bot is made while the scene is being set up, and the pointer is carried out for use
    // after the load. The scene owns the agent.
    LoadScene("Arena", [&agent](engine::Scene& scene) {
        Arena(scene);
        GameObject& bot = scene.CreateGameObject("Bot");
        bot.GetTransform().SetPosition({0, 0, -5});
        agent = &bot.AddComponent<NavMeshAgent>();
    });
    agent->SetSpeed(10);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), 0);
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    const float length = agent->RemainingDistance();
    EXPECT_NEAR(length, agent->Path().Length(), 0.3f);

    Vector3 last = agent->GetTransform().Position();
    float lastRemaining = length;
    int frames = 0;
    // At 10 m/s a path of about 17 m takes roughly 100 frames, so 600 only stops an agent that
    // never arrives.
    while (!agent->HasArrived() && frames < 600) {
        Frames(1);
        ++frames;
        const Vector3 now = agent->GetTransform().Position();
        const float x = CrossingX(last, now);
        if (!std::isnan(x)) {
            // Looser than the check on the planned path: what counts here is that no step of the
            // walk goes through the wall.
            EXPECT_GT(x, kWallEnd) << "frame " << frames;
        }
        // One frame at 60 per second allows 10 / 60, about 0.167 m. A larger step would mean the
        // agent jumped.
        EXPECT_LE(Vector3::Distance(last, now), 10.0f / 60 + 1e-3f) << "faster than its speed";
        EXPECT_LE(agent->RemainingDistance(), lastRemaining + 1e-3f);
        last = now;
        lastRemaining = agent->RemainingDistance();
    }
    ASSERT_TRUE(agent->HasArrived());
    // The walk takes the path's length at 10 m/s, to the frame.
    EXPECT_NEAR(frames, std::ceil(length / 10 * 60), 1);
    EXPECT_NEAR(Vector3::Distance(agent->GetTransform().Position(), {0, 0, 5}), 0, 0.2f);
    EXPECT_NEAR(agent->RemainingDistance(), 0, 1e-3f);

    // Resetting also takes back the arrival, and the destination then reads as the place where the
    // agent stands.
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->HasArrived());
    EXPECT_EQ(agent->Destination(), agent->GetTransform().Position());
}

TEST_F(NavMeshTest, AnAgentStopsShortByItsStoppingDistanceAndStandsStillWithoutTime) {
    NavMeshAgent* agent = nullptr;
    LoadScene("Arena", [&agent](engine::Scene& scene) {
        Arena(scene);
        GameObject& bot = scene.CreateGameObject("Bot");
        bot.GetTransform().SetPosition({-5, 0, -5});
        agent = &bot.AddComponent<NavMeshAgent>();
    });
    agent->SetStoppingDistance(2);
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    engine::Time::SetTimeScale(0);
    Frames(10);
    EXPECT_NEAR(agent->GetTransform().Position().x, -5, 1e-4f) << "no game time, no walk";
    // The agent moves on game time, so the scale has to be back at 1 or the wait below would never
    // see it arrive.
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(Until([agent] { return agent->HasArrived(); }));
    // The walk ends 2 short of the destination at x = 5, so at x = 3, and the remaining distance
    // stays at 2 instead of dropping to 0.
    EXPECT_NEAR(agent->GetTransform().Position().x, 3, 0.05f);
    EXPECT_NEAR(agent->RemainingDistance(), 2, 1e-3f);
    Frames(5);
    EXPECT_NEAR(agent->GetTransform().Position().x, 3, 0.05f) << "it stays where it arrived";

    // A destination off the mesh: no path, the agent stays.
    EXPECT_FALSE(agent->SetDestination({50, 0, 0}));
    // A refused destination also drops the path the agent had before.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_TRUE(Logged("the end is off the navigation mesh"));
    agent->SetSpeed(-1);
    agent->SetSpeed(std::numeric_limits<float>::quiet_NaN());
    // Neither a negative nor a NaN speed is taken. No valid speed was set in this test, so the
    // agent's initial 3.5 remains.
    EXPECT_EQ(agent->Speed(), 3.5f);
}

TEST_F(NavMeshTest, BadBoxesAreLeftOutAndAnUnloadedSceneLeavesNoMesh) {
    LoadScene("Arena", [](engine::Scene& scene) {
        // The good boxes come along with the bad ones, so the test can show that a box without a
        // usable size costs only itself and not the whole mesh.
        Arena(scene);
        Box(scene, "Flat", {0, 0, 0}, {0, 1, 1});
        Box(scene, "Broken", {0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1, 1});
    });
    EXPECT_TRUE(Logged("the navigation box on 'Flat' has size (0, 1, 1)"));
    EXPECT_TRUE(Logged("the navigation box on 'Broken'"));
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path)) << "the rest is built";

    // Loading a scene without boxes has to take the arena's mesh away, so the query that worked
    // above now fails.
    LoadScene("Empty", [](engine::Scene&) {});
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_TRUE(Logged("there is no navigation mesh"));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, ATurnedBoxIsBuiltWhereItStands) {
    LoadScene("Turned", [](engine::Scene& scene) {
        // A 4 x 20 strip turned a quarter round y: it runs along x.
        NavMeshBox& strip = Box(scene, "Strip", {0, -0.5f, 0}, {4, 1, 20});
        strip.GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    });
    NavMeshHit hit;
    // Unturned, the strip would reach 2 in x and 10 in z. After the quarter turn these swap, so x
    // = 8 is on it and z = 8 is far off. The short range of 0.5 keeps the edge from answering for
    // the second point.
    EXPECT_TRUE(NavMesh::SamplePosition({8, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 8}, hit, 0.5f, NavMesh::AllAreas));
}

}  // namespace
