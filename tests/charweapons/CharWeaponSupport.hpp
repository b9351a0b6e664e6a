// What the weapon and projectile tests share: the match of the character tests (MatchCharactersBase), on a
// floor. Every client lives in this process, so every copy of every character stands in the one collision world:
// a test that hits by touch or by ray keeps only the colliders of the copies on the client whose hits it looks at
// (OnlyCollidersOf), as if each client had its world of its own.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "characters/hub/CharacterManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace weapontest {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

inline constexpr int kMiniRoyale = 6;  // its map hurts by itself: hits without an attacker count

// A hit event seen on one copy.
struct Seen {
    const engine::rooms::RoomClient* client;
    int victim;
    int attacker;
    engine::Vector3 point;
    float reducer;  // 1 for a plain hit
};

class CharWeaponFixture : public MatchCharactersBase {
protected:
    // Signs in the players (a first: the master client), plays the mode up to its clock.
    void Start(int players, int mode = kDeathmatch) {
        StartMatch(static_cast<std::size_t>(players), mode);
        // The ground everyone stands on, just below their feet (a ray from a foot does not start in it).
        GameObject& floor = GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.51f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
    }
    void TearDown() override {
        for (engine::EventToken t : tokens) engine::EventBus::Unregister(t);
        MatchCharactersBase::TearDown();
    }

    // Only the copies on this client keep their colliders (see the file comment).
    void OnlyCollidersOf(Player& keep, std::initializer_list<int> views) {
        for (Player* p : Clients())
            for (int view : views)
                for (engine::Collider* collider : On(*p, view)->GetComponentsInChildren<engine::Collider>(true))
                    collider->SetEnabled(p == &keep);
    }

    // The character's selected weapon on this client's copy.
    static engine::kit::ShootableWeapon& Gun(Player& p, int viewId) {
        GameObject* weapon = HubOn(p, viewId)->CurrentWeapons()[0];
        return *weapon->GetComponent<engine::kit::ShootableWeapon>();
    }
    static engine::kit::Use& UseOf(Player& p, int viewId) {
        return *HubOn(p, viewId)->m_Locomotion->GetAbility<engine::kit::Use>();
    }

    // Records the hit events raised on every copy of the characters, and the landed notices on their shooters.
    void Watch(std::initializer_list<int> views) {
        namespace ev = engine::kit::events;
        for (Player* p : Clients())
            for (int view : views) {
                GameObject& copy = *On(*p, view);
                const engine::rooms::RoomClient* client = &p->room.client;
                tokens.push_back(
                    engine::kit::Listen(&copy, ev::OnHitscanImpact,
                                        [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3) {
                                            impacts.push_back({client, v, at, pt, 1.0f});
                                        }));
                tokens.push_back(engine::kit::Listen(
                    &copy, ev::OnHitscanImpactReduced,
                    [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3, float r) {
                        impacts.push_back({client, v, at, pt, r});
                    }));
                tokens.push_back(
                    engine::kit::Listen(&copy, ev::OnHitscanImpactLanded,
                                        [this, client](int v, int at, engine::Vector3 pt, bool, engine::Vector3) {
                                            landed.push_back({client, v, at, pt, 1.0f});
                                        }));
            }
    }
    // How many of the seen events were on this client's copies.
    static std::size_t CountOn(const std::vector<Seen>& seen, const Player& p) {
        std::size_t n = 0;
        for (const Seen& s : seen) n += s.client == &p.room.client ? 1 : 0;
        return n;
    }

    // After the server's damages: each client's copy of the victim carries the same health and shield, those of
    // the record taking each damage once.
    void ExpectDamagedOnceOnEveryCopy(int victim, const zk::Character& before, const std::vector<float>& damages) {
        zk::Character expected = before;
        for (float d : damages) expected.Damage(d);
        for (Player* p : Clients()) {
            const zk::CharacterPtr& record = HubOn(*p, victim)->Character();
            EXPECT_FLOAT_EQ(record->Health(), expected.Health()) << p->userId;
            EXPECT_FLOAT_EQ(record->Shield(), expected.Shield()) << p->userId;
        }
    }
    // The amounts of the damages the server announced to this player for the victim's hashed id.
    static std::vector<float> DamagesOf(const Player& p, const zk::Character& victim) {
        std::vector<float> out;
        for (const RoomArray& d : p.Of(S2C::PlayerDamaged))
            if (zk::payload::IntAt(d, 5) == victim.HashedUserId()) out.push_back(zk::payload::FloatAt(d, 0));
        return out;
    }

    std::vector<Seen> impacts;
    std::vector<Seen> landed;
    std::vector<engine::EventToken> tokens;
};

}  // namespace weapontest
