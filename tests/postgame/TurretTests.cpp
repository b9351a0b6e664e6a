// The turret of a base, on one client: what it aims at and how fast it fires, by distance and walls, and
// its end at zero health.
#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "match/world/Turret.hpp"
#include "support/EngineFixture.hpp"

namespace {

// A layer index, not a mask. `SetLayer` takes it as it is, while the turret's layer fields take
// the bit `1 << 29`.
constexpr int kEnemyLayer = 29;

class TurretTest : public testsupport::EngineFixture {
protected:
    // Starts from an empty scene, so a test that calls it in a loop carries no enemy or wall from
    // one case into the next. The base is inactive while its fields and muzzles are set and is
    // activated last, so activation finds the turret fully wired.
    zk::TurretController& Turret() {
        EmptyScene();
        engine::GameObject& base = engine::GameObject::Create("Base");
        base.SetActive(false);
        auto& turret = base.AddComponent<zk::TurretController>();
        turret.m_Team = 1;
        engine::GameObject& gun = engine::GameObject::Create("Gun", &base);
        gun.GetTransform().SetLocalPosition({0, 1, 0});
        turret.weapon = &gun.GetTransform();
        engine::GameObject& left = engine::GameObject::Create("Left", &gun);
        left.GetTransform().SetLocalPosition({-0.3f, 0, 0.5f});
        engine::GameObject& right = engine::GameObject::Create("Right", &gun);
        right.GetTransform().SetLocalPosition({0.3f, 0, 0.5f});
        turret.leftFirePoint = &left.GetTransform();
        turret.rightFirePoint = &right.GetTransform();
        turret.enemyLayer = 1 << kEnemyLayer;
        turret.targetLayer = turret.enemyLayer;
        // Bit 0 stands for layer 0, the layer the tests give their walls.
        turret.obstacleLayer = 1 << 0;
        base.SetActive(true);
        return turret;
    }
    static engine::GameObject& Box(const char* name, engine::Vector3 at, engine::Vector3 size, int layer) {
        engine::GameObject& box = engine::GameObject::Create(name);
        box.SetLayer(layer);
        box.GetTransform().SetPosition(at);
        box.AddComponent<engine::BoxCollider>().SetSize(size);
        return box;
    }
};

TEST_F(TurretTest, FiresAtTheNearEnemyInTurnFromEachMuzzleUnlessAWallStandsBetween) {
    struct Case {
        const char* name;
        float distance;
        float wall;  // 0: none
        bool fires;
    };
    for (const Case& c : {Case{"at 8 units", 8, 0, true}, Case{"at 11 units, past the search radius", 11, 0, false},
                          Case{"a wall between", 8, 4, false}, Case{"a wall behind", 8, 10, true}}) {
        SCOPED_TRACE(c.name);
        zk::TurretController& turret = Turret();
        // The enemy is centred at the gun's height of 1, straight ahead along z. A wall at 4
        // therefore cuts the line to an enemy at 8, and one at 10 does not.
        Box("Enemy", {0, 1, c.distance}, {1, 2, 1}, kEnemyLayer);
        if (c.wall > 0) Box("Wall", {0, 1, c.wall}, {4, 4, 0.5f}, 0);
        Frames(1);
        // Both values are read after the same frame. A shot already fired in that frame is in
        // `before` and cannot upset the parity check below.
        const bool leftFirst = turret.isFiringLeft;
        const int before = turret.Shots();
        Seconds(1.0f);
        if (!c.fires) {
            EXPECT_EQ(turret.Shots(), 0);
            continue;
        }
        // Every 0.05 + 0.35 x 7 / 99 s (about 0.075 s, a shot every fifth frame at 60 a second).
        EXPECT_NEAR(turret.fireRate, zk::TurretController::FireRateAt(8), 0.01f);
        // One second is 60 frames, and a shot every fifth frame makes 12. The bounds leave two on
        // either side.
        EXPECT_GE(turret.Shots(), 10);
        EXPECT_LE(turret.Shots(), 14);
        // An even number of shots brings the turn back to the muzzle it started from, an odd
        // number to the other: after 12 shots `isFiringLeft` equals `leftFirst`, after 13 it is
        // the opposite.
        EXPECT_EQ(turret.isFiringLeft, ((turret.Shots() - before) % 2 == 0) == leftFirst);
    }
}

TEST_F(TurretTest, DamagePastItsHealthLeavesZeroAndTakesTheGunOnce) {
    zk::TurretController& turret = Turret();
    // Taken before the damage, because the reference turns false once the gun is destroyed, which
    // a plain pointer could not show.
    engine::Ref<engine::GameObject> gun(&turret.weapon->GetGameObject());
    // In range with no wall between, so zero shots at the end cannot be put down to a missing
    // target.
    Box("Enemy", {0, 1, 5}, {1, 2, 1}, kEnemyLayer);
    turret.Damage(10500);
    Frames(2);
    EXPECT_EQ(turret.m_Health, 0);
    EXPECT_FALSE(gun);
    turret.Damage(100);
    Seconds(0.5f);
    EXPECT_EQ(turret.m_Health, 0);
    EXPECT_EQ(turret.Shots(), 0);  // a destroyed turret no longer aims or fires
}

}  // namespace
