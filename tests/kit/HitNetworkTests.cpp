// The hit events of the kit's weapons between two real room clients on loopback. Each client's copies of the
// characters stand in a world of their own (client B's is 100 m to the side of client A's) in the one collision
// world of the test process. A shot is fired on the shooter's copy; the networked item monitor plays it again on
// the other client's copy, and only the shooter's client raises the hit event.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "KitFixture.hpp"
#include "WeaponTestSupport.hpp"
#include "engine/Scene.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/DestructibleProjectile.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/MeleeWeapon.hpp"
#include "engine/kit/weapons/NetworkItemMonitor.hpp"
#include "rooms/NetworkTestSupport.hpp"

using namespace nettest;
using namespace weapontest;

namespace {

// The raycast projectile copy of a shot.
class Tracer : public Behaviour {};

// What an explosion spawns on the objects it hits: it keeps who it was given.
class Sticker : public Behaviour, public kit::Originable, public kit::Targetable {
public:
    GameObject* originator = nullptr;
    GameObject* target = nullptr;
    void SetOriginator(GameObject* o) override { originator = o; }
    [[nodiscard]] GameObject* GetOriginator() const override { return originator; }
    void SetTarget(GameObject* t) override { target = t; }
};

// A flame held at a weapon's fire point: each frame it burns what stands 10 m ahead of its shooter (the root of
// its hierarchy), reporting through the kit's ownership rule.
class Flame : public Behaviour {
public:
    int reported = 0;

protected:
    // Each frame: the hit events for the networked objects in the flame.
    void Update() override {
        GameObject* shooter = &GetGameObject();
        while (shooter->Parent()) shooter = shooter->Parent();
        const Vector3 ahead =
            shooter->GetTransform().Position() + shooter->GetTransform().Rotation() * Vector3{0, 1, 10};
        for (Collider* c : Physics::OverlapSphere(ahead, 1.5f, ~0, QueryTriggerInteraction::Ignore)) {
            GameObject& burnt = c->GetGameObject();
            if (kit::InHierarchy(&burnt, *shooter) || !kit::FindNetworkView(burnt)) continue;
            if (kit::RaiseOwnedHitscanImpact(burnt, shooter, ahead)) ++reported;
        }
    }
};

class HitNetwork : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        Engine().GetTemplates().Register("Tracer", [](GameObject& root) { root.AddComponent<Tracer>(); });
        Engine().GetTemplates().Register("Flame", [](GameObject& root) { root.AddComponent<Flame>(); });
        Engine().GetTemplates().Register("Sticker", [](GameObject& root) { root.AddComponent<Sticker>(); });
        Engine().GetTemplates().Register("Grenade",
                                         [](GameObject& root) { root.AddComponent<kit::DestructibleProjectile>(); });
        auto& floor = GameObject::Create("Floor");
        floor.GetTransform().SetPosition({50, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({300, 1, 300});
        ASSERT_TRUE(Create(a, "ann"));
        ASSERT_TRUE(Join(b, "bob"));
        ASSERT_TRUE(Together({&a, &b}));
    }

    static Vector3 WorldOf(const TestClient& c, const TestClient& first) {
        return &c == &first ? Vector3{} : Vector3{100, 0, 0};
    }

    // A client's copy of a kit character with a rifle (and a knife), in that client's world.
    KitHero Copy(TestClient& c, int viewId, const std::string& name, Vector3 feet, bool tracer = true) {
        kit::ShootableWeapon* rifle = nullptr;
        KitHero hero = MakeKitHero(name, feet + WorldOf(c, a), [&](content::KitCharacterParts& parts) {
            parts.view->SetClient(c.client);
            parts.view->SetViewId(viewId);
            parts.input->SetEnabled(false);
            rifle = &AddGun(parts, "Rifle", Definition(1, "Rifle"));
            if (tracer) rifle->m_RaycastProjectile = {"Tracer"};
            auto& knife = content::AddKitItem<kit::MeleeWeapon>(parts, "Knife", Definition(2, "Knife"));
            knife.m_HitboxOffset = {0, 1, 9.5f};  // a long reach, so the knife meets what the rifle aims at
            knife.m_HitboxRadius = 0.6f;
        });
        Arm(hero, *rifle);
        if (!hero.parts.view->IsMine()) hero.locomotion->SetEnabled(false);  // as the networked character does
        log.Listen(*hero.object);
        return hero;
    }
    // A bot of the room (owned by the room, run by the master client): a dummy with a view.
    GameObject& Bot(TestClient& c, int viewId, Vector3 feet) {
        GameObject& bot = Dummy("Bot", feet + WorldOf(c, a));
        bot.SetActive(false);
        auto& view = bot.AddComponent<NetworkView>();
        view.SetClient(c.client);
        view.SetViewId(viewId);
        bot.SetActive(true);
        log.Listen(bot);
        return bot;
    }

    static kit::ShootableWeapon& Rifle(const KitHero& h) {
        return *h.object->GetComponentInChildren<kit::ShootableWeapon>();
    }
    static void Shoot(const KitHero& h) {
        ASSERT_TRUE(h.locomotion->TryStartAbility(h.UseAbility()));
        h.locomotion->TryStopAbility(h.UseAbility());
    }
    // Pumps until the other copy of the shooter played the shot, then a little more.
    void ShootAndSettle(const KitHero& shooter, const KitHero& copy) {
        const int before = Rifle(copy).ClipRemaining();
        Shoot(shooter);
        ASSERT_TRUE(Pump({&a, &b}, [&] { return Rifle(copy).ClipRemaining() < before; }));
        Settle();
    }
    void Settle() { PumpFor({&a, &b}, std::chrono::milliseconds(60)); }
    std::size_t TracersIn(const TestClient& c) {
        std::size_t n = 0;
        const float x = WorldOf(c, a).x;
        for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
            if (root->GetComponent<Tracer>() && root->ActiveSelf() &&
                std::abs(root->GetTransform().Position().x - x) < 50)
                ++n;
        return n;
    }

    static constexpr int kAnn = 1001;  // actor 1 (ann, the master client) controls it
    static constexpr int kBob = 2001;  // actor 2 (bob)
    static constexpr int kBot = 7;     // a room view: the master client runs it
    TestClient a, b;
    ImpactLog log;
};

TEST_F(HitNetwork, AShotFromOneClientsCharacterOnAnothersLandsOnlyOnTheShootersClientWithTheSecondRaysPoint) {
    struct Case {
        const char* name;
        bool tracer;
        Vector3 point;  // the hit point of the event
    };
    const std::vector<Case> cases{
        {"without a raycast projectile: where the shot's ray meets Bob's capsule", false, {0, kAimHeight, 9.6f}},
        {"with one: where its second ray meets Bob's capsule", true, {0, kAimHeight, 9.6f}},
    };
    int view = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.impacts.clear();
        log.landed.clear();
        const int ann = kAnn + view;
        const int bob = kBob + view;
        view += 10;
        KitHero annA = Copy(a, ann, "Ann", {0, 0, 0}, k.tracer);
        KitHero bobA = Copy(a, bob, "Bob", {0, 0, 10}, k.tracer);
        KitHero annB = Copy(b, ann, "Ann", {0, 0, 0}, k.tracer);
        KitHero bobB = Copy(b, bob, "Bob", {0, 0, 10}, k.tracer);
        Settle();
        ShootAndSettle(annA, annB);

        ASSERT_EQ(log.impacts.size(), 1u);
        const Impact& hit = log.impacts[0];
        EXPECT_EQ(hit.on, "Bob");
        EXPECT_EQ(hit.object, bobA.object);
        EXPECT_EQ(hit.victim, bob);
        EXPECT_EQ(hit.attacker, ann);
        kittest::ExpectNear(hit.point, k.point);
        EXPECT_FALSE(hit.isBot);
        kittest::ExpectNear(hit.force, Vector3::Zero());
        // The shooter's own notice of it: on Ann's copy on her client only, with the same values.
        ASSERT_EQ(log.landed.size(), 1u);
        EXPECT_EQ(log.landed[0].object, annA.object);
        EXPECT_EQ(log.landed[0].victim, bob);
        EXPECT_EQ(log.landed[0].attacker, ann);
        kittest::ExpectNear(log.landed[0].point, k.point);
        // Bob's client played the shot (its tracer flew in its world) and raised nothing; nobody took kit damage.
        EXPECT_EQ(TracersIn(b), k.tracer ? 1u : 0u);
        EXPECT_FLOAT_EQ(HealthOf(*bobA.object), 100);
        EXPECT_FLOAT_EQ(HealthOf(*bobB.object), 100);
        EXPECT_TRUE(Errors().empty());
        for (const KitHero* h : {&annA, &bobA, &annB, &bobB}) Destroy(h->object);
        Settle();
    }
}

