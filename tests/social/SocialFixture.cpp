/*
 * Plays several accounts at once against one local backend from a single process. An account is
 * signed up directly in the backend's state and can then open its own WebSocket, whose frames are
 * kept as pushes to be read by route. Frames get there only while Until runs, because it drains
 * the channels before it looks at its condition. REST calls share one request component and one
 * static cookie, so ActAs has to precede a call for a different player, and its choice holds until
 * the next one.
 */
#include "SocialFixture.hpp"

#include "backend/HttpException.hpp"
#include "engine/Preferences.hpp"
#include "engine/json/JsonWriter.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"

namespace socialtest {

std::vector<nlohmann::json> Player::Of(const std::string& route) const {
    std::vector<nlohmann::json> out;
    for (const Push& push : pushes)
        if (push.route == route) out.push_back(push.response);
    return out;
}

void SocialFixture::SetUp() {
    BackendFixture::SetUp();
    scene = &LoadCatalogueScene();
    services = &scene->CreateGameObject("Services");
    request = &services->AddComponent<zk::APIRequest>();
}

void SocialFixture::TearDown() {
    zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
    // The channels' callbacks hold plain pointers to their players, so each channel goes while its
    // player still exists and the backend still runs.
    for (std::unique_ptr<Player>& player : players)
        if (player->channel) player->channel.reset();
    players.clear();
    BackendFixture::TearDown();
}

Player& SocialFixture::NewPlayer(const std::string& nickname, bool connect) {
    localbackend::SignInResult signedIn = state->SignUpGuest();
    EXPECT_TRUE(signedIn);
    auto player = std::make_unique<Player>();
    player->tokens = signedIn.tokens;
    player->nickname = nickname;
    EXPECT_TRUE(state->ChangeNickname(player->Id(), nickname));
    // The player has to be in the list before Connect, since Until drains only listed players and
    // the "/connect" answer would otherwise never be seen. The unique_ptr keeps its address fixed
    // when the vector grows, which the returned reference and the callbacks depend on.
    players.push_back(std::move(player));
    Player& made = *players.back();
    if (connect) Connect(made);
    return made;
}

void SocialFixture::Connect(Player& player) {
    player.channel = std::make_unique<engine::WebSocket>(backend.WebSocketUrl("/"));
    Player* target = &player;
    player.channel->OnOpen.Add([target] {
        target->channel->SendText(
            engine::json::JsonWriter()
                .Add("route", "/connect")
                .Add("body",
                     engine::json::JsonWriter().Add("userId", target->Id()).Add("wsToken", target->tokens.wsToken))
                .ToString());
    });
    player.channel->OnMessage.Add([target](const engine::WebSocketMessage& message) {
        // With exceptions turned off, text that is not JSON gives a discarded value; that is no
        // object, so the next line drops it.
        nlohmann::json frame = nlohmann::json::parse(message.Text(), nullptr, false);
        if (!frame.is_object() || !frame.contains("route")) return;
        const std::string route = frame["route"].get<std::string>();
        // The answer to the sign-on only sets the flag and is not kept, so it never appears among
        // the pushes a test counts.
        if (route == "/connect") {
            target->connected = true;
            return;
        }
        target->pushes.push_back({route, frame.value("response", nlohmann::json::object())});
    });
    player.channel->Connect();
    ASSERT_TRUE(Until([target] { return target->connected; })) << player.nickname << " never connected";
}

void SocialFixture::ActAs(const Player& player) { zk::APIRequest::m_Cookie = "session=" + player.tokens.session; }

void SocialFixture::ShareProfileOf(const Player& player) {
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile,
                                                  zk::Profile::FromResponse(*state->Profile(player.Id())));
}

zk::WSClient& SocialFixture::OpenLobbyOf(Player& me, const std::function<void(engine::Scene&)>& build) {
    ShareProfileOf(me);
    engine::Preferences::SetString("ws", me.tokens.wsToken);
    ActAs(me);
    // The scene keeps its builder, so the builder holds its own copies.
    auto client = std::make_shared<zk::WSClient*>(nullptr);
    LoadScene(
        "Main",
        [client, build](engine::Scene& lobby) {
            *client = &lobby.CreateGameObject("WSClient").AddComponent<zk::WSClient>();
            build(lobby);
        },
        engine::LoadSceneMode::Additive);
    // The builder has filled in the pointer during LoadScene; before that it is null.
    Await((*client)->InitWebSocket());
    return **client;
}

bool SocialFixture::Until(const std::function<bool()>& pred, int maxFrames) {
    return UntilIo(
        [&] {
            for (std::unique_ptr<Player>& player : players)
                if (player->channel) player->channel->DispatchMessageQueue();
            return pred();
        },
        maxFrames);
}

int SocialFixture::PostAs(const Player& player, const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
    ActAs(player);
    engine::WebForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    try {
        engine::Task<std::shared_ptr<zk::APIResponse>> pending = request->Post<zk::APIResponse>(path, std::move(form));
        std::shared_ptr<zk::APIResponse> answer = Await(pending);
        // No answer counts as 0, which no check for 200 can take for success. An error status
        // arrives as an exception and is returned as a number too, so callers compare one value in
        // both cases.
        return answer ? answer->statusCode : 0;
    } catch (const zk::HttpException& e) {
        return static_cast<int>(e.StatusCode());
    }
}

void SocialFixture::BefriendOver(Player& from, Player& to) {
    ASSERT_EQ(PostAs(from, "/friend/send-userid", {{"userId", to.Id()}}), 200);
    ASSERT_TRUE(Until([&] { return to.Count("/friend-request") > 0; }));
    // The last entry is the newest request to have arrived, in case `to` had others before.
    const std::string relation = to.Of("/friend-request").back().at("friendRelationId").get<std::string>();
    ASSERT_EQ(PostAs(to, "/friend/accept", {{"friendRelationId", relation}}), 200);
}

void SocialFixture::BefriendOverWithoutChannel(Player& from, Player& to) {
    ASSERT_EQ(PostAs(from, "/friend/send-userid", {{"userId", to.Id()}}), 200);
    // Without a push to name the relation, exactly one open request is required, so there is no
    // doubt which one is accepted.
    std::vector<localbackend::FriendRelation> requests = state->Social().IncomingRequests(to.Id());
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(PostAs(to, "/friend/accept", {{"friendRelationId", requests[0].id}}), 200);
}

}  // namespace socialtest
