// Reading the largest answers into wire records through the REST client's reader (a "/heroes/all" answer
// with 1,000 heroes, the battle-pass information of a season: three tracks of 150 prizes, an inventory of
// 1,000 items), against a plain nlohmann parse of the same text. Target: under 5 ms a read, and under 3 times
// the plain parse (the summary prints the ratios).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BattlePassAnswer.hpp"
#include "BenchSummary.hpp"
#include "backend/APIRequest.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroesResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"
#include "shop/BattlePassHttpResponse.hpp"

namespace {

// Sizes the hero and inventory answers only; the battle-pass text comes from benchdata and does
// not change with it.
constexpr int kCount = 1000;
constexpr double kTargetMs = 5.0;
constexpr double kTargetRatio = 3.0;

// Fills the same record type that the read benchmark asks for and writes it with the JSON layer's
// own writer, so the text carries the member names the reader looks up. Every value is fixed or
// derived from i, so each run measures the same text.
std::string HeroesAnswer() {
    zk::Zentrik::HeroesResponse answer;
    answer.statusCode = 200;
    answer.success = true;
    for (int i = 0; i < kCount; ++i) {
        zk::Zentrik::HeroHttpResponse hero;
        hero.id = std::to_string(100000 + i);
        hero.name = "Hero " + std::to_string(i);
        hero.version = "v3";
        hero.userId = "user-0123456789abcdef";
        hero.energy = i % 10;
        hero.trainingLevel = i % 30;
        hero.maxEnergy = 10;
        // The product is taken before the remainder, so i = 999 gives 8991 and the 10000 wrap
        // would first matter at i = 1112 (10008 becomes 8).
        hero.genetic = zk::Zentrik::GeneticHttpResponse{std::to_string(i * 9 % 10000), i % 2 ? "60" : "10",
                                                        std::to_string(i % 21), "s", "true"};
        zk::Zentrik::StatsHttpResponse stats;
        // The four different moduli keep the values within a hero from moving together: hero 95
        // gets 95, 5, 15 and 25.
        stats.stat1 = zk::Zentrik::StatHttpResponse1{"power", i % 100};
        stats.stat2 = zk::Zentrik::StatHttpResponse2{"speed", i % 90};
        stats.stat3 = zk::Zentrik::StatHttpResponse3{"range", i % 80};
        stats.stat4 = zk::Zentrik::StatHttpResponse4{"health", i % 70};
        hero.stats = stats;
        zk::Zentrik::SkinHttpResponse skin;
        skin.id = "skin-" + std::to_string(i);
        skin.serie = "00";
        skin.type = "00";
        skin.asset = std::to_string(i % 20);
        skin.userId = hero.userId;
        hero.skin = skin;
        answer.data.heroes.push_back(hero);
    }
    return engine::json::WriteRecordText(answer);
}

std::string InventoryAnswer() {
    zk::Zentrik::InventoryResponse answer;
    answer.statusCode = 200;
    for (int i = 0; i < kCount; ++i) {
        zk::Zentrik::InventoryItemHttpResponse item;
        // Ids run from 1 to 57 and then repeat (i = 57 gives 1 again), while index stays unique
        // for each item.
        item.id = 1 + i % 57;
        item.amount = i;
        item.index = i;
        item.name = "item";
        item.attributes.type = "00";
        item.attributes.serie = "00";
        item.attributes.asset = std::to_string(i % 20);
        answer.data.inventory.items.push_back(item);
    }
    return engine::json::WriteRecordText(answer);
}

// The text is built on the first call and kept for the process. The benchmarks call this while
// passing arguments, before the timed loop starts, so building the answer is not counted.
const std::string& Heroes() {
    static const std::string text = HeroesAnswer();
    return text;
}
const std::string& BattlePass() {
    static const std::string text = benchdata::BattlePassAnswer();
    return text;
}
const std::string& Items() {
    static const std::string text = InventoryAnswer();
    return text;
}

// Record does not appear in the parameters, so callers must name it. The parsed temporary is
// destroyed inside the loop, so a read's time includes freeing its result, as the plain parse's
// does.
template <typename Record>
void ReadAnswer(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(zk::APIRequest::StaticParse<Record>(text));
    // Set after the loop, when iterations() holds the full count; the library turns the total into
    // a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The baseline: it builds the generic JSON tree and fills no record, and its time is the divisor
// of the summary's ratio.
void ParseAnswer(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// PrintSummary finds results by these function names, BM_Read or BM_Parse plus the answer's name,
// so a rename here must be repeated there or the row reports that it did not run.
void BM_ReadHeroes(benchmark::State& state) { ReadAnswer<zk::Zentrik::HeroesResponse>(state, Heroes()); }
void BM_ParseHeroes(benchmark::State& state) { ParseAnswer(state, Heroes()); }
void BM_ReadBattlePass(benchmark::State& state) {
    ReadAnswer<zk::Zentrik::BattlePassInfoHttpResponse>(state, BattlePass());
}
void BM_ParseBattlePass(benchmark::State& state) { ParseAnswer(state, BattlePass()); }
void BM_ReadInventory(benchmark::State& state) { ReadAnswer<zk::Zentrik::InventoryResponse>(state, Items()); }
void BM_ParseInventory(benchmark::State& state) { ParseAnswer(state, Items()); }

BENCHMARK(BM_ReadHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBattlePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBattlePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInventory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInventory)->Unit(benchmark::kMillisecond);

class SummaryReporter : public TerminalConsoleReporter {
public:
    // Single runs only (with repetitions, the last).
    void OnCase(const Run& run, const std::string& name, bool) override {
        // Aggregate rows such as mean or median, and failed runs, leave no entry in the map.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) return;
        // Dividing by the unit's multiplier gives seconds and 1e3 makes them milliseconds: 2500 µs
        // / 1e6 * 1e3 = 2.5. The summary therefore holds whatever unit a benchmark is registered
        // with.
        m_Ms[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }

    // The result says whether all three pairs were measured, not whether they met the targets: a
    // row marked OVER still leaves it true.
    [[nodiscard]] bool PrintSummary() const {
        std::printf("\nReading an answer into records (target under %.0f ms, under %.0fx a plain parse):\n", kTargetMs,
                    kTargetRatio);
        bool complete = true;
        for (const char* answer : {"Heroes", "BattlePass", "Inventory"}) {
            auto read = m_Ms.find(std::string("BM_Read") + answer);
            auto parse = m_Ms.find(std::string("BM_Parse") + answer);
            // A ratio needs both halves, so a filter that runs only BM_ReadHeroes makes the Heroes
            // row incomplete.
            if (read == m_Ms.end() || parse == m_Ms.end()) {
                std::printf("  %-10s did not run\n", answer);
                complete = false;
                continue;
            }
            const double ratio = read->second / parse->second;
            // Both limits must hold, and strictly: a 4 ms read against a 1 ms parse is OVER at
            // ratio 4, although it is under 5 ms.
            std::printf("  %-10s %7.3f ms read, %7.3f ms plain parse, ratio %.2f  %s\n", answer, read->second,
                        parse->second, ratio, read->second < kTargetMs && ratio < kTargetRatio ? "ok" : "OVER");
        }
        return complete;
    }

private:
    // Milliseconds per iteration, keyed by benchmark name.
    std::map<std::string, double> m_Ms;
};

}  // namespace

int main(int argc, char** argv) { return RunWithSummary<SummaryReporter>(argc, argv); }
