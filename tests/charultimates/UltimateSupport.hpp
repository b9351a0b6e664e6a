// What the ultimate tests share: real room clients in a deathmatch the local room server plays (a is the master
// client and runs the bots), characters made from the server's records with the hero the test names, and a frame
// loop that counts, on each client's copy, every start and every end of the hero ultimate.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "characters/ultimates/Ultimates.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace ultimatetest {

using namespace matchtest;
using engine::GameObject;

class UltimateTest : public CharacterMatchFixture {
protected:
    // The player's (or a bot's) record with the hero asset given: the one whose ultimate it carries.
    static RoomArray WithHero(const Player& p, const std::string& userId, const std::string& hero) {
        RoomArray record = Creation(p, userId);
        record.at(zk::CharacterSlot::CharacterAsset) = RoomValue{hero};
        return record;
    }
    static zk::UltimateAttackHandler* TriggerOn(Player& p, int viewId) {
        zk::CharacterManager* hub = HubOn(p, viewId);
        return hub ? hub->GetComponent<zk::UltimateAttackHandler>() : nullptr;
    }
    static zk::UltimateAttack* UltimateOn(Player& p, int viewId, const std::string& hero) {
        zk::UltimateAttackHandler* trigger = TriggerOn(p, viewId);
        const zk::UltimateAttackConfig* entry = trigger ? trigger->GetAttack(hero) : nullptr;
        return entry ? entry->attack.Get() : nullptr;
    }
    template <typename T>
    static T* UltimateOn(Player& p, int viewId, const std::string& hero) {
        return dynamic_cast<T*>(UltimateOn(p, viewId, hero));
    }

    // Frames until the condition holds, counting each copy's starts and ends of the watched view's ultimate.
    bool Until(const std::function<bool()>& condition) {
        return Run([&] {
            Track();
            return condition();
        });
    }
    void Watch(int viewId) {
        watched = viewId;
        starts.clear();
        ends.clear();
        running.clear();
    }
    void Track() {
        for (Player* p : Clients()) {
            zk::UltimateAttackHandler* trigger = TriggerOn(*p, watched);
            if (!trigger) continue;
            bool& was = running[p];
            if (trigger->executed && !was) ++starts[p];
            if (!trigger->executed && was) ++ends[p];
            was = trigger->executed;
        }
    }
    // Frames for a while (a mirrored call has time to arrive), still counting.
    void Settle(int ms = 250) {
        roomtest::PumpFor(
            [this] {
                Frame();
                Track();
            },
            std::chrono::milliseconds(ms));
    }
    bool RunningEverywhere() {
        for (Player* p : Clients())
            if (!TriggerOn(*p, watched) || !TriggerOn(*p, watched)->executed) return false;
        return true;
    }
    bool EndedEverywhere() {
        for (Player* p : Clients())
            if (!TriggerOn(*p, watched) || TriggerOn(*p, watched)->executed) return false;
        return true;
    }

    // Until the copy on this client may be hit.
    bool Impactable(Player& p, int viewId) {
        return Until([&] { return HubOn(p, viewId)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); });
    }
    // The shooter's client sees its weapon hit the victim's critical point; the server's damage amount.
    float HitCritical(Player& shooterClient, int victim, int shooter) {
        const std::size_t before = a->Count(S2C::PlayerDamaged);
        engine::kit::RaiseHitscanImpact(*ViewOn(shooterClient, victim), *ViewOn(shooterClient, shooter),
                                        HubOn(shooterClient, victim)->CriticalPoint()->Position(), {0, 0, 1});
        if (!Until([&] { return a->Count(S2C::PlayerDamaged) == before + 1; })) {
            ADD_FAILURE() << "no damage for the hit; the server refused a hit: " << serverLog.Has("(151) refused");
            return -1;
        }
        clock.Advance(1.0);  // the next hit is within the weapon's rate
        return zk::payload::FloatAt(a->Last(S2C::PlayerDamaged), 0);
    }
    static void Still(Player& master, int bot) {
        if (auto* tree = HubOn(master, bot)->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
    }
    // Log lines of any kind holding the text.
    [[nodiscard]] std::size_t LinesWith(const std::string& text) const {
        std::size_t n = 0;
        for (const testsupport::LogLine& line : LogLines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }

    int watched = 0;
    std::map<Player*, int> starts;
    std::map<Player*, int> ends;
    std::map<Player*, bool> running;
};

class ThreeClientUltimateTest : public UltimateTest {
protected:
    bool ThreeClients() const override { return true; }

    // a's, b's and c's characters with these heroes, on every client; b's watched.
    void Make(const std::string& aHero, const std::string& bHero, const std::string& cHero) {
        aView = Create(*a, WithHero(*a, a->userId, aHero), {-6, 0, 0});
        bView = Create(*b, WithHero(*b, b->userId, bHero), {0, 0, 0});
        cView = Create(*c, WithHero(*c, c->userId, cHero), {6, 0, 0});
        ASSERT_TRUE(aView && bView && cView);
        ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView) && OnEveryClient(cView));
        Watch(bView);
    }
    // b fires the hero's ultimate; true once it runs on every copy.
    bool Fire(const std::string& hero) {
        return TriggerOn(*b, bView)->HandleAttack(hero) && Until([&] { return RunningEverywhere(); });
    }

    int aView = 0;
    int bView = 0;
    int cView = 0;
};

}  // namespace ultimatetest
