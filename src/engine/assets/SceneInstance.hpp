#pragma once
// An addressable scene as its load hands it out: the scene once activated, and the activation of a load
// that was started with activateOnLoad false.
#include <memory>
#include <string>

#include "engine/AsyncOperation.hpp"

namespace engine {

class Scene;

namespace detail {
struct SceneRecord;
}

class SceneInstance {
public:
    SceneInstance() = default;
    explicit SceneInstance(std::shared_ptr<detail::SceneRecord> record) : m_Record(std::move(record)) {}

    [[nodiscard]] bool IsValid() const { return static_cast<bool>(m_Record); }
    // The catalogue key the scene was loaded from ("" for an empty instance).
    [[nodiscard]] const std::string& Key() const;
    // The loaded scene; nullptr until it is activated, and again once it is unloaded.
    [[nodiscard]] Scene* GetScene() const;
    [[nodiscard]] bool IsActivated() const;
    // Opens the activation gate of the scene manager's load and returns that operation (its Completed notice
    // comes once the scene is active). Loads started with activateOnLoad true are already open. An empty
    // instance gives an operation that has already failed (and an error line).
    std::shared_ptr<AsyncOperation> ActivateAsync() const;
    // The scene manager's load behind this scene.
    [[nodiscard]] std::shared_ptr<AsyncOperation> Operation() const;

    friend bool operator==(const SceneInstance& a, const SceneInstance& b) { return a.m_Record == b.m_Record; }

private:
    std::shared_ptr<detail::SceneRecord> m_Record;
};

namespace detail {
// One addressable scene load: the scene manager's operation and, once it activated, the scene's handle.
struct SceneRecord {
    std::string key;
    std::shared_ptr<AsyncOperation> operation;
    int sceneHandle = 0;  // 0 until activated
    bool activated = false;
};
}  // namespace detail

}  // namespace engine
