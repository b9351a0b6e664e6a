#pragma once
// Internal: the frame-by-frame driver of the asset system's operations. Jobs are stepped once per frame in
// the continuation phase of the frame loop, in the order they were added, while any is unfinished; when the
// engine shuts down with jobs unfinished they are abandoned (their operations never complete).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace engine::detail {

class AssetJob {
public:
    AssetJob() = default;
    AssetJob(const AssetJob&) = delete;
    AssetJob& operator=(const AssetJob&) = delete;
    virtual ~AssetJob() = default;

    // One frame's step; true once the job is over.
    virtual bool Tick() = 0;
    // The engine shut down (or the asset system was reset) with the job unfinished.
    virtual void Abandon() = 0;
    // Its step threw: the job fails its operation with that exception.
    virtual void Fault(std::exception_ptr error) = 0;

private:
    friend class AssetJobs;
    bool m_Abandoned = false;
};

class AssetJobs {
public:
    AssetJobs() = delete;
    // Adds a job (stepped from the next continuation phase on). False when no engine runs (nothing added).
    static bool Add(std::shared_ptr<AssetJob> job);
    static std::size_t Count();
    // Abandons every unfinished job.
    static void AbandonAll();
    static bool IsAbandoned(const AssetJob& job);

    // The running engine's frame count and real time (0 without an engine).
    static std::int64_t Frame();
    static double Now();
};

}  // namespace engine::detail
