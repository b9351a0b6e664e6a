#pragma once
// The endpoint settings of the whole client: the REST base address, the WebSocket channel's address, the
// room service's "version" and the diagnostic endpoint. Fixed at start: read once, on first use, from the
// defaults, then the settings file, then the environment; nothing changes them while the game runs.
//
//   settings file (ZK_SETTINGS, else settings.ini in the app's data folder), one "key = value" a line:
//     api = https://game.example.com:444        environment: ZK_API
//     ws = wss://game.example.com:9092          environment: ZK_WS
//     roomServiceVersion = 1                    environment: ZK_ROOM_SERVICE_VERSION
//     registerEventUrl = https://...             environment: ZK_REGISTER_EVENT_URL
//     roomServicePort = 5055                    environment: ZK_ROOM_SERVICE_PORT
//     roomServiceFallback = rooms.example.com   environment: ZK_ROOM_SERVICE_FALLBACK
//     reconnectProbeUrl = https://...            environment: ZK_RECONNECT_PROBE_URL
//   "#" starts a comment line. A bad line or value is logged ("[settings]") and the earlier value stays.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

struct EndpointSettings {
    // REST base address, an http or https origin (and optional path) without a trailing slash.
    std::string api;
    // The WebSocket channel, a ws or wss URL.
    std::string ws;
    // The "version" value of the room service's custom authentication.
    std::string roomServiceVersion;
    // The diagnostic endpoint's full address; empty: the origin of `api` followed by "/register-event".
    std::string registerEventUrl;
    // The port of every region's room server (the regions name the host alone), 1 to 65535.
    std::string roomServicePort{};
    // The room server the game falls back to when the chosen region's cannot be reached or no region
    // answers: a host name or address.
    std::string roomServiceFallback{};
    // The address the reconnection's internet probe asks (a GET); empty: the origin of `api` followed by "/".
    std::string reconnectProbeUrl{};
};

class ZentrikEnvironment {
public:
    ZentrikEnvironment() = delete;

    // The backend host of the defaults: the local backend of the default run.
    static constexpr const char* kDefaultHost = "localhost";
    // The room service's port in every region.
    static constexpr std::uint16_t kDefaultRoomPort = 5055;

    [[nodiscard]] static const std::string& api();
    [[nodiscard]] static const std::string& ws();
    [[nodiscard]] static const std::string& roomServiceVersion();
    [[nodiscard]] static std::uint16_t roomServicePort();
    [[nodiscard]] static const std::string& roomServiceFallback();
    // The diagnostic endpoint's address (ServerEventDispatcher's m_Url).
    [[nodiscard]] static std::string registerEventUrl();
    // The reconnection probe's address.
    [[nodiscard]] static std::string reconnectProbeUrl();
    // The support form handler: the origin of api followed by "/submit.php" (the local backend serves it).
    [[nodiscard]] static std::string supportUrl();

    // "https://localhost:444", "wss://localhost:9092", "1", the event address derived from api, room port
    // 5055 and the fallback room server "localhost".
    [[nodiscard]] static EndpointSettings Defaults();
    // The defaults, then the settings file, then the environment (what the first use installs).
    [[nodiscard]] static EndpointSettings Load();
    // Applies "key = value" lines to `settings`; `source` names the text in log lines.
    static void ApplySettingsText(std::string_view text, std::string_view source, EndpointSettings& settings);
    // Installs settings before the first request (the start-up of a test pointing at its local backend).
    // An empty value keeps its default; one that is not a valid address is refused with an error line.
    static void Use(const EndpointSettings& settings);
    // Forgets the installed settings: the next use loads them again, as the first use of a new process does.
    static void Forget();
};

}  // namespace zk
