#pragma once
// The local backend with its room server beside it, wired together: the room server lets in the live sessions
// of the stateful backend as their accounts and drops the room connections of a session that ends (sign-out,
// renewal, a deleted account); every room plays a whole match (unless the options bring their own logic) and
// reports it to the match store that "/match/claimv2" pays out of. The `localbackend` executable and the `zentrik` client's default run (its
// backend in the same process) both start it so.
//
//   localbackend::LocalServicesOptions options;
//   options.backend.mode = localbackend::BackendMode::Stateful;
//   options.rooms.port = 0;                                  // the system picks
//   localbackend::LocalServices services(std::move(options));
//   services.Start();                                        // throws when a port cannot be bound
//   services.Backend().BaseUrl(); services.Rooms().Port();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "localbackend/LocalBackend.hpp"
#include "localbackend/rooms/RoomServer.hpp"
#include "localbackend/rooms/RoomServerOptions.hpp"

namespace localbackend {

class GameState;
class MatchStore;
namespace rooms::match {
struct MatchRules;
}

struct LocalServicesOptions {
    BackendOptions backend;
    // The room server's options; its sessionUser is set from the backend's state (the scripted mode has
    // none, so the room server then refuses everyone).
    rooms::RoomServerOptions rooms;
    // Serve HTTPS too, with the generated "localhost" certificate.
    bool https = false;
    // Writes the generated certificate authority here for a client to trust (implies https).
    std::string caFile;
    // An encrypted room listener on this port (0: the system picks), with the generated certificate.
    std::optional<std::uint16_t> roomTlsPort;
    // The rules the rooms' matches play by (shorter times in tests); null: MatchRules::Default().
    std::shared_ptr<const rooms::match::MatchRules> matchRules;
};

class LocalServices {
public:
    explicit LocalServices(LocalServicesOptions options);
    ~LocalServices();  // stops
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    // Binds and starts both; throws when a port cannot be bound.
    void Start();
    void Stop();

    LocalBackend& Backend() { return *m_Backend; }
    rooms::RoomServer& Rooms() { return *m_Rooms; }
    // The stateful mode's state; null in the scripted mode.
    [[nodiscard]] std::shared_ptr<GameState> State() const { return m_State; }

private:
    std::unique_ptr<LocalBackend> m_Backend;
    std::shared_ptr<GameState> m_State;
    std::shared_ptr<MatchStore> m_Matches;
    std::unique_ptr<rooms::RoomServer> m_Rooms;
    std::size_t m_SessionListener = 0;
    bool m_Running = false;
};

}  // namespace localbackend
