// The lobby shell of "Main":
//   - opening "Main" with the full shell (services, profile widgets, notification buttons, tabs, pop-ups and
//     settings) for a signed-in player whose profile the Loading scene stored: the scene's build, its load
//     and its first frames, the client's own work with no backend answering. Target: under 50 ms.
//   - a tab switch of the lobby's tab bar (the tabs' shared change and the group's listeners). Target: under
//     2 ms.
// Each figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "content/scenes/LobbyScenes.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/render/QualitySettings.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/Tabs.hpp"
#include "profile/Profile.hpp"

namespace {

constexpr double kTargetOpenMs = 50.0;
constexpr double kTargetTabMs = 2.0;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kOpenRuns = 30;
constexpr int kTabRuns = 2000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::shared_ptr<zk::Profile> StoredProfile() {
    auto profile = std::make_shared<zk::Profile>(
        "id", "user", "ada@example.com", "ada", 1200, 0.4f, 2000, 12, false, true,
        std::make_shared<zk::ProfileTrophies>(350, 320, 10), "ada1", nullptr,
        std::vector<std::shared_ptr<zk::ProfileBattlePassSeasson>>{},
        std::make_shared<zk::ProfileWallet>("", false, std::make_shared<zk::ProfileWalletBalances>(2e18, 0, 1500)),
        zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr, zk::ProfileStats(40, 25, 9, 7, "user"), false, 0);
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
    return profile;
}

// One open: a fresh engine loads "Main" and runs its first frames (starts, first fills).
double OpenMain() {
    engine::Engine engine;
    engine.Scenes().RegisterScene("Main", content::BuildMainScene);
    const auto start = Clock::now();
    engine.Scenes().LoadScene("Main");
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    return Ms(Clock::now() - start);
}

double TabSwitch() {
    engine::Engine engine;
    engine.Scenes().RegisterScene("Main", content::BuildMainScene);
    engine.Scenes().LoadScene("Main");
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    std::vector<zk::TabController*> tabs;
    for (const char* path : {"Canvas/Tabs/Home", "Canvas/Tabs/News", "Canvas/Tabs/Profile"}) {
        engine::GameObject* object = engine::GameObject::Find(path);
        if (object && object->GetComponent<zk::TabController>())
            tabs.push_back(object->GetComponent<zk::TabController>());
    }
    auto* menu = engine::GameObject::Find("Canvas/Tabs")
                     ? engine::GameObject::Find("Canvas/Tabs")->GetComponent<zk::MenuTabController>()
                     : nullptr;
    if (tabs.size() != 3 || !menu) {
        std::fprintf(stderr, "the lobby's tab bar is missing\n");
        return -1;
    }
    std::vector<double> runs;
    for (int i = 0; i < kTabRuns; ++i) {
        const int index = i % 3;
        const auto start = Clock::now();
        tabs[static_cast<std::size_t>(index)]->Change();
        menu->ChangeIndex(index);
        runs.push_back(Ms(Clock::now() - start));
    }
    return Median(runs);
}

void Report(const char* what, double ms, double target) {
    std::printf("%-28s %8.3f ms   (target < %.0f ms)%s\n", what, ms, target, ms < target ? "" : "   OVER");
}

}  // namespace

int main() {
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    StoredProfile();
    std::vector<double> opens;
    OpenMain();  // warm-up: first-use tables and allocations
    for (int i = 0; i < kOpenRuns; ++i) opens.push_back(OpenMain());
    const double open = Median(opens);
    const double tab = TabSwitch();
    engine::QualitySettings::Reset();
    std::printf("lobby shell (median of %d opens, %d tab switches)\n", kOpenRuns, kTabRuns);
    Report("open Main with the shell", open, kTargetOpenMs);
    Report("tab switch", tab, kTargetTabMs);
    return tab < 0 ? 1 : 0;
}
