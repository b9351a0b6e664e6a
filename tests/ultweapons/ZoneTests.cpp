// The zones the ultimates place, over real room clients: each character inside is reported to the server once
// (by the client that drives it, in its own record's name: a bot's is the bot's), the healing circle's
// particles stay while anyone is inside, the radar marks far enemies only, and the see-through switch.
#include <gtest/gtest.h>

#include <string>

#include "characters/ultimates/zones/MaterialExtensions.hpp"
#include "characters/ultimates/zones/UAV.hpp"
#include "characters/ultimates/zones/UltimateZones.hpp"
#include "content/Layers.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "match/PayloadValues.hpp"
#include "ultweapons/UltimateSupport.hpp"

namespace {

using namespace ulttest;

// The helpers here build a zone on a bare object and log one player's status updates. The tests
// either let the physics of Run and Frame find the characters, or call a zone's trigger methods by
// hand to fix the exact order of entering and leaving.
class ZoneTest : public ThreeClientUltimateFixture {
protected:
    // The object stays inactive until its position, trigger box and zone component are all in
    // place, so the zone is never active half built. The side is the full width of the box on each
    // axis.
    template <typename Zone>
    Zone& PlaceZone(engine::Vector3 at, float side) {
        engine::GameObject& object = engine::GameObject::Create("Zone");
        object.SetActive(false);
        object.GetTransform().SetPosition(at);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({side, side, side});
        Zone& zone = object.AddComponent<Zone>();
        object.SetActive(true);
        return zone;
    }
    // Counts the changes of this client's own "debuffStatus".
    struct StatusChanges {
        // In order of arrival. A value that is not an integer is logged as -1, so it would show up
        // in a comparison instead of vanishing.
        std::vector<std::int32_t> values;
        engine::EventToken token = 0;
    };
    // The handler keeps a reference to changes, so changes must outlive the subscription; the test
    // ends it by passing the token to Remove.
    static void Watch(Player& p, StatusChanges& changes) {
        changes.token = p.room.client.OnPlayerPropertiesUpdate.Add(
            [&changes](const engine::rooms::Player& player, const engine::rooms::RoomMap& props) {
                // Updates about other players, and updates that do not carry the status at all,
                // are skipped. The log therefore holds one entry per status change sent for this
                // client's own player.
                if (player.isLocal && props.contains("debuffStatus"))
                    changes.values.push_back(engine::rooms::FieldOf(props, "debuffStatus").IntOr(-1));
            });
    }
};

// All three clients' copies of b's character stand in the one fire area of this process; only b's own copy
// reports it: b burns once, and is cleared once when the area moves off.
TEST_F(ZoneTest, AFireAreaBurnsEachCharacterOnceAndClearsItOnLeaving) {
    const Cast cast = Characters();
    const engine::Vector3 atB = HubOn(*b, cast.bView)->GetTransform().Position();
    StatusChanges changes;
    Watch(*b, changes);
    auto& fire = PlaceZone<zk::FireZone>(atB + engine::Vector3{0, zk::FireZone::kSink, 0}, 4);
    ASSERT_TRUE(Run([&] { return Status(*b) == 2; }));
    EXPECT_EQ(fire.damageds.size(), 1u);  // the copies share one user id
    fire.GetTransform().SetPosition({500, 0, 500});
    ASSERT_TRUE(Run([&] { return Status(*b) == 0; }));
    // Keeps running after the status is already 0, so that a duplicate report from another copy
    // has time to arrive and spoil the exact list compared below.
    RunFor(200);
    EXPECT_EQ(changes.values, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(Status(*a), 0);
    b->room.client.OnPlayerPropertiesUpdate.Remove(changes.token);
}

// The master client drives the bot: the circle heals the bot itself, never the master's player.
TEST_F(ZoneTest, AHealingCircleHealsABotInItsOwnName) {
    const Cast cast = Characters();
    ASSERT_TRUE(Impactable(*b, cast.bot));
    // The bot is hurt first, so that the circle has something to heal.
    Hit(*b, cast.bot, cast.bView);
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 1; }));
    clock.Advance(1.0);
    // Taken after the hit and before the circle exists, so the rise awaited below can only be a
    // heal that arrived after the circle was placed.
    const std::size_t before = a->Count(S2C::PlayerHealed);
    auto& circle = PlaceZone<zk::HealZone>(HubOn(*a, cast.bot)->GetTransform().Position(), 4);
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerHealed) > before; }));
    EXPECT_EQ(zk::payload::StringAt(a->Last(S2C::PlayerHealed), 0), bots[0]);
    EXPECT_TRUE(circle.Healing(bots[0]));
    EXPECT_FALSE(circle.Healing(a->userId));
}