TEST_F(HitNetwork, ALayer25ObjectBetweenThemBlocksTheShotOnEveryClient) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, 0});
    KitHero annB = Copy(b, kAnn, "Ann", {0, 0, 0});
    Copy(a, kBob, "Bob", {0, 0, 10});
    Copy(b, kBob, "Bob", {0, 0, 10});
    for (const TestClient* c : {&a, &b}) {
        auto& barrier = GameObject::Create("Barrier");
        barrier.SetLayer(kit::ShootableWeapon::kProtectionLayer);
        barrier.GetTransform().SetPosition(Vector3{0, 1, 5} + WorldOf(*c, a));
        barrier.AddComponent<BoxCollider>().SetSize({2, 2, 0.2f});
    }
    Settle();
    ShootAndSettle(annA, annB);
    EXPECT_TRUE(log.impacts.empty());
    // Take the barrier away: the same shot lands.
    for (GameObject* root : Scenes().GetActiveScene()->RootObjects())
        if (root->Name() == "Barrier") Destroy(root);
    Settle();
    ShootAndSettle(annA, annB);
    ASSERT_EQ(log.impacts.size(), 1u);
    EXPECT_EQ(log.impacts[0].victim, kBob);
}

TEST_F(HitNetwork, IsBotIsTrueWhenTheMasterClientsPlayerHitsItsOwnBotAndFalseForAnotherPlayer) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, 0});
    KitHero bobA = Copy(a, kBob, "Bob", {20, 0, 0});
    KitHero annB = Copy(b, kAnn, "Ann", {-20, 0, 0});
    KitHero bobB = Copy(b, kBob, "Bob", {0, 0, 0});
    Bot(a, kBot, {0, 0, 10});
    Bot(b, kBot, {0, 0, 10});
    Settle();
    struct Case {
        const char* name;
        std::function<void()> hit;
        int attacker;
        bool isBot;
    };
    const std::vector<Case> cases{
        {"Ann's shot at her bot", [&] { ShootAndSettle(annA, annB); }, kAnn, true},
        {"Bob's shot at Ann's bot", [&] { ShootAndSettle(bobB, bobA); }, kBob, false},
        {"Ann's knife on her bot",
         [&] { EXPECT_EQ(annA.object->GetComponentInChildren<kit::MeleeWeapon>()->Hit(), 1); }, kAnn, true},
        {"Bob's knife on Ann's bot",
         [&] { EXPECT_EQ(bobB.object->GetComponentInChildren<kit::MeleeWeapon>()->Hit(), 1); }, kBob, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.impacts.clear();
        k.hit();
        Settle();
        ASSERT_EQ(log.impacts.size(), 1u);  // on the attacker's client only
        EXPECT_EQ(log.impacts[0].on, "Bot");
        EXPECT_EQ(log.impacts[0].victim, kBot);
        EXPECT_EQ(log.impacts[0].attacker, k.attacker);
        EXPECT_EQ(log.impacts[0].isBot, k.isBot);
    }
    // A knife's hit point is the position of the hit object.
    log.impacts.clear();
    annA.object->GetComponentInChildren<kit::MeleeWeapon>()->Hit();
    ASSERT_EQ(log.impacts.size(), 1u);
    kittest::ExpectNear(log.impacts[0].point, {0, 0, 10});
}

