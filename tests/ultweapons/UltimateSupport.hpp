// What the ultimate tests share: the match of real room clients of the character tests, and the ultimates'
// triggers and zones on each client's copy of a character.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "characters/ultimates/weapon/WeaponUltimateAttack.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace ulttest {

using namespace matchtest;

class UltimateFixture : public CharacterMatchFixture {
protected:
    static zk::WeaponUltimateAttackHandler* WeaponTrigger(Player& p, int viewId) {
        zk::CharacterManager* hub = HubOn(p, viewId);
        return hub ? hub->GetComponent<zk::WeaponUltimateAttackHandler>() : nullptr;
    }
    static zk::UltimateAttackHandler* HeroTrigger(Player& p, int viewId) {
        zk::CharacterManager* hub = HubOn(p, viewId);
        return hub ? hub->GetComponent<zk::UltimateAttackHandler>() : nullptr;
    }
    // The entry of an asset on this copy's weapon trigger.
    template <typename T>
    static T* WeaponUltimate(Player& p, int viewId, const std::string& asset) {
        const zk::UltimateAttackConfig* entry = WeaponTrigger(p, viewId)->GetAttack(asset);
        return entry ? dynamic_cast<T*>(entry->attack.Get()) : nullptr;
    }
    template <typename T>
    static T* HeroUltimate(Player& p, int viewId, const std::string& asset) {
        const zk::UltimateAttackConfig* entry = HeroTrigger(p, viewId)->GetAttack(asset);
        return entry ? dynamic_cast<T*>(entry->attack.Get()) : nullptr;
    }
    static engine::Collider* Body(Player& p, int viewId) {
        return HubOn(p, viewId)->GetGameObject().GetComponent<engine::CapsuleCollider>();
    }
    // The "debuffStatus" the server put on this client's own player (-1 before any).
    static std::int32_t Status(Player& p) {
        const engine::rooms::Player* me = p.room.client.LocalPlayer();
        return me ? engine::rooms::FieldOf(me->customProperties, "debuffStatus").IntOr(-1) : -1;
    }
    bool Impactable(Player& p, int viewId) {
        return Run([&] { return HubOn(p, viewId)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); });
    }
    // The shooter's client sees its weapon hit the victim's critical point.
    static void Hit(Player& shooterClient, int victim, int shooter) {
        engine::kit::RaiseHitscanImpact(*ViewOn(shooterClient, victim), *ViewOn(shooterClient, shooter),
                                        HubOn(shooterClient, victim)->CriticalPoint()->Position(), {0, 0, 1});
    }
    static void Still(Player& master, int bot) {
        HubOn(master, bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
    }
    // Every client's copy of the character holds it, and every character can be hit on b's client.
    struct Cast {
        int aView = 0;
        int bView = 0;
        int bot = 0;
    };
    Cast Characters() {
        engine::GameObject& ground = engine::GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({400, 1, 400});
        Cast cast;
        cast.bot = Create(*a, Creation(*a, bots.at(0)), {60, 0, 0});
        cast.aView = Create(*a, Creation(*a, a->userId), {0, 0, 0});
        cast.bView = Create(*b, Creation(*b, b->userId), {30, 0, 0});
        EXPECT_TRUE(cast.bot && cast.aView && cast.bView);
        Still(*a, cast.bot);
        EXPECT_TRUE(OnEveryClient(cast.bot) && OnEveryClient(cast.aView) && OnEveryClient(cast.bView));
        return cast;
    }
};

class ThreeClientUltimateFixture : public UltimateFixture {
protected:
    bool ThreeClients() const override { return true; }
};

}  // namespace ulttest
