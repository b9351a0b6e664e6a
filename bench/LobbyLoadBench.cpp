// The lobby's data loads:
//   - the profile load as the lobby's profile service runs it against the stateful local backend on loopback
//     (in this process, in memory): the player's own participation, the current leagues, the profile and the
//     first avatar page one after another, then the level rewards, and on the profile's arrival the trophy road
//     and the roulette's advert signature, through the repositories and use cases on one engine stepped as fast
//     as the sockets allow. Target: the whole sequence under 20 ms.
//   - a season's battle-pass prize tables (three tracks of 150 prizes with attributes) read from the answer's
//     text into the tracks' step records, against a plain nlohmann parse of the same text. Target: under 3 times.
// The summary prints both figures and the ratio; being over is reported, never a failure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BattlePassAnswer.hpp"
#include "BenchSummary.hpp"
#include "backend/APIRequest.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/net/WebRequestDriver.hpp"
#include "heroes/ItemNames.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "profile/RankedRepository.hpp"
#include "shop/BattlePassRepository.hpp"
#include "shop/RewardTrackUseCases.hpp"

namespace {

constexpr double kTargetLoadMs = 20.0;
constexpr double kTargetRatio = 3.0;
constexpr float kFrame = 1.0f / 60.0f;

// The lobby scene's REST client, repositories and use cases, signed in as a fresh guest.
class Lobby {
public:
    Lobby() : m_Backend(Stateful()) {
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        m_Backend.Start();
        zk::ZentrikEnvironment::Use({m_Backend.BaseUrl(), m_Backend.WebSocketUrl(), "", ""});
        localbackend::SignInResult guest = m_Backend.State()->SignUpGuest();
        zk::APIRequest::m_Cookie = "session=" + guest.tokens.session;
        m_Engine.Scenes().RegisterScene("Lobby", [this](engine::Scene& scene) { Build(scene); });
        m_Engine.Scenes().LoadScene("Lobby");
        m_Engine.Step(kFrame);
    }

    // Steps frames, waiting for socket activity between them, until the task completes; its value.
    template <typename T>
    T Await(engine::Task<T> task) {
        engine::WebRequestDriver* driver = engine::WebRequestDriver::Find();
        while (!task.IsCompleted()) {
            if (driver) driver->WaitForActivity(0.001);
            m_Engine.Step(kFrame);
        }
        if constexpr (std::is_void_v<T>) {
            task.Result();
        } else {
            return task.Result();
        }
    }

    // The whole sequence; false when any step failed.
    bool LoadProfile() {
        try {
            benchmark::DoNotOptimize(Await(m_Me->Execute()));
            benchmark::DoNotOptimize(Await(m_Leagues->Execute()));
            zk::ProfilePtr profile = Await(m_Profile->Execute());
            benchmark::DoNotOptimize(Await(m_Avatars->Execute(0)));
            // The level rewards are not awaited by the load; the profile's arrival starts the other two.
            engine::Task<std::shared_ptr<zk::Zentrik::LevelRewardCollection>> levels = m_Levels->Execute();
            engine::Task<std::shared_ptr<zk::Zentrik::TrophyRoadRewardCollection>> road = m_Road->Execute();
            engine::Task<std::shared_ptr<zk::Zentrik::RouletteAdSignatureInfo>> signature = m_Signature->Execute();
            benchmark::DoNotOptimize(Await(std::move(levels)));
            benchmark::DoNotOptimize(Await(std::move(road)));
            benchmark::DoNotOptimize(Await(std::move(signature)));
            return profile != nullptr;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "profile load failed: %s\n", failure.what());
            return false;
        }
    }

private:
    static localbackend::BackendOptions Stateful() {
        localbackend::BackendOptions options;
        options.mode = localbackend::BackendMode::Stateful;
        options.record = false;
        return options;
    }

