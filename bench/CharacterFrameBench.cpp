// The match characters' share of a frame: ten characters of the real catalogue (the local player and nine bots,
// heroes 00 to 05 and their loadouts) in play in a deathmatch that a room server in this process plays, on
// loopback. Every character holds its fire (the kit's hit-scan rays) and is hit five times a second by its
// partner (the designed rate; the room server's damage comes back to every copy), so the hit reports, the
// server's damage, the health handlers, the spawn protection and the layers all run.
//   - BM_FrameMatchCharacters: one 60 Hz frame of that match, the room client serviced in it;
//   - BM_FrameKitCharacters: the same ten as bare kit characters (the kit template, the same hit-scan weapons
//     held), not networked;
//   - BM_FrameBare: the same capsules standing, without the kit.
// The summary prints the kit's share (kit - bare) and the characters' own share (match - kit: the hub, hit
// reports, handlers and layers, and the room client's handling of the server's answers, so an upper bound)
// of the 16.67 ms frame; the characters' own target is under 3%. The match case runs in real time (the room
// server counts its fire rates so), 600 frames after 300 of warming up; CPU time of this thread is what counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMatch.hpp"
#include "BenchProcess.hpp"
#include "BenchSummary.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "content/WeaponCatalogue.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "localbackend/rooms/RoomServer.hpp"
#include "localbackend/rooms/match/MatchLogic.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"

namespace {

namespace kit = engine::kit;
namespace match = localbackend::rooms::match;
using engine::GameObject;
using engine::Vector3;
using engine::rooms::RoomArray;
using engine::rooms::RoomClient;
using engine::rooms::RoomValue;
using S2C = zk::ServerToClientCodes;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTargetPct = 3.0;
constexpr int kCharacters = 10;
constexpr int kMode = 7;
constexpr int kHitFrames = 12;  // each character is hit every 12th frame: five times a second
constexpr int kClip = 1 << 24;  // never runs out while measured: reloads are not what is timed
constexpr const char* kSessionPrefix = "character-bench:";

enum class Kind { Bare, Kit, Match };

// Pairs face each other 4 m apart, the pairs 6 m apart.
Vector3 Place(int i) { return {static_cast<float>(i / 2) * 6.0f, 0, i % 2 == 0 ? -2.0f : 2.0f}; }
engine::Quaternion Facing(int i) { return engine::Quaternion::LookRotation({0, 0, i % 2 == 0 ? 1.0f : -1.0f}); }

struct Bench {
    // The engine goes first, while the client its components listen to still exists.
    std::unique_ptr<localbackend::rooms::RoomServer> server;
    std::unique_ptr<RoomClient> client;
    std::unique_ptr<engine::Engine> engine;
    std::vector<GameObject*> characters;
    std::vector<RoomArray> records;
    long damaged = 0;
    long frame = 0;
    std::string error;

    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Seen(std::uint8_t code) const { return seen.contains(code); }
    std::map<std::uint8_t, int> seen;

    // Into play: the arrivals as the game's client makes them; the records of the ten characters kept.
    bool Play() {
        match::RoomLogicFactory logic = match::MatchLogicFactory(std::make_shared<benchmatch::Platform>("06"),
                                                                 benchmatch::Rules(kMode, kCharacters, 0.2, 0.2));
        localbackend::rooms::RoomServerOptions options;
        options.port = 0;
        options.threads = 1;
        options.sessionUser = benchproc::SessionUserAfter(kSessionPrefix);
        options.logicFactory = logic;
        server = std::make_unique<localbackend::rooms::RoomServer>(std::move(options));
        server->Start();
        client = std::make_unique<RoomClient>();
        const std::string user = "bench-player";
        client->OnEvent.Add([this](std::uint8_t code, const RoomValue& data, int sender) {
            const RoomArray* payload = data.Get<RoomArray>();
            if (sender != 0 || !payload) return;
            ++seen[code];
            if (code == S2C::PlayerDamaged) ++damaged;
            if (code == S2C::InstantiatePlayerEvent) records.push_back(*payload);
        });
        engine::rooms::AuthValues auth;
        auth.userId = user;
        auth.AddAuthParameter("session_token", kSessionPrefix + user);
        client->ConnectToMaster("127.0.0.1", server->Port(), "2.4.3", auth);
        if (!Until([&] { return client->IsConnectedAndReady(); })) return Fail("connect");
        engine::rooms::RoomOptions room;
        room.customProperties = {{"gm_id", RoomValue{kMode}}};
        client->CreateRoom("character-bench", room);
        if (!Until([&] { return client->InRoom(); })) return Fail("create");
        zk::PlayerLoad(user).SendToServer(*client);
        if (!Until([&] { return records.size() == kCharacters; })) return Fail("load");
        zk::PlayerOperative(user).SendToServer(*client);
        if (!Until([&] { return Seen(S2C::StartMatch); })) return Fail("start");
        zk::PlayerReady(user).SendToServer(*client);
        if (!Until([&] { return Seen(S2C::AllPlayersReady); })) return Fail("ready");
        zk::PlayerOperative(user).SendToServer(*client);
        if (!Until([&] { return Seen(S2C::MatchTimeChanged); })) return Fail("play");
        return true;
    }
    bool Fail(const char* what) {
        error = std::string("could not ") + what;
        return false;
    }

