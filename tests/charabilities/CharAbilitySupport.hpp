// What the ability and status tests share: three real room clients in a deathmatch the local room server
// plays (a is the master client and runs the one bot), the characters made from the server's records on the
// client they belong to, as the spawner makes them, and a frame loop that services every client. All clients
// live in this process and share one scene, so each test names the copy it means by its client.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace abilitytest {

using namespace matchtest;
using engine::GameObject;

inline constexpr int kDeathmatch = 7;
inline constexpr const char* kIceGun = "10";

class ThreeClientTest : public MatchServerFixture {
protected:
    void SetUp() override {
        MatchServerFixture::SetUp();
        a = NewPlayer();
        b = NewPlayer();
        c = NewPlayer();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearPlayerPools();
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        match = Play(kDeathmatch, {a.get(), b.get(), c.get()});
        bots = Bots(*a);
        ASSERT_EQ(bots.size(), 1u);
    }

    [[nodiscard]] std::vector<Player*> All() const { return {a.get(), b.get(), c.get()}; }

    void Frame() {
        for (Player* p : All()) p->room.client.Service();
        Engine().Step(kFrame);
    }
    // Frames until the condition holds (a real-time budget guards a condition that never comes).
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil([this] { Frame(); }, condition);
    }
    void RunFor(int ms) {
        roomtest::PumpFor([this] { Frame(); }, std::chrono::milliseconds(ms));
    }

    // Creates the character of the record on the player's client, as the spawner does; its view id, 0 when
    // it was not made.
    static int Create(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<GameObject> made = RecordIsBot(record)
                                           ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                           : network.Instantiate(KeyOf(record), at, {}, 0, record);
        if (!made) return 0;
        return made->GetComponent<engine::rooms::NetworkView>()->ViewId();
    }
    // The player's own record, its primary weapon made the asset given (what its loadout would carry).
    static RoomArray Carrying(const Player& p, const std::string& weaponAsset) {
        RoomArray record = Creation(p, p.userId);
        record.at(zk::CharacterSlot::Weapon(0, zk::CharacterSlot::WeaponAsset)) = RoomValue{weaponAsset};
        // The weapon the hub builds is the one of that definition (its catalogue entry has the same number).
        record.at(zk::CharacterSlot::DefinitionId) = RoomValue{static_cast<std::int32_t>(std::stoi(weaponAsset))};
        return record;
    }
    // This client's copy of the view's object, and its hub.
    static GameObject* On(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? &view->GetGameObject() : nullptr;
    }
    static zk::CharacterManager* HubOn(Player& p, int viewId) {
        GameObject* object = On(p, viewId);
        return object ? object->GetComponent<zk::CharacterManager>() : nullptr;
    }
    // Until every client holds a copy of every view, with its record.
    bool EveryoneHas(const std::vector<int>& views) {
        return Run([&] {
            for (Player* p : All())
                for (int v : views)
                    if (!HubOn(*p, v) || !HubOn(*p, v)->Character()) return false;
            return true;
        });
    }
    // Until the spawn protection of each view's arrival is over on every client: hits count from then on.
    bool EveryoneHittable(const std::vector<int>& views) {
        return Run([&] {
            for (Player* p : All())
                for (int v : views)
                    if (!HubOn(*p, v) || !HubOn(*p, v)->GetComponent<zk::CharacterImpactHandler>()->IsImpactable())
                        return false;
            return true;
        });
    }
    // The bot stands still and holds its fire.
    void QuietBot(int botView) {
        for (Player* p : All())
            if (zk::CharacterManager* hub = HubOn(*p, botView))
                if (auto* tree = hub->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
    }
    [[nodiscard]] std::size_t ErrorsWith(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& e : Errors())
            if (e.find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Player> a;
    std::unique_ptr<Player> b;
    std::unique_ptr<Player> c;
    std::string match;
    std::vector<std::string> bots;
};

}  // namespace abilitytest
