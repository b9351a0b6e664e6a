/*
 * Joins a service, which holds the rooms, to a transport, which listens on the ports, and runs one
 * sweeper thread that gives the service its ticks and sweeps. The constructor divides the options
 * between the two and works out the thread's periods. Start brings up the transport and then the
 * sweeper; Stop ends the sweeper, then the transport, and clears the service last. Most other
 * methods just forward to one of the two.
 */
#include "localbackend/rooms/RoomServer.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "engine/rooms/RoomMessage.hpp"
#include "engine/rooms/RoomProtocol.hpp"
#include "localbackend/rooms/RoomService.hpp"
#include "localbackend/rooms/RoomTransport.hpp"

namespace localbackend::rooms {

RoomServer::RoomServer(RoomServerOptions options) {
    using std::chrono::milliseconds;
    milliseconds idle = options.idleTimeout;
    // A quarter of the idle timeout, held between 10 and 250 ms: 100 ms gives 25, while 10000 ms
    // would give 2500 and is cut to 250.
    m_SweepPeriod =
        idle.count() > 0 ? std::clamp<milliseconds>(idle / 4, milliseconds(10), milliseconds(250)) : milliseconds(250);
    // The sweeper wakes once per tick and checks then whether a sweep is due, so a tick may not be
    // longer than the sweep period.
    m_TickPeriod = std::clamp<milliseconds>(options.logicTick, milliseconds(1), m_SweepPeriod);
    RoomTransportOptions transport;
    transport.port = options.port;
    transport.tls = options.tls;
    transport.tlsPort = options.tlsPort;
    transport.threads = options.threads;
    transport.sendQueueBytes = options.limits.sendQueueBytes;
    transport.maxMessageBytes = engine::rooms::kMaxRoomMessageBytes;
    transport.authenticationBytes = options.limits.authenticationBytes;
    transport.addressQueueBytes = options.limits.addressQueueBytes;
    transport.serverQueueBytes = options.limits.serverQueueBytes;
    transport.connectionsPerAddress = options.limits.connectionsPerAddress;
    transport.connections = options.limits.connections;
    transport.descriptorsElsewhere = options.descriptorsElsewhere;
    // The hook is copied because options is moved into the service below; whatever the transport
    // needs must be read before that move.
    transport.log = [hook = options.log](const std::string& line) {
        engine::Log::Error(line);
        if (hook) hook(line);
    };
    m_Service = std::make_unique<RoomService>(std::move(options));
    m_Transport = std::make_unique<RoomTransport>(std::move(transport), *m_Service);
}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Start() {
    m_Transport->Start();
    // A second Start keeps the running sweeper, since assigning over a joinable thread would
    // terminate the process.
    if (m_Sweeper.joinable()) return;
    {
        std::lock_guard lock(m_SweeperMutex);
        m_SweeperStop = false;
    }
    m_Sweeper = std::thread([this] {
        auto nextSweep = std::chrono::steady_clock::now() + m_SweepPeriod;
        std::unique_lock lock(m_SweeperMutex);
        while (!m_SweeperStop) {
            m_SweeperWake.wait_for(lock, m_TickPeriod);
            if (m_SweeperStop) break;
            // Ticks and sweeps run without the mutex, so StopSweeper can set its flag meanwhile.
            // The loop condition sees it after relocking, even if the notification came while
            // nobody waited.
            lock.unlock();
            m_Service->Tick();
            if (std::chrono::steady_clock::now() >= nextSweep) {
                m_Service->Sweep();
                nextSweep = std::chrono::steady_clock::now() + m_SweepPeriod;
            }
            lock.lock();
        }
    });
}

void RoomServer::StopSweeper() {
    if (!m_Sweeper.joinable()) return;
    {
        std::lock_guard lock(m_SweeperMutex);
        // Set under the mutex so that it cannot fall between the sweeper's check and its wait,
        // where the wake-up would be missed.
        m_SweeperStop = true;
    }
    m_SweeperWake.notify_all();
    m_Sweeper.join();
}

// The sweeper is joined first, so no tick or sweep is running when the service is cleared. The
// destructor comes through here too, also after an explicit Stop.
void RoomServer::Stop() {
    StopSweeper();
    m_Transport->Stop();
    m_Service->Clear();
}

std::uint16_t RoomServer::Port() const { return m_Transport->Port(); }
std::uint16_t RoomServer::TlsPort() const { return m_Transport->TlsPort(); }

std::string RoomServer::Url() const {
    return "ws://127.0.0.1:" + std::to_string(Port()) + engine::rooms::kRoomServicePath;
}

std::string RoomServer::TlsUrl() const {
    return "wss://localhost:" + std::to_string(TlsPort()) + engine::rooms::kRoomServicePath;
}

void RoomServer::EndSession(const std::string& sessionToken) { m_Service->EndSession(sessionToken); }

void RoomServer::DropUser(const std::string& userId) { m_Service->DropUser(userId); }

bool RoomServer::OpenRoom(const std::string& name, const engine::rooms::RoomMap& props, int maxPlayers,
                          int emptyTtlMs) {
    return m_Service->OpenRoom(name, props, maxPlayers, emptyTtlMs);
}

std::vector<std::string> RoomServer::RoomNames() const { return m_Service->RoomNames(); }

std::vector<int> RoomServer::InactiveActors(const std::string& roomName) const {
    return m_Service->InactiveActors(roomName);
}

std::size_t RoomServer::ConnectionCount() const { return m_Service->ConnectionCount(); }

std::size_t RoomServer::ConnectionCap() const { return m_Transport->ConnectionCap(); }

}  // namespace localbackend::rooms
