#pragma once
// A fresh engine on a virtual clock with in-memory preferences, and helpers to build scenes and step time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace testsupport {

struct LogLine {
    engine::LogType type;
    std::string text;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Engine& Engine() { return *m_Engine; }
    engine::SceneManager& Scenes() { return m_Engine->Scenes(); }

    // Registers a scene under `name` and loads it; returns once the load has been carried out.
    engine::Scene& LoadScene(const std::string& name, engine::SceneBuilder builder,
                             engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
    // An empty scene named "Test", loaded, for tests that only need somewhere to put objects.
    engine::Scene& EmptyScene() { return LoadScene("Test", [](engine::Scene&) {}); }

    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) m_Engine->Step(dt);
    }
    void Seconds(float seconds, float dt = kFrame) { m_Engine->StepSeconds(seconds, dt); }
    // Steps until pred holds; false when the frame budget ran out.
    bool Until(const std::function<bool()>& pred, int maxFrames = 600) { return m_Engine->StepUntil(pred, maxFrames); }

    // Every log line since SetUp; Errors() only those of type Error, Assert or Exception.
    const std::vector<LogLine>& LogLines() const { return m_Log; }
    std::vector<std::string> Errors() const;
    bool Logged(const std::string& fragment) const;

    static constexpr float kFrame = 1.0f / 60.0f;

private:
    std::unique_ptr<engine::Engine> m_Engine;
    std::vector<LogLine> m_Log;
    engine::EventToken m_LogToken = 0;
};

}  // namespace testsupport
