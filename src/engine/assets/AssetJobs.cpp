/*
 * Steps the unfinished jobs through a callback posted to the engine, which posts its successor
 * while jobs remain. The job list and a weak link to the pending callback's token are shared by
 * the whole process. Running the callback disarms its token; a token destroyed while still armed
 * abandons all the jobs.
 */
#include "engine/assets/AssetJobs.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/Engine.hpp"

namespace engine::detail {

namespace {

// Lives in the posted tick. Destroyed without having run, it tells that the engine went away.
struct TickToken {
    bool scheduled = true;
    TickToken() = default;
    TickToken(const TickToken&) = delete;
    TickToken& operator=(const TickToken&) = delete;
    ~TickToken();
};

struct JobState {
    std::vector<std::shared_ptr<AssetJob>> jobs;
    // Weak, so that the posted callback stays the token's only lasting owner and dropping that
    // callback destroys the token.
    std::weak_ptr<TickToken> ticker;
};

JobState& State() {
    static JobState state;
    return state;
}

void EnsureTicking();

void RunTick(const std::shared_ptr<TickToken>& token) {
    // Cleared before any job runs: an Add from inside a step must post a new tick, and this
    // token's destructor must not abandon the jobs.
    token->scheduled = false;
    JobState& state = State();
    state.ticker.reset();
    // A snapshot: jobs may add jobs (stepped from the next tick) or abandon everything.
    std::vector<std::shared_ptr<AssetJob>> snapshot = state.jobs;
    std::vector<AssetJob*> over;
    for (const auto& job : snapshot) {
        // An earlier job in this pass may have called AbandonAll; the snapshot still holds the
        // others, but they must not be stepped.
        if (AssetJobs::IsAbandoned(*job)) continue;
        // Stays true when Tick throws, so a faulted job is removed as well.
        bool done = true;
        try {
            done = job->Tick();
        } catch (...) {
            job->Fault(std::current_exception());
        }
        if (done) over.push_back(job.get());
    }
    // Removes by identity from the live list, which keeps the jobs that were added during the
    // loop.
    std::erase_if(state.jobs, [&over](const auto& job) {
        return std::find(over.begin(), over.end(), job.get()) != over.end();
    });
    if (!state.jobs.empty()) EnsureTicking();
}

void EnsureTicking() {
    JobState& state = State();
    if (auto current = state.ticker.lock(); current && current->scheduled) return;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    auto token = std::make_shared<TickToken>();
    state.ticker = token;
    engine->Post([token] { RunTick(token); });
}

TickToken::~TickToken() {
    if (scheduled) AssetJobs::AbandonAll();
}

}  // namespace

bool AssetJobs::Add(std::shared_ptr<AssetJob> job) {
    if (!Engine::TryCurrent() || !job) return false;
    State().jobs.push_back(std::move(job));
    EnsureTicking();
    return true;
}

bool AssetJobs::IsAbandoned(const AssetJob& job) { return job.m_Abandoned; }

std::size_t AssetJobs::Count() { return State().jobs.size(); }

void AssetJobs::AbandonAll() {
    std::vector<std::shared_ptr<AssetJob>> jobs;
    // Emptying the shared list first lets Abandon call back into this class without disturbing the
    // loop, and the local list keeps each job alive until it ends.
    jobs.swap(State().jobs);
    for (const auto& job : jobs) {
        job->m_Abandoned = true;
        job->Abandon();
    }
}

std::int64_t AssetJobs::Frame() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetTime().frameCount : 0;
}

double AssetJobs::Now() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->RealNow() : 0.0;
}

}  // namespace engine::detail
