/*
 * Wires two servers together in both directions. The backend is built first because its state
 * supplies the session lookup and match store that the room server's options need; once the room
 * server exists, callbacks are registered so that the state can open rooms and end sessions on it.
 * Those callbacks hold a plain pointer to the room server, so the destructor detaches them while
 * it is still alive. Starting goes backend then rooms, and stopping goes in reverse.
 */
#include "localbackend/LocalServices.hpp"

#include <utility>

#include "engine/Log.hpp"
#include "localbackend/TestCertificates.hpp"
#include "localbackend/rooms/match/MatchLogic.hpp"
#include "localbackend/state/GameState.hpp"
#include "localbackend/state/MatchStore.hpp"

namespace localbackend {

LocalServices::LocalServices(LocalServicesOptions options) {
    const bool https = options.https || !options.caFile.empty();
    const TestCertificates* certificates = nullptr;
    // Set under the same conditions that guard its uses below: a CA file path already implies
    // https, so the pointer is never null where it is dereferenced.
    if (https || options.roomTlsPort) certificates = &TestCertificates::Shared();
    if (https) options.backend.https = certificates->Server();
    if (!options.caFile.empty()) certificates->WriteCaFile(options.caFile);
    if (options.roomTlsPort) {
        options.rooms.tls = certificates->Server();
        options.rooms.tlsPort = *options.roomTlsPort;
    }
    // Both ports' connections come out of the process's descriptors: each keeps clear of the other's cap.
    options.backend.descriptorsElsewhere = options.rooms.limits.connections;
    // Both caps must be read before options.backend and options.rooms are moved from.
    options.rooms.descriptorsElsewhere = options.backend.maxConnections;
    m_Backend = std::make_unique<LocalBackend>(std::move(options.backend));
    m_State = m_Backend->State();
    if (std::shared_ptr<GameState> state = m_State) {
        options.rooms.sessionUser = [state](const std::string& token) { return state->SessionUser(token); };
        // With a caller's own factory m_Matches stays null, and no room opener is installed below.
        if (!options.rooms.logicFactory) {
            m_Matches = MatchStore::Of(state);
            options.rooms.logicFactory = rooms::match::MatchLogicFactory(m_Matches, options.matchRules);
        }
    } else {
        options.rooms.sessionUser = [](const std::string&) { return std::optional<std::string>(); };
        engine::Log::Warning("[rooms] scripted mode: the room server refuses every session");
    }
    m_Rooms = std::make_unique<rooms::RoomServer>(std::move(options.rooms));
    // The queue's matches get their rooms on this server.
    if (m_Matches) {
        rooms::RoomServer* roomServer = m_Rooms.get();
        m_Matches->SetRoomOpener(
            [roomServer](const std::string& id, const engine::rooms::RoomMap& props, int places, int ttl) {
                return roomServer->OpenRoom(id, props, places, ttl);
            });
    }
    // A session that ends takes its room connections with it.
    if (m_State) {
        rooms::RoomServer* roomServer = m_Rooms.get();
        m_SessionListener =
            m_State->AddSessionEndListener([roomServer](const std::string& token) { roomServer->EndSession(token); });
    }
}

LocalServices::~LocalServices() {
    // The state and match store are shared and can outlive this object, so neither may keep a
    // callback pointing at the room server.
    if (m_Matches) m_Matches->SetRoomOpener(nullptr);
    Stop();
    if (m_State) m_State->RemoveSessionEndListener(m_SessionListener);
}

void LocalServices::Start() {
    m_Backend->Start();
    m_Rooms->Start();
    m_Running = true;
}

void LocalServices::Stop() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Stop.
    if (!m_Running) return;
    m_Rooms->Stop();
    m_Backend->Stop();
    m_Running = false;
}

}  // namespace localbackend
