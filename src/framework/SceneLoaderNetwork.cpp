/*
 * Keeps one process-wide implementation of the room-wide loads and hands it out through Current,
 * falling back to a default that logs and returns false. Callers therefore never have to test for
 * a missing service.
 */
#include "framework/SceneLoaderNetwork.hpp"

#include "engine/Log.hpp"

namespace zk {

namespace {
// A function-local static is built on first use, so Install works even when called during static
// initialisation.
std::shared_ptr<SceneLoaderNetwork>& Installed() {
    static std::shared_ptr<SceneLoaderNetwork> installed;
    return installed;
}
}  // namespace

SceneLoaderNetwork& SceneLoaderNetwork::Current() {
    static UnavailableSceneLoaderNetwork unavailable;
    auto& installed = Installed();
    return installed ? *installed : static_cast<SceneLoaderNetwork&>(unavailable);
}

void SceneLoaderNetwork::Install(std::shared_ptr<SceneLoaderNetwork> implementation) {
    // Replacing drops this holder's share of the previous implementation, so a reference obtained
    // from Current should not be kept across an Install.
    Installed() = std::move(implementation);
}

bool UnavailableSceneLoaderNetwork::LoadLevel(const std::string& levelName) {
    engine::Log::Error("[scenes] the room-wide load of scene '" + levelName +
                       "' is refused: no room service is connected");
    return false;
}

bool UnavailableSceneLoaderNetwork::LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode,
                                                         bool) {
    engine::Log::Error("[scenes] the room-wide load of addressable scene '" + levelName +
                       "' is refused: no room service is connected");
    return false;
}

}  // namespace zk
