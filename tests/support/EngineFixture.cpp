/*
 * Gives each test a new engine, in-memory preferences and empty shared data, and records the
 * engine's log messages in m_Log, which Errors and Logged search. LoadScene registers a scene,
 * loads it and hands it back ready for use.
 */
#include "support/EngineFixture.hpp"

#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"

namespace testsupport {

void EngineFixture::SetUp() {
    m_Engine = std::make_unique<engine::Engine>();
    engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
    zk::ClearAllSharedData();  // process-wide: what an earlier test stored must not leak into this one
    m_LogToken = engine::Log::OnMessage.Add([this](const std::string& text, const std::string&, engine::LogType type) {
        m_Log.push_back({type, text});
    });
}

void EngineFixture::TearDown() {
    // The engine goes while the log listener is still attached, so messages from its destruction
    // are recorded too.
    m_Engine.reset();
    engine::Log::OnMessage.Remove(m_LogToken);
    // Process-wide: a test's listeners capture its locals and must not outlive it.
    zk::NotificationBridge::Instance().Dispose();
}

engine::Scene& EngineFixture::LoadScene(const std::string& name, engine::SceneBuilder builder,
                                        engine::LoadSceneMode mode) {
    Scenes().RegisterScene(name, std::move(builder));
    Scenes().LoadScene(name, mode);
    // The scene is looked up after a single frame; if it isn't loaded by then, the helper throws.
    m_Engine->Step(kFrame);
    engine::Scene* scene = nullptr;
    // There is no early exit: when several loaded scenes share the name, the last in the list is
    // returned.
    for (engine::Scene* s : Scenes().LoadedScenes())
        if (s->Name() == name) scene = s;
    if (!scene) throw std::runtime_error("scene '" + name + "' did not load");
    return *scene;
}

std::vector<std::string> EngineFixture::Errors() const {
    std::vector<std::string> out;
    // Keeps whatever is neither a plain message nor a warning, so every other log type counts as
    // an error.
    for (const auto& line : m_Log)
        if (line.type != engine::LogType::Log && line.type != engine::LogType::Warning) out.push_back(line.text);
    return out;
}

bool EngineFixture::Logged(const std::string& fragment) const {
    for (const auto& line : m_Log)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace testsupport
