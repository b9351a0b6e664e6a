#pragma once
// The room-wide scene loads behind SceneLoader::LoadNetwork: loads that every client of the match room
// follows. The room service installs its implementation when it connects; until then the default refuses
// every load with an error line.
#include <memory>
#include <string>

#include "engine/SceneManager.hpp"

namespace zk {

class SceneLoaderNetwork {
public:
    SceneLoaderNetwork() = default;
    SceneLoaderNetwork(const SceneLoaderNetwork&) = delete;
    SceneLoaderNetwork& operator=(const SceneLoaderNetwork&) = delete;
    virtual ~SceneLoaderNetwork() = default;

    // A built-in scene by name, for the whole room. False when the load could not be started.
    virtual bool LoadLevel(const std::string& levelName) = 0;
    // An addressable scene by key, for the whole room, in the given mode and activation.
    virtual bool LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode mode, bool activateOnLoad) = 0;

    // The installed implementation, or the refusing default.
    static SceneLoaderNetwork& Current();
    // Installs the room service's implementation; nullptr puts the default back.
    static void Install(std::shared_ptr<SceneLoaderNetwork> implementation);
};

// What runs while no room service is there: an error line and no load.
class UnavailableSceneLoaderNetwork final : public SceneLoaderNetwork {
public:
    bool LoadLevel(const std::string& levelName) override;
    bool LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode mode, bool activateOnLoad) override;
};

}  // namespace zk
