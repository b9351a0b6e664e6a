// The collision world in a 5-against-5 arena: static box scenery standing on one floor box, 10 characters
// (capsules on kinematic bodies) walking through it at 5 m/s, 40 static triggers (pick-ups and zones).
//   - one fixed step (bodies moved, colliders placed, pairs found, trigger and collision messages delivered
//     to a counting behaviour on every collider): target under 1% of the 16.67 ms frame;
//   - 1,000 nearest-hit raycasts of 50 m from the characters' chests: target under 1 ms;
//   - both again with ten times the scenery on ten times the floor: the cost may grow by no more than
//     n log n allows from 300 to 3,000 colliders.
// After Google Benchmark's table a summary prints the figures, their targets and OK or OVER. Being over is
// reported, never a failure: the exit code is non-zero only for bad arguments or a case that did not run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSummary.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace {

constexpr float kFixed = 0.02f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kStepTargetPct = 1.0;
constexpr double kRaysTargetMs = 1.0;
constexpr int kRays = 1000;
constexpr int kCharacters = 10;
constexpr int kTriggers = 40;
constexpr float kSpeed = 5.0f;

using engine::Vector3;

// Counts every collision message it hears.
class Counter : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& /*other*/) override { ++count; }
    void OnTriggerStay(engine::Collider& /*other*/) override { ++count; }
    void OnTriggerExit(engine::Collider& /*other*/) override { ++count; }
    void OnCollisionEnter(const engine::Collision& /*collision*/) override { ++count; }
    void OnCollisionExit(const engine::Collision& /*collision*/) override { ++count; }
    long count = 0;
};

struct Arena {
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::Rigidbody*> characters;
    std::vector<Counter*> counters;
    float half = 0;  // half the floor's side

    engine::PhysicsWorld& World() const { return engine->System<engine::PhysicsWorld>(); }

    [[nodiscard]] long Messages() const {
        long total = 0;
        for (const Counter* c : counters) total += c->count;
        return total;
    }

    // Keeps the walkers on the floor: one that has gone past an edge turns back.
    void TurnAtEdges() {
        for (engine::Rigidbody* body : characters) {
            Vector3 p = body->Position();
            Vector3 v = body->Velocity();
            if (std::fabs(p.x) > half) v.x = p.x > 0 ? -std::fabs(v.x) : std::fabs(v.x);
            if (std::fabs(p.z) > half) v.z = p.z > 0 ? -std::fabs(v.z) : std::fabs(v.z);
            body->SetVelocity(v);
        }
    }
};

// staticColliders boxes in all (the floor among them) on a square floor sized to keep the density of 300
// boxes on 100 m x 100 m.
Arena MakeArena(int staticColliders) {
    Arena arena;
    arena.half = 50.0f * std::sqrt(static_cast<float>(staticColliders) / 300.0f);
    arena.engine = std::make_unique<engine::Engine>();
    const float half = arena.half;
    arena.engine->Scenes().RegisterScene("Arena", [&arena, half, staticColliders](engine::Scene& scene) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> across(-half, half);
        std::uniform_real_distribution<float> side(1.0f, 4.0f);
        std::uniform_real_distribution<float> height(1.0f, 3.0f);
        std::uniform_real_distribution<float> turn(0.0f, 360.0f);
        auto counted = [&arena](engine::GameObject& g) { arena.counters.push_back(&g.AddComponent<Counter>()); };

        auto& map = scene.CreateGameObject("Map");
        auto& floor = engine::GameObject::Create("Floor", &map);
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({2 * half, 1, 2 * half});
        counted(floor);
        for (int i = 1; i < staticColliders; ++i) {
            auto& block = engine::GameObject::Create("Block", &map);
            const float h = height(rng);
            block.GetTransform().SetPosition({across(rng), h * 0.5f, across(rng)});
            block.GetTransform().SetRotation(engine::Quaternion::Euler(0, turn(rng), 0));
            block.AddComponent<engine::BoxCollider>().SetSize({side(rng), h, side(rng)});
            counted(block);
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto& trigger = scene.CreateGameObject("Trigger");
            trigger.GetTransform().SetPosition({across(rng), 1, across(rng)});
            if (i % 2 == 0) {
                auto& pickUp = trigger.AddComponent<engine::SphereCollider>();
                pickUp.SetRadius(1);
                pickUp.SetIsTrigger(true);
            } else {
                auto& zone = trigger.AddComponent<engine::BoxCollider>();
                zone.SetSize({4, 2, 4});
                zone.SetIsTrigger(true);
            }
            counted(trigger);
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto& character = scene.CreateGameObject("Character");
            character.SetLayer(8);
            character.GetTransform().SetPosition({across(rng), 0.9f, across(rng)});
            auto& body = character.AddComponent<engine::Rigidbody>();
            const float heading = turn(rng) * engine::Mathf::Deg2Rad;
            body.SetVelocity({kSpeed * std::cos(heading), 0, kSpeed * std::sin(heading)});
            auto& capsule = character.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.8f);
            counted(character);
            arena.characters.push_back(&body);
        }
    });
    arena.engine->Scenes().LoadScene("Arena");
    arena.engine->Step(kFixed);
    return arena;
}

