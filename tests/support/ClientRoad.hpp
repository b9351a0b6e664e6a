// Whole `zentrik` processes driven by presenter scripts against one local backend and room server in the
// test process (stateful, on a temporary data folder), with the match rules the test gives. Each client runs
// in a folder of its own under the test's folder (script.txt, out.txt, err.txt, data/); a failed test keeps
// the folder for a look. The executable's path comes from the area's ZK_APP_BINARY.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "localbackend/LocalServices.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "support/ClientProcess.hpp"

namespace testsupport {

// The local backend's rules with a short match: every mode's clock, and short waits before play and at its end.
inline std::shared_ptr<localbackend::rooms::match::MatchRules> ShortMatchRules(int matchSeconds) {
    auto rules =
        std::make_shared<localbackend::rooms::match::MatchRules>(localbackend::rooms::match::MatchRules::Default());
    for (auto& mode : rules->modes) mode.matchSeconds = matchSeconds;
    rules->timing.waitForPlayers = 3;
    rules->timing.endingCountdown = 3;
    return rules;
}

// A presenter script from a first launch to "Main" as a guest.
inline constexpr const char* kToLobby =
    "wait scene Initial 20\nclick Canvas/Language/Continue\nwait scene Auth 20\nclick Canvas/Modes/Guest\n"
    "wait scene Main 40\n";

// The end of a long text (a client's log), for a failure message.
inline std::string Tail(const std::string& text, std::size_t size = 3000) {
    return text.substr(text.size() > size ? text.size() - size : 0);
}

class ClientRoadTest : public ::testing::Test {
protected:
    // The match rules of the backend (none: its defaults).
    [[nodiscard]] virtual std::shared_ptr<const localbackend::rooms::match::MatchRules> Rules() const {
        return nullptr;
    }

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-road-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        localbackend::LocalServicesOptions options;
        options.backend.mode = localbackend::BackendMode::Stateful;
        options.backend.dataFolder = (m_Dir / "backend").string();
        options.rooms.port = 0;
        options.matchRules = Rules();
        m_Services = std::make_unique<localbackend::LocalServices>(std::move(options));
        m_Services->Start();
    }
    void TearDown() override {
        m_Services.reset();
        if (HasFailure()) {
            std::cerr << "the clients' outputs: " << m_Dir << "\n";
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }

    // Runs the client `name` with the script on its standard input until it quits (or `seconds` end it), in
    // the time zone named, else the test's own.
    ClientRun Client(const std::string& name, const std::string& script, int seconds,
                     const std::string& timeZone = {}) {
        return RunClient(ZK_APP_BINARY, m_Dir / name, script, seconds,
                         {"--backend", m_Services->Backend().BaseUrl(), "--ws", m_Services->Backend().WebSocketUrl(),
                          "--room-port", std::to_string(m_Services->Rooms().Port())},
                         timeZone);
    }

    // Whether a running client's output holds the text yet (the presenter flushes every screen it prints).
    [[nodiscard]] bool Shows(const std::string& name, const std::string& text) const {
        return ReadAll(m_Dir / name / "out.txt").find(text) != std::string::npos;
    }

    std::filesystem::path m_Dir;
    std::unique_ptr<localbackend::LocalServices> m_Services;
};

}  // namespace testsupport
