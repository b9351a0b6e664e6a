#pragma once
// Several players against one stateful local backend: each with its own account, its own push channel (a real
// WebSocket to the backend, connected as that account) and its session made the client's cookie while it acts.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "backend/WSClient.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/net/WebSocket.hpp"
#include "support/BackendFixture.hpp"

namespace socialtest {

struct Push {
    std::string route;
    nlohmann::json response;
};

class Player {
public:
    localbackend::SessionTokens tokens;
    std::string nickname;
    std::unique_ptr<engine::WebSocket> channel;
    std::vector<Push> pushes;
    bool connected = false;

    [[nodiscard]] const std::string& Id() const { return tokens.userId; }
    // The pushes of one route, in arrival order.
    [[nodiscard]] std::vector<nlohmann::json> Of(const std::string& route) const;
    [[nodiscard]] std::size_t Count(const std::string& route) const { return Of(route).size(); }
};

class SocialFixture : public testsupport::BackendFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new guest with that nickname, its push channel connected (the "/connect" answer arrived).
    Player& NewPlayer(const std::string& nickname, bool connect = true);
    void Connect(Player& player);
    // The player's session is the client's cookie from now on.
    void ActAs(const Player& player);
    // Drains every channel; true once pred holds (frames stepped, a failure guard only).
    bool Until(const std::function<bool()>& pred, int maxFrames = 20000);
    // A request from `from` accepted by `to`, through the REST routes.
    void BefriendOver(Player& from, Player& to);
    // The same for a player whose channel is not connected (its request is read from the backend).
    void BefriendOverWithoutChannel(Player& from, Player& to);
    // The player's profile as the lobby shares it (removed again after the test).
    void ShareProfileOf(const Player& player);
    // The lobby of `me` as the client opens it: its profile shared, its WebSocket token stored, its session the
    // cookie, and the scene "Main" (beside the fixture's) with a WSClient, then whatever `build` adds. The
    // client's channel is connected when this returns.
    zk::WSClient& OpenLobbyOf(Player& me, const std::function<void(engine::Scene&)>& build);
    // A form POST as the current player; the answer's HTTP-level status is the body's statusCode.
    int PostAs(const Player& player, const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& form);

    engine::Scene* scene = nullptr;
    engine::GameObject* services = nullptr;
    zk::APIRequest* request = nullptr;
    std::vector<std::unique_ptr<Player>> players;
};

}  // namespace socialtest
