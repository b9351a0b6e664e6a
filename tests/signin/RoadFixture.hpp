#pragma once
// The client's scenes from start-up to the lobby in the test process, against the stateful local backend
// and its room server on loopback (real sockets), with a real preferences file, fresh SDK stand-ins and the
// engine on the virtual clock. It hears every notification the player would see.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdk/AnalyticsSdk.hpp"
#include "engine/sdk/AttributionSdk.hpp"
#include "engine/sdk/SocialSdk.hpp"
#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"
#include "support/EngineFixture.hpp"

namespace testsupport {

class RoadFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The name of the active scene ("" when none).
    std::string Active();
    // Steps frames (1 ms of real time between them) until the scene is active.
    bool UntilScene(const std::string& name, int maxFrames = 6000);
    bool UntilIo(const std::function<bool()>& pred, int maxFrames = 6000);
    // Steps until the virtual clock has moved on by `seconds`, pausing for the sockets between frames.
    void IoSeconds(float seconds);
    // The object at the path exists and is active in its hierarchy.
    static bool Shown(const std::string& path);
    static bool Click(const std::string& path);
    static bool Type(const std::string& path, const std::string& text);
    // The text of the Text widget at the path.
    static std::string TextAt(const std::string& path);

    // A launch: the start-up scene "Intro", which hands over to "Initial" on the first run, else to "Auth".
    void StartUp();
    // A first run as far as "Auth": "Initial" with its language and automatic region choice.
    void ThroughFirstRun();
    // The stored values a returning guest has: the first run done, a region, and the session of a new guest
    // account in the backend ("remember" on). Returns the account's user id.
    std::string StoreReturningGuest();

    // Titles of the notifications sent (the keys, for those sent as localisation keys), in order.
    std::vector<std::string> notices;
    // Their messages (the keys, for localised ones), in the same order.
    std::vector<std::string> noticeMessages;
    // The diagnostic events the backend received, as "event description".
    [[nodiscard]] std::vector<std::string> Diagnostics() const;
    [[nodiscard]] int DiagnosticCount(const std::string& event) const;
    // Requests of the game's endpoints with this path.
    [[nodiscard]] int RequestsTo(const std::string& path) const;

    localbackend::LocalBackend& Backend() { return services->Backend(); }

    std::unique_ptr<localbackend::LocalServices> services;
    std::shared_ptr<localbackend::GameState> state;
    std::filesystem::path dataDir;
    std::shared_ptr<engine::StandInAnalyticsSdk> analytics;
    std::shared_ptr<engine::StandInSocialSdk> social;
    std::shared_ptr<engine::StandInAttributionSdk> attribution;
};

}  // namespace testsupport