    void Build(engine::Scene& scene) {
        scene.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        auto& profiles = scene.CreateGameObject("Profiles").AddComponent<zk::APIProfileRepository>();
        auto& participators =
            scene.CreateGameObject("Participators").AddComponent<zk::APIRankedParticipatorRepository>();
        auto& rankeds = scene.CreateGameObject("Rankeds").AddComponent<zk::APIRankedRepository>();
        profiles._request = &api;
        participators._request = &api;
        rankeds._request = &api;
        engine::GameObject& cases = scene.CreateGameObject("UseCases");
        m_Me = &cases.AddComponent<zk::MeParticipatorFinder>();
        m_Me->m_Repository = &participators;
        m_Leagues = &cases.AddComponent<zk::CurrentRankedsFinder>();
        m_Leagues->m_Repository = &rankeds;
        m_Profile = &cases.AddComponent<zk::ProfileFinder>();
        m_Profile->m_ProfileRepository = &profiles;
        m_Avatars = &cases.AddComponent<zk::AvatarsFinder>();
        m_Avatars->m_ProfileRepository = &profiles;
        m_Levels = &cases.AddComponent<zk::Zentrik::LevelRewardsFinder>();
        m_Levels->m_Repository = &profiles;
        m_Road = &cases.AddComponent<zk::Zentrik::TrophyRoadRewardFinder>();
        m_Road->m_Repository = &profiles;
        m_Signature = &cases.AddComponent<zk::Zentrik::RouletteAdSignatureFinder>();
        m_Signature->m_Repository = &profiles;
    }

    engine::Engine m_Engine;
    localbackend::LocalBackend m_Backend;
    zk::MeParticipatorFinder* m_Me = nullptr;
    zk::CurrentRankedsFinder* m_Leagues = nullptr;
    zk::ProfileFinder* m_Profile = nullptr;
    zk::AvatarsFinder* m_Avatars = nullptr;
    zk::Zentrik::LevelRewardsFinder* m_Levels = nullptr;
    zk::Zentrik::TrophyRoadRewardFinder* m_Road = nullptr;
    zk::Zentrik::RouletteAdSignatureFinder* m_Signature = nullptr;
};

void BM_ProfileLoad(benchmark::State& state) {
    Lobby lobby;
    if (!lobby.LoadProfile()) {  // the first load opens the connection
        state.SkipWithError("the profile load failed");
        return;
    }
    for (auto _ : state) {
        if (!lobby.LoadProfile()) {
            state.SkipWithError("the profile load failed");
            return;
        }
    }
}

const std::string& BattlePassText() {
    static const std::string text = benchdata::BattlePassAnswer();
    return text;
}

void BM_ReadBattlePassTracks(benchmark::State& state) {
    const std::string& text = BattlePassText();
    zk::Zentrik::BattlePassPurchasedResponse bought;
    bought.isPurchased = true;
    bought.claimeds.emplace({1, 2, 3});
    for (auto _ : state) {
        auto info = zk::APIRequest::StaticParse<zk::Zentrik::BattlePassInfoHttpResponse>(text);
        const zk::Zentrik::BattlePassType types[] = {
            zk::Zentrik::BattlePassType::FREE, zk::Zentrik::BattlePassType::GOLD, zk::Zentrik::BattlePassType::CRYPTO};
        const std::optional<zk::Zentrik::BattlePassHttpResponse>* tracks[] = {&info->data.normal, &info->data.gold,
                                                                              &info->data.crypto};
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(
                zk::Zentrik::APIBattlePassRepository::BuildTrack(**tracks[i], bought, 1, types[i], 75, true));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseBattlePass(benchmark::State& state) {
    const std::string& text = BattlePassText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBattlePassTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBattlePass)->Unit(benchmark::kMillisecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    [[nodiscard]] bool PrintSummary() const {
        auto load = m_Ms.find("BM_ProfileLoad/real_time");
        auto read = m_Ms.find("BM_ReadBattlePassTracks");
        auto parse = m_Ms.find("BM_ParseBattlePass");
        bool complete = true;
        std::printf("\nLobby loads:\n");
        if (load == m_Ms.end()) {
            std::printf("  profile load did not run\n");
            complete = false;
        } else {
            std::printf("  profile load (7 requests)  %7.3f ms (target under %.0f ms)  %s\n", load->second,
                        kTargetLoadMs, load->second < kTargetLoadMs ? "ok" : "OVER");
        }
        if (read == m_Ms.end() || parse == m_Ms.end()) {
            std::printf("  battle pass did not run\n");
            complete = false;
        } else {
            const double ratio = read->second / parse->second;
            std::printf(
                "  battle pass into tracks    %7.3f ms, plain parse %7.3f ms, ratio %.2f (target under %.0fx)  %s\n",
                read->second, parse->second, ratio, kTargetRatio, ratio < kTargetRatio ? "ok" : "OVER");
        }
        return complete;
    }

protected:
    void OnCase(const Run& run, const std::string& name, bool) override {
        if (run.error_occurred) return;
        m_Ms[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }

private:
    std::map<std::string, double> m_Ms;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
