#pragma once
// Pieces of the match tests: a receiver that writes down what it hears, and a fixture that gives each test
// its registrations back (the registry is the process's).
#include <cstdint>
#include <utility>
#include <vector>

#include "match/NetworkEventHandler.hpp"
#include "support/EngineFixture.hpp"

namespace matchtest {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

struct Listener {
    std::vector<RoomArray> heard;
    void Heard(const RoomArray& payload) { heard.push_back(payload); }
    zk::RoomEventCallback Callback() { return {this, &Listener::Heard}; }
};

class RegistryFixture : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        for (const auto& [code, callback] : m_Registered) zk::NetworkEventHandler::Unregister(code, callback);
        EngineFixture::TearDown();
    }

    // Registers for this test only.
    void Listen(std::uint8_t code, const zk::RoomEventCallback& callback) {
        zk::NetworkEventHandler::Register(code, callback);
        m_Registered.emplace_back(code, callback);
    }
    void Listen(std::uint8_t code, Listener& listener) { Listen(code, listener.Callback()); }

private:
    std::vector<std::pair<std::uint8_t, zk::RoomEventCallback>> m_Registered;
};

}  // namespace matchtest