TEST_F(HitNetwork, AnExplosionHitsEachCharacterOnceOnTheAttackersClientAndNotThroughAWall) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, -20});
    KitHero annB = Copy(b, kAnn, "Ann", {0, 0, -20});
    KitHero bobA = Copy(a, kBob, "Bob", {2, 0, 0});
    KitHero bobB = Copy(b, kBob, "Bob", {2, 0, 0});
    for (const KitHero* bob : {&bobA, &bobB}) {
        // A second collider of the same character, inside the blast too.
        auto& head = GameObject::Create("Head", bob->object);
        head.GetTransform().SetLocalPosition({0, 1.9f, 0});
        head.AddComponent<SphereCollider>().SetRadius(0.25f);
    }
    Settle();
    auto blastIn = [&](const TestClient& c, GameObject* attacker) {
        auto& blast = GameObject::Create("Blast").AddComponent<kit::Explosion>();
        blast.GetTransform().SetPosition(Vector3{0, 1, 0} + WorldOf(c, a));
        blast.m_Radius = 4;
        blast.m_CollisionedSpawnableObjects = {{0, true, {"Sticker"}}};
        blast.Explode(0, 0, 0, attacker);
        return &blast;
    };
    blastIn(a, annA.object);
    blastIn(b, annB.object);  // the same explosion on Bob's client: Ann's copy there is not his
    ASSERT_EQ(log.impacts.size(), 1u);
    EXPECT_EQ(log.impacts[0].on, "Bob");
    EXPECT_EQ(log.impacts[0].victim, kBob);
    EXPECT_EQ(log.impacts[0].attacker, kAnn);
    kittest::ExpectNear(log.impacts[0].point, {2, 0, 0});  // the hit object's position
    EXPECT_FLOAT_EQ(HealthOf(*bobA.object), 100);          // damage 0: no kit damage
    // The spawnable list, for the object the event went to: stuck to Bob, knowing Ann and Bob.
    std::vector<Sticker*> stickers = bobA.object->GetComponentsInChildren<Sticker>();
    ASSERT_EQ(stickers.size(), 1u);
    EXPECT_EQ(stickers[0]->originator, annA.object);
    EXPECT_EQ(stickers[0]->target, bobA.object);
    kittest::ExpectNear(stickers[0]->GetTransform().Position(), {2, 0, 0});
    EXPECT_TRUE(bobB.object->GetComponentsInChildren<Sticker>().empty());

    // A wall between the centre and Bob.
    log.impacts.clear();
    auto& wall = GameObject::Create("Wall");
    wall.GetTransform().SetPosition({1, 1.5f, 0});
    wall.AddComponent<BoxCollider>().SetSize({0.2f, 3, 3});
    Settle();
    kit::Explosion* behind = blastIn(a, annA.object);
    EXPECT_TRUE(log.impacts.empty());
    EXPECT_EQ(behind->HitObjects().size(), 2u);  // the wall and the floor, not Bob
    // The damage amount the explosion carries is the last explosion's (a gas cloud's designer-set one until then).
    EXPECT_FLOAT_EQ(behind->m_DamageAmount, 0);
    behind->Explode(35, 0, 0, annA.object);
    EXPECT_FLOAT_EQ(behind->m_DamageAmount, 35);
    EXPECT_EQ(behind->Attacker(), annA.object);
}

