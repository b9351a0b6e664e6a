// The reveal of a 10-prize box (a hero, a skin and eight items), step by step, the client's own work only (the
// backend's answer is at hand, read from its text; no network):
//   - reading and converting the "/box/open" answer,
//   - showing the box (the opener's task, the view and its model, the announcement, the pooled prizes; one frame
//     for the task's continuation),
//   - the player's tap on the model,
//   - the end of the opening animation, which builds the showcase and hands it over.
// Target: each under 1 ms. Each figure is the median of its runs, printed beside its target; being over is
// reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/media/Animator.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/ItemNames.hpp"
#include "heroes/OpenBoxService.hpp"
#include "shop/ShowCaseService.hpp"

namespace {

constexpr double kTargetStepMs = 1.0;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRuns = 500;
constexpr std::int32_t kBoxId = 52;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string TenPrizeAnswer() {
    std::string rewards;
    const int ids[] = {1, 1, 2, 4, 5, 6, 21, 28};
    for (int i = 0; i < 8; ++i)
        rewards += R"({"id":)" + std::to_string(ids[i]) + R"(,"amount":)" + std::to_string(10 * (i + 1)) +
                   R"(,"isCrypto":false,"index":)" + std::to_string(i) + R"(,"attributes":{}},)";
    rewards += R"({"id":12,"amount":1,"isCrypto":false,"index":8,"attributes":{"serie":"00","type":"00","asset":"7"}})";
    const std::string hero =
        R"({"id":"h1","name":"QUILL","version":"1","userId":"u","energy":0,"trainingLevel":0,"unseen":true,)"
        R"("maxEnergy":0,"canCharge":false,"genetic":{"rarity":"9700","type":"10","asset":"4","stat":"","transferible":""},)"
        R"("stats":{"stat1":{"name":"a","value":40},"stat2":{"name":"b","value":50},"stat3":{"name":"c","value":60},)"
        R"("stat4":{"name":"d","value":70}},"skin":{"id":"s","serie":"00","type":"00","asset":"4","userId":"u"}})";
    return R"({"statusCode":200,"success":true,"message":"opened","data":{"rewards":[)" + rewards + R"(],"heroes":[)" +
           hero + "]}}";
}

// The backend's answer already read: the opening's own work starts from it.
class ReadyBoxRepository : public zk::Zentrik::BoxRepository {
public:
    std::shared_ptr<zk::Zentrik::BoxRewards> m_Rewards;
    engine::Task<std::shared_ptr<zk::Zentrik::BoxRewards>> Open(std::int32_t /*boxId*/) override {
        return engine::Task<std::shared_ptr<zk::Zentrik::BoxRewards>>::FromResult(m_Rewards);
    }
};

void Report(const char* what, double ms) {
    std::printf("%-36s %8.3f ms   (target < %.0f ms)%s\n", what, ms, kTargetStepMs,
                ms < kTargetStepMs ? "" : "   OVER");
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    engine::Engine engine;
    engine.Scenes().RegisterScene("Main", [](engine::Scene&) {});
    engine.Scenes().LoadScene("Main");
    engine.Step(kFrame);

    engine::GameObject::Create("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
    auto& repository = engine::GameObject::Create("BoxRepository").AddComponent<ReadyBoxRepository>();
    auto& opener = engine::GameObject::Create("BoxOpener").AddComponent<zk::Zentrik::BoxOpener>();
    opener.m_Repository = &repository;
    auto& injector = engine::GameObject::Create("Injector").AddComponent<zk::DependencyInjector>();
    injector.m_Injections.emplace_back(&opener);
    engine::GameObject& viewObject = engine::GameObject::Create("BoxOpener view");
    auto& view = viewObject.AddComponent<zk::BoxOpenerController>();
    engine::GameObject& model = engine::GameObject::Create("Box", &viewObject);
    auto& box = model.AddComponent<zk::BoxController>();
    box.m_Animator = &model.AddComponent<engine::Animator>();
    box.m_BoxId = kBoxId;
    model.SetActive(false);
    view.m_BoxControllers.emplace_back(&box);
    auto& showcase = engine::GameObject::Create("ShowCase").AddComponent<zk::Zentrik::ShowCaseController>();
    auto& showcaseService = engine::GameObject::Create("ShowCaseService").AddComponent<zk::Zentrik::ShowCaseService>();
    showcaseService.m_ShowCaseController = &showcase;
    auto& service = engine::GameObject::Create("OpenBoxService").AddComponent<zk::OpenBoxService>();
    service.m_DependencyInjector = &injector;
    service.m_BoxOpenerController = &view;
    engine.Step(kFrame);

    const std::string answer = TenPrizeAnswer();
    std::vector<double> reads, shows, taps, ends;
    for (int run = 0; run <= kRuns; ++run) {
        auto start = Clock::now();
        const auto response = engine::json::ReadRecord<zk::Zentrik::OpenBoxHttpResponse>(answer);
        repository.m_Rewards = zk::Zentrik::APIBoxRepository::FromResponse(response);
        const double read = Ms(Clock::now() - start);

        start = Clock::now();
        engine::Task<void> opening = service.Execute(kBoxId);
        while (!opening.IsCompleted()) engine.Step(kFrame);
        opening.Result();
        const double show = Ms(Clock::now() - start);

        start = Clock::now();
        box.Open();
        const double tap = Ms(Clock::now() - start);

        start = Clock::now();
        box.OnAnimationEnd();
        const double end = Ms(Clock::now() - start);
        if (run == 0) continue;  // warm-up: first-use tables and allocations
        reads.push_back(read);
        shows.push_back(show);
        taps.push_back(tap);
        ends.push_back(end);
    }
    const bool complete = repository.m_Rewards->Rewards.size() == 9 && repository.m_Rewards->Heros.size() == 1;
    std::printf("box reveal of 10 prizes (median of %d reveals)\n", kRuns);
    Report("read the answer", Median(reads));
    Report("show the box (one frame)", Median(shows));
    Report("tap the box", Median(taps));
    Report("animation end and hand-over", Median(ends));
    if (!complete) std::fprintf(stderr, "the answer did not convert into 9 items and 1 hero\n");
    return complete ? 0 : 1;
}