bool Complete(const Arena& arena, int staticColliders, benchmark::State& state) {
    const std::size_t expected = static_cast<std::size_t>(staticColliders) + kTriggers + kCharacters;
    if (arena.World().ColliderCount() == expected && arena.World().RigidbodyCount() == kCharacters) return true;
    state.SkipWithError("the arena did not build every collider and body");
    return false;
}

void BM_ArenaFixedStep(benchmark::State& state) {
    const auto statics = static_cast<int>(state.range(0));
    Arena arena = MakeArena(statics);
    if (!Complete(arena, statics, state)) return;
    engine::PhysicsWorld& world = arena.World();
    // Walk for a second first so that the characters stand among the scenery and the zones.
    for (int i = 0; i < 50; ++i) {
        world.OnFixedStep(kFixed);
        arena.TurnAtEdges();
    }
    const long before = arena.Messages();
    for (auto _ : state) {
        world.OnFixedStep(kFixed);
        arena.TurnAtEdges();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["messages_per_step"] = steps > 0 ? static_cast<double>(arena.Messages() - before) / steps : 0;
    state.counters["colliders"] = static_cast<double>(world.ColliderCount());
}
BENCHMARK(BM_ArenaFixedStep)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_Arena1000Raycasts(benchmark::State& state) {
    const auto statics = static_cast<int>(state.range(0));
    Arena arena = MakeArena(statics);
    if (!Complete(arena, statics, state)) return;
    struct Ray {
        Vector3 origin;
        Vector3 direction;
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> turn(0.0f, 2.0f * engine::Mathf::PI);
    std::uniform_real_distribution<float> pitch(-0.2f, 0.1f);
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        Vector3 chest = arena.characters[static_cast<std::size_t>(i % kCharacters)]->Position() + Vector3{0, 0.5f, 0};
        const float a = turn(rng);
        rays.push_back({chest, Vector3{std::cos(a), pitch(rng), std::sin(a)}.Normalized()});
    }
    long hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(r.origin, r.direction, hit, 50.0f)) ++hits;
        }
    }
    const double batches = static_cast<double>(state.iterations());
    state.counters["hits_per_1000"] = batches > 0 ? static_cast<double>(hits) / batches : 0;
}
BENCHMARK(BM_Arena1000Raycasts)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The console table as usual, and the mean time of each case kept for the summary.
class SummaryReporter : public TerminalConsoleReporter {
public:
    void OnCase(const Run& run, const std::string& name, bool mean) override {
        if (run.error_occurred) {
            m_Failed = true;
            return;
        }
        if (mean || m_Ms.count(name) == 0)
            m_Ms[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }

    [[nodiscard]] bool PrintSummary() const {
        auto ms = [this](const std::string& name) {
            auto it = m_Ms.find(name);
            return it == m_Ms.end() ? -1.0 : it->second;
        };
        const double step300 = ms("BM_ArenaFixedStep/300"), step3000 = ms("BM_ArenaFixedStep/3000");
        const double rays300 = ms("BM_Arena1000Raycasts/300"), rays3000 = ms("BM_Arena1000Raycasts/3000");
        if (m_Failed || step300 < 0 || step3000 < 0 || rays300 < 0 || rays3000 < 0) {
            std::printf("\nSome cases did not run: no summary.\n");
            return false;
        }
        const double stepPct = 100.0 * step300 / kBudgetMs;
        const double allowed = (3000.0 * std::log(3000.0)) / (300.0 * std::log(300.0));
        const double stepGrowth = step3000 / step300;
        const double rayGrowth = rays3000 / rays300;
        auto verdict = [](bool ok) { return ok ? "OK" : "OVER"; };
        std::printf("\nCollision world, 5-against-5 arena (%d characters, %d triggers):\n", kCharacters, kTriggers);
        std::printf(
            "  fixed step, 300 colliders        %8.4f ms  %6.3f%% of the %.2f ms frame (target under %.0f%%)  %s\n",
            step300, stepPct, kBudgetMs, kStepTargetPct, verdict(stepPct < kStepTargetPct));
        std::printf("  1,000 raycasts, 300 colliders    %8.4f ms  (target under %.0f ms)  %s\n", rays300, kRaysTargetMs,
                    verdict(rays300 < kRaysTargetMs));
        std::printf("  300 -> 3,000 colliders: fixed step x%.2f, raycasts x%.2f; n log n allows x%.2f  %s\n",
                    stepGrowth, rayGrowth, allowed, verdict(stepGrowth <= allowed && rayGrowth <= allowed));
        std::fflush(stdout);
        return true;
    }

private:
    std::map<std::string, double> m_Ms;
    bool m_Failed = false;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