TEST_F(HitNetwork, AFlameHeldByTheShooterBurnsOnlyOnItsClientAndGoesOutEverywhereWhenTheTriggerIsReleased) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, 0});
    KitHero annB = Copy(b, kAnn, "Ann", {0, 0, 0});
    KitHero bobA = Copy(a, kBob, "Bob", {0, 0, 10});
    KitHero bobB = Copy(b, kBob, "Bob", {0, 0, 10});
    for (const KitHero* h : {&annA, &annB}) Rifle(*h).m_FixedProjectile = {"Flame"};
    Settle();
    auto flames = [](const KitHero& h) { return h.object->GetComponentsInChildren<Flame>(); };

    ASSERT_TRUE(annA.locomotion->TryStartAbility(annA.UseAbility()));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return flames(annB).size() == 1; }));  // Bob's client shows it too
    Settle();
    ASSERT_EQ(flames(annA).size(), 1u);
    EXPECT_GT(flames(annA)[0]->reported, 0);
    EXPECT_EQ(flames(annB)[0]->reported, 0);
    ASSERT_FALSE(log.impacts.empty());
    for (const Impact& hit : log.impacts) {
        EXPECT_EQ(hit.object, bobA.object);  // never Bob's copy on his own client
        EXPECT_EQ(hit.attacker, kAnn);
    }
    EXPECT_EQ(log.landed.size(), log.impacts.size());

    annA.locomotion->TryStopAbility(annA.UseAbility());
    EXPECT_TRUE(flames(annA).empty());
    ASSERT_TRUE(Pump({&a, &b}, [&] { return flames(annB).empty(); }));
    const std::size_t burnt = log.impacts.size();
    Settle();
    EXPECT_EQ(log.impacts.size(), burnt);  // nothing burns any more, on either client
    EXPECT_TRUE(Errors().empty());
    (void)bobB;
}