    // Holds every character's trigger and, at the designed rate, has its partner's shot hit it.
    void Drive(Kind kind) {
        ++frame;
        if (kind == Kind::Bare) return;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            auto* locomotion = characters[i]->GetComponent<kit::CharacterLocomotion>();
            auto* use = locomotion->GetAbility<kit::Use>();
            if (!use->IsActive()) locomotion->TryStartAbility(*use);
            if ((frame + static_cast<long>(i)) % kHitFrames != 0) continue;
            GameObject& victim = *characters[i];
            GameObject& shooter = *characters[i ^ 1U];
            auto* victimView = victim.GetComponent<engine::rooms::NetworkView>();
            auto* shooterView = shooter.GetComponent<engine::rooms::NetworkView>();
            if (!victimView || !shooterView) continue;
            const Vector3 chest = victim.GetTransform().Position() + Vector3{0, 1.4f, 0};
            kit::RaiseHitscanImpact(*victimView, *shooterView, chest, {0, 0, 1});
        }
    }
    void Step(Kind kind) {
        Drive(kind);
        if (client) client->Service();
        engine->Step(kFrame);
    }
};

// A never-ending clip on every gun the character holds.
void EndlessClips(GameObject& character) {
    for (auto* gun : character.GetComponentsInChildren<kit::ShootableWeapon>()) {
        gun->m_ClipSize = kClip;
        gun->SetClipRemaining(kClip);
        gun->m_FireMode = kit::ShootableWeapon::FireMode::FullAuto;
    }
    if (auto* locomotion = character.GetComponent<kit::CharacterLocomotion>())
        locomotion->GetAbility<kit::Use>()->m_StopType = kit::AbilityStopType::Manual;
}

