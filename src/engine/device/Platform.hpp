#pragma once
// What the device is: its platform and kind, as game code asks ("is this a phone?"). The platform is a
// setting of the running engine, the desktop this runs on unless set (tests and the app switch it to a
// phone); without an engine the default is read. Main thread only.
#include <string_view>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

enum class DeviceType { Unknown, Handheld, Console, Desktop };

class Platform {
public:
    Platform() = delete;

    // The desktop this was built for.
    static RuntimePlatform Default();
    [[nodiscard]] static RuntimePlatform Current();
    static void Set(RuntimePlatform platform);
    // Android or iOS.
    [[nodiscard]] static bool IsMobilePlatform();
    [[nodiscard]] static bool IsAndroid() { return Current() == RuntimePlatform::Android; }
    [[nodiscard]] static bool IsIOS() { return Current() == RuntimePlatform::IPhonePlayer; }
    // Handheld on a phone platform, Desktop otherwise.
    [[nodiscard]] static DeviceType GetDeviceType();
    [[nodiscard]] static bool IsHandheld() { return GetDeviceType() == DeviceType::Handheld; }
    [[nodiscard]] static bool IsDesktop() { return GetDeviceType() == DeviceType::Desktop; }

    // "LinuxPlayer", "Android", ...
    static const char* Name(RuntimePlatform platform);
    // The platform of that name; false (and nothing set) for an unknown one.
    static bool FromName(std::string_view name, RuntimePlatform& platform);
};

}  // namespace engine