TEST_F(HitNetwork, AGrenadeHitRaisesItsPointAndDirectionOnTheThrowersClientAndSparesTheThrowerUnlessItMaySelfDamage) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, 0});
    KitHero annB = Copy(b, kAnn, "Ann", {0, 0, 0});
    KitHero bobA = Copy(a, kBob, "Bob", {0, 0, 10});
    KitHero bobB = Copy(b, kBob, "Bob", {0, 0, 10});
    Settle();
    struct Case {
        const char* name;
        bool onBob;  // else it falls on Ann, the thrower
        bool selfDamage;
        int hiddenLayers;
        bool raised;
    };
    const std::vector<Case> cases{
        {"on Bob", true, false, 0, true},
        {"on Bob, whose layer the grenade hides", true, false, 1 << kit::CharacterLayerManager::CharacterLayer, false},
        {"on its thrower", false, false, 0, false},
        {"on its thrower, with self damage", false, true, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.impacts.clear();
        std::vector<kit::DestructibleProjectile*> grenades;
        for (const TestClient* c : {&a, &b}) {
            const Vector3 above = (k.onBob ? Vector3{0, 3, 10} : Vector3{0, 3, 0}) + WorldOf(*c, a);
            auto& grenade =
                *kit::ObjectPool::Instantiate("Grenade", above, {})->GetComponent<kit::DestructibleProjectile>();
            grenade.m_SelfDamage = k.selfDamage;
            grenade.m_HiddenLayers = k.hiddenLayers;
            grenade.m_DamageAmount = 0;
            grenade.Initialize({0, -6, 0}, (c == &a ? annA : annB).object);
            grenades.push_back(&grenade);
        }
        ASSERT_TRUE(Pump({&a, &b}, [&] { return !grenades[0]->InFlight() && !grenades[1]->InFlight(); }));
        Settle();
        GameObject* victimA = (k.onBob ? bobA : annA).object;
        // The view hit becomes the target where the thrower's view is this client's (also its own, then
        // without an event), unless the grenade hides its layer.
        EXPECT_EQ(grenades[0]->Target(), k.hiddenLayers ? nullptr : victimA);
        EXPECT_EQ(grenades[1]->Target(), nullptr);
        if (!k.raised) {
            EXPECT_TRUE(log.impacts.empty());
            continue;
        }
        ASSERT_EQ(log.impacts.size(), 1u);  // on the thrower's client only
        const Impact& hit = log.impacts[0];
        EXPECT_EQ(hit.object, victimA);
        EXPECT_EQ(hit.victim, k.onBob ? kBob : kAnn);
        EXPECT_EQ(hit.attacker, kAnn);
        EXPECT_FALSE(hit.isBot);
        kittest::ExpectNear(hit.point, Vector3{0, 1.8f, k.onBob ? 10.0f : 0.0f}, 0.01f);  // the top of the head
        kittest::ExpectNear(hit.force, {0, -1, 0});                                       // its velocity, unit
    }
    (void)bobB;
}

TEST_F(HitNetwork, ItemUseCallsFromOthersMalformedOrNamingNoItemAreRefusedByNameAndTheNextGoodOnePlays) {
    KitHero annA = Copy(a, kAnn, "Ann", {0, 0, 0});
    KitHero annB = Copy(b, kAnn, "Ann", {0, 0, 0});
    Settle();
    NetworkView& viewA = *annA.parts.view;
    NetworkView& viewB = *annB.parts.view;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"from an actor who does not control the character",
         [&] {
             viewB.RPC(kit::NetworkItemMonitor::kItemUseRpc, RpcTarget::Others, std::int32_t{1}, Vector3{0, 0, 1});
         },
         "[kit] 'Ann': an item use from actor 2, who does not control the character; ignored"},
        {"naming an item the character does not have",
         [&] {
             viewA.RPC(kit::NetworkItemMonitor::kItemUseRpc, RpcTarget::Others, std::int32_t{99}, Vector3{0, 0, 1});
         },
         "[kit] 'Ann': an item use names item definition 99, which the character has no usable item of; ignored"},
        {"too few arguments",
         [&] { viewA.RPC(kit::NetworkItemMonitor::kItemUseRpc, RpcTarget::Others, std::int32_t{1}); },
         "[kit] 'Ann': a malformed item use (1 arguments); ignored"},
        {"a NaN direction",
         [&] {
             viewA.RPC(kit::NetworkItemMonitor::kItemUseRpc, RpcTarget::Others, std::int32_t{1}, Vector3{nan, 0, 1});
         },
         "[kit] 'Ann': an item use with a non-finite direction; ignored"},
        {"an end of use from an actor who does not control the character",
         [&] { viewB.RPC(kit::NetworkItemMonitor::kItemStopRpc, RpcTarget::Others, std::int32_t{1}); },
         "[kit] 'Ann': an item stop from actor 2, who does not control the character; ignored"},
        {"an end of use without its item",
         [&] { viewA.RPC(kit::NetworkItemMonitor::kItemStopRpc, RpcTarget::Others, std::string("Rifle")); },
         "[kit] 'Ann': a malformed item stop (1 arguments); ignored"},
    };
    const int clipB = Rifle(annB).ClipRemaining();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::size_t errors = ErrorCount();
        k.send();
        ASSERT_TRUE(Pump({&a, &b}, [&] { return ErrorCount() > errors; }));
        EXPECT_TRUE(Logged(k.logged));
    }
    EXPECT_EQ(Rifle(annB).ClipRemaining(), clipB);
    EXPECT_EQ(Rifle(annA).ClipRemaining(), Rifle(annA).m_ClipSize);
    ShootAndSettle(annA, annB);
    EXPECT_EQ(Rifle(annB).ClipRemaining(), clipB - 1);
}

}  // namespace