std::unique_ptr<Bench> MakeBench(Kind kind) {
    auto b = std::make_unique<Bench>();
    b->engine = std::make_unique<engine::Engine>();
    content::DeclareKitStates(kit::StateManager::Get());
    content::DeclareInputActions(engine::InputSystem::Get());
    content::RegisterMatchCharacterTemplates(b->engine->GetTemplates());
    zk::NetworkSpawner::ClearPlayerPools();
    b->engine->Scenes().RegisterScene("Arena", [](engine::Scene& scene) {
        auto& floor = scene.CreateGameObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({80, 1, 80});
    });
    b->engine->Scenes().LoadScene("Arena");
    b->engine->Step(kFrame);
    if (kind == Kind::Match && !b->Play()) return b;
    if (kind == Kind::Match) {
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(*b->client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        engine::rooms::NetworkObjects& network = b->client->Network();
        for (std::size_t i = 0; i < b->records.size(); ++i) {
            const zk::CharacterPtr record = zk::Character::fromObject(b->records[i]);
            const std::string key = record->IsBot()
                                        ? "BotCharacter/SX/SX_" + record->CharacterAssetObject()
                                        : "SmartCharacter/" + record->CharacterSkin() + "/" + record->CharacterSkin() +
                                              "_" + record->CharacterAssetObject();
            const int at = static_cast<int>(i);
            engine::Ref<GameObject> made =
                record->IsBot() ? network.InstantiateRoomObject(key, Place(at), Facing(at), 0, b->records[i])
                                : network.Instantiate(key, Place(at), Facing(at), 0, b->records[i]);
            if (!made) {
                b->error = "could not create " + key;
                return b;
            }
            // The bench holds every trigger itself; the bots' brains would walk them away from their partners.
            if (auto* tree = made->GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
            EndlessClips(*made);
            b->characters.push_back(made.Get());
        }
        return b;
    }
    const auto series = content::NetworkWeaponSeries();
    for (int i = 0; i < kCharacters; ++i) {
        GameObject& character = GameObject::Create("Character " + std::to_string(i));
        character.GetTransform().SetPositionAndRotation(Place(i), Facing(i));
        if (kind == Kind::Bare) {
            auto& capsule = character.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.8f);
            capsule.SetCenter({0, 0.9f, 0});
            continue;
        }
        character.SetActive(false);
        const content::KitCharacterParts parts = content::BuildKitCharacter(character);
        // The same three weapons a match character holds (the rifle, the pistol, the grenade's entry).
        std::vector<std::shared_ptr<kit::ItemDefinition>> held;
        for (const zk::NetworkWeaponDataSerieCollection& collection : series)
            for (const zk::NetworkWeaponData& data : collection.m_Weapons)
                if (collection.m_Serie == "SX" &&
                    (data.m_AssetIndex == "0" || data.m_AssetIndex == "13" || data.m_AssetIndex == "7")) {
                    auto& gun = content::AddKitItem<kit::ShootableWeapon>(parts, data.m_AssetIndex,
                                                                          data.m_WeaponDefinition.m_ItemDefinition);
                    gun.m_HitscanFireRange = 120;
                    held.push_back(data.m_WeaponDefinition.m_ItemDefinition);
                }
        character.SetActive(true);
        for (const auto& definition : held)
            parts.inventory->PickupItem(definition, 1, -1, true, held.front() == definition);
        EndlessClips(character);
        b->characters.push_back(&character);
    }
    return b;
}

void RunFrames(benchmark::State& state, Kind kind) {
    std::unique_ptr<Bench> bench = MakeBench(kind);
    if (!bench->error.empty()) {
        state.SkipWithError(bench->error.c_str());
        return;
    }
    // The match runs in real time, as the room server's fire rates count it (the sleeps are not CPU time).
    const bool paced = kind == Kind::Match;
    auto next = std::chrono::steady_clock::now();
    const auto pace = [&] {
        if (!paced) return;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    };
    // Five seconds of play first: past the spawn protection, everyone firing and being hit.
    for (int i = 0; i < 300; ++i) {
        bench->Step(kind);
        pace();
    }
    const long damagedBefore = bench->damaged;
    for (auto _ : state) {
        bench->Step(kind);
        pace();
    }
    const double seconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["damage_per_character_second"] =
        seconds > 0 ? static_cast<double>(bench->damaged - damagedBefore) / seconds / kCharacters : 0;
    if (kind == Kind::Match) bench->client->Disconnect();
    if (bench->server) bench->server->Stop();
}

void BM_FrameMatchCharacters(benchmark::State& state) { RunFrames(state, Kind::Match); }
// Ten seconds of play, in real time.
BENCHMARK(BM_FrameMatchCharacters)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_FrameKitCharacters(benchmark::State& state) { RunFrames(state, Kind::Kit); }
BENCHMARK(BM_FrameKitCharacters)->Unit(benchmark::kMicrosecond);

void BM_FrameBare(benchmark::State& state) { RunFrames(state, Kind::Bare); }
BENCHMARK(BM_FrameBare)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) return;
        const std::string key = name.substr(0, name.find('/'));  // without "/iterations:N"
        m_Ms[key] = run.GetAdjustedCPUTime() / 1000.0;           // microseconds -> ms
        if (auto it = run.counters.find("damage_per_character_second"); it != run.counters.end())
            m_Damage[key] = it->second;
    }

    [[nodiscard]] bool PrintSummary() const {
        auto match = m_Ms.find("BM_FrameMatchCharacters");
        auto kitOnly = m_Ms.find("BM_FrameKitCharacters");
        auto bare = m_Ms.find("BM_FrameBare");
        if (match == m_Ms.end() || kitOnly == m_Ms.end() || bare == m_Ms.end()) {
            std::printf("Match characters: a case did not run\n");
            return false;
        }
        const double kitShare = (kitOnly->second - bare->second) / kBudgetMs * 100.0;
        const double ownShare = (match->second - kitOnly->second) / kBudgetMs * 100.0;
        auto damage = m_Damage.find("BM_FrameMatchCharacters");
        std::printf(
            "\nMatch characters, the local player and nine bots of the catalogue in a deathmatch in play, "
            "firing and hit five times a second each:\n");
        std::printf(
            "  frame %.4f ms (kit characters %.4f ms, bare %.4f ms); server damage per character and "
            "second %.1f\n",
            match->second, kitOnly->second, bare->second, damage != m_Damage.end() ? damage->second : 0.0);
        std::printf(
            "  the kit's share %.3f%%, the characters' own share %.3f%% of the 16.67 ms frame (target under "
            "%.0f%%)  %s\n",
            kitShare, ownShare, kTargetPct, ownShare < kTargetPct ? "OK" : "OVER");
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
    std::map<std::string, double> m_Damage;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
