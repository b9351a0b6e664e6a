/*
 * Holds the current platform as state of the running engine and derives the device kind from it.
 * Reads without an engine fall back to the build's default, while Set then does nothing. One table
 * serves name lookup in both directions.
 */
#include "engine/device/Platform.hpp"

#include <array>
#include <utility>

#include "engine/Engine.hpp"

namespace engine {

namespace {

struct PlatformState final : EngineSystem {
    RuntimePlatform platform = Platform::Default();
};

// A new RuntimePlatform value needs an entry here and a larger array size; otherwise Name gives
// "LinuxPlayer" for it and FromName cannot find it.
constexpr std::array<std::pair<RuntimePlatform, const char*>, 5> kNames{{
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
}};

}  // namespace

// Chosen at compile time, with a desktop in each branch, so a phone platform comes only from Set.
RuntimePlatform Platform::Default() {
#if defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

RuntimePlatform Platform::Current() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->System<PlatformState>().platform : Default();
}

void Platform::Set(RuntimePlatform platform) {
    if (Engine* engine = Engine::TryCurrent()) engine->System<PlatformState>().platform = platform;
}

bool Platform::IsMobilePlatform() {
    const RuntimePlatform p = Current();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

DeviceType Platform::GetDeviceType() { return IsMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop; }

const char* Platform::Name(RuntimePlatform platform) {
    for (const auto& [p, name] : kNames)
        if (p == platform) return name;
    return "LinuxPlayer";
}

bool Platform::FromName(std::string_view name, RuntimePlatform& platform) {
    for (const auto& [p, text] : kNames)
        if (name == text) {
            platform = p;
            return true;
        }
    return false;
}

}  // namespace engine
