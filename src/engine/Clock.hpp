#pragma once
// The engine's real clock: the system's monotonic clock in the app, a virtual one in tests that
// advances only with the frames stepped, so nothing ever sleeps.
#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock was made.
    [[nodiscard]] virtual double Now() const = 0;
    // Called by Engine::Step with the frame's delta; the virtual clock advances by it.
    virtual void OnStep(double dt) = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    void OnStep(double) override {}

private:
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
public:
    [[nodiscard]] double Now() const override { return m_Now; }
    void OnStep(double dt) override { m_Now += dt; }
    void Advance(double dt) { m_Now += dt; }

private:
    double m_Now = 0;
};

}  // namespace engine