// The trigger methods are called directly, without a collider. Two characters stand inside: after
// the first leaves one remains and the particles stay on, and after the second leaves the set is
// empty and they go off.
TEST_F(ZoneTest, TheHealingCirclesParticlesHideOnlyWhenTheLastCharacterLeaves) {
    const Cast cast = Characters();
    engine::GameObject& object = engine::GameObject::Create("Circle");
    auto& circle = object.AddComponent<zk::HealZone>();
    circle.particles = &engine::GameObject::Create("Particles", &object);
    circle.particles->SetActive(false);
    circle.OnTriggerStay(*Body(*a, cast.bView));
    circle.OnTriggerStay(*Body(*a, cast.bot));
    EXPECT_TRUE(circle.particles->ActiveSelf());
    circle.OnTriggerExit(*Body(*a, cast.bView));
    EXPECT_TRUE(circle.particles->ActiveSelf());
    EXPECT_TRUE(circle.Healing(bots[0]));
    circle.OnTriggerExit(*Body(*a, cast.bot));
    EXPECT_FALSE(circle.particles->ActiveSelf());
    EXPECT_TRUE(circle.healeds.empty());
}

// The smoke cloud reacts to its originator alone: it fades and every client hears it hide, and show again.
TEST_F(ZoneTest, ASmokeCloudHidesItsOriginatorOnly) {
    const Cast cast = Characters();
    engine::GameObject& object = engine::GameObject::Create("Smoke");
    auto& smoke = object.AddComponent<zk::SmokeZone>();
    auto& invisible = object.AddComponent<zk::Invisible>();
    engine::GameObject& part = engine::GameObject::Create("Part");
    auto material = engine::Material::Create("Skin");
    part.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    invisible.m_ActiveObjects.emplace_back(&part);
    smoke.m_Invisible = &invisible;
    // Set before any trigger call, since the zone tells its originator from passers-by by this id.
    smoke.SetOriginatorUserId(a->userId);
    // The test never positions the object, so this height comes from the zone itself.
    EXPECT_FLOAT_EQ(object.GetTransform().Position().y, zk::SmokeZone::kHeight);

    smoke.OnTriggerStay(*Body(*a, cast.bView));  // someone else passes through
    EXPECT_FALSE(smoke.OriginatorInside());
    smoke.OnTriggerStay(*Body(*a, cast.aView));
    EXPECT_TRUE(smoke.OriginatorInside());
    // The material is read back through the renderer each time, so the checks hold whether the
    // zone edits the shared material or puts another in its place.
    const auto* renderer = part.GetComponent<engine::MeshRenderer>();
    EXPECT_FLOAT_EQ(renderer->GetSharedMaterial()->MainColor().a, zk::SmokeZone::kHiddenAlpha);
    EXPECT_EQ(renderer->GetSharedMaterial()->RenderQueue(), 3000);
    // This is b's copy of a's character. The fade above is local and immediate, but this state has
    // to travel between clients, hence the waits with Run.
    auto* seenOnB = HubOn(*b, cast.aView)->GetComponent<zk::InvisibleStateReceiver>();
    ASSERT_TRUE(Run([&] { return seenOnB->Hidden(); }));
    smoke.OnTriggerExit(*Body(*a, cast.aView));
    EXPECT_FALSE(smoke.OriginatorInside());
    EXPECT_FLOAT_EQ(renderer->GetSharedMaterial()->MainColor().a, 1.0f);
    ASSERT_TRUE(Run([&] { return !seenOnB->Hidden(); }));
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ZoneTest, TheRadarMarksEnemiesFartherThanTwentyMetresByTheirUnsignedAngle) {
    const Cast cast = Characters();
    engine::GameObject& object = engine::GameObject::Create("Radar");
    object.SetActive(false);
    content::RegisterLayers();
    auto& radar = object.AddComponent<zk::UAV>();
    radar.initialPoint = &object.GetTransform();
    // Activated only now, with initialPoint assigned, so the radar never runs without its
    // reference point.
    object.SetActive(true);
    const std::string enemyLayer = radar.EnemyLayerName();
    engine::GameObject& left = engine::GameObject::Create("Left");
    engine::GameObject& right = engine::GameObject::Create("Right");
    engine::GameObject& near = engine::GameObject::Create("Near");
    for (engine::GameObject* o : {&left, &right, &near}) {
        o->SetTag(zk::kPlayerTag);
        o->SetLayer(engine::LayerMask::NameToLayer(enemyLayer));
    }
    // Seen from the radar at the origin, left and right are about 42.4 away (the root of 30² +
    // 30²) and near is 10 away, so only the first two pass the limit of 20.
    left.GetTransform().SetPosition({-30, 0, 30});
    right.GetTransform().SetPosition({30, 0, 30});
    near.GetTransform().SetPosition({0, 0, 10});
    Frame();
    // A fatal check, because the lookups below dereference the markers and indexing a missing key
    // would not yield one.
    ASSERT_TRUE(radar.markers.contains(left.InstanceId()) && radar.markers.contains(right.InstanceId()));
    EXPECT_FALSE(radar.markers.contains(near.InstanceId()));
    const float l = radar.markers[left.InstanceId()]->GetTransform().LocalEulerAngles().z;
    const float r = radar.markers[right.InstanceId()]->GetTransform().LocalEulerAngles().z;
    // The targets lie 45 degrees to either side of forward. With a signed angle one of them would
    // read differently; here both read 45.
    EXPECT_NEAR(l, 45, 0.01f);
    EXPECT_NEAR(r, 45, 0.01f);
    // The new distance is about 7.1, under the limit. Left stays far away, so a marker is still
    // present when Disable has to clear them.
    right.GetTransform().SetPosition({5, 0, 5});  // comes close: its marker goes
    Frame();
    EXPECT_FALSE(radar.markers.contains(right.InstanceId()));
    radar.Disable();
    EXPECT_TRUE(radar.markers.empty());
    (void)cast;
}

TEST(MaterialExtensionsTest, FadeAndOpaqueModesSetTheBlendingTheTableGives) {
    engine::Material material;
    zk::MaterialExtensions::ToFadeMode(material);
    EXPECT_EQ(material.GetInt("_SrcBlend"), 5);
    EXPECT_EQ(material.GetInt("_DstBlend"), 10);
    EXPECT_EQ(material.GetInt("_ZWrite"), 0);
    EXPECT_TRUE(material.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(material.IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(material.RenderQueue(), 3000);
    EXPECT_EQ(material.GetTag("RenderType"), "Transparent");
    // Applied to the same material on purpose: opaque mode has to undo what fade mode set, not
    // merely leave a fresh material alone.
    zk::MaterialExtensions::ToOpaqueMode(material);
    EXPECT_EQ(material.GetInt("_SrcBlend"), 1);
    EXPECT_EQ(material.GetInt("_DstBlend"), 0);
    EXPECT_EQ(material.GetInt("_ZWrite"), 1);
    EXPECT_FALSE(material.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(material.RenderQueue(), 0);
    EXPECT_EQ(material.GetTag("RenderType"), "");
}

}  // namespace
