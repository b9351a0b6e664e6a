// The lobby's friends pop-up as "Main" builds it:
//   - a friend list of 500 (100 of them online) filled into its rows, each row asking its last message (answered
//     in memory here, so the figure is the client's own work), then one frame. Target: under 20 ms.
//   - a chat page of 1,000 messages (the player's own and the friend's alternating) filled into its rows, then
//     one frame. Target: under 20 ms.
//   - a push on the client's own channel (WSClient) from the stateful local backend in this process: the frames,
//     stepped at 60 per second, from the arrival of a "/friend-request" until its notice is up. Target: one
//     frame. Beside it, for reading only: the frames until a "/send-message" push has reloaded the open chat,
//     which takes one read of the chat over loopback.
// Each build figure is the median of its runs, printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BuildFigures.hpp"
#include "backend/APIRequest.hpp"
#include "backend/WSClient.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/scenes/FriendsScreen.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonWriter.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/Profile.hpp"
#include "social/friends/FriendRepository.hpp"
#include "social/friends/FriendServices.hpp"

namespace {

namespace social = zk::Zentrik;
using namespace buildfigures;

constexpr double kTargetBuildMs = 20.0;
constexpr int kTargetPushFrames = 1;
constexpr int kFriends = 500;
constexpr int kOnline = 100;
constexpr int kMessages = 1000;
constexpr int kRuns = 15;
constexpr int kFrameBudget = 600;
constexpr float kFrame = 1.0f / 60.0f;

void Report(const char* what, double value, double target, const char* unit) {
    std::printf("%-44s %9.3f %s   (target < %.0f %s)%s\n", what, value, unit, target, unit,
                value < target ? "" : "   OVER");
}

localbackend::BackendOptions Stateful() {
    localbackend::BackendOptions options;
    options.mode = localbackend::BackendMode::Stateful;
    return options;
}

// The player's lobby: the pop-up built into "Main" with the player's channel connected.
class Lobby {
public:
    Lobby() : m_Backend(Stateful()) {
        engine::Preferences::Use(engine::PreferenceStore::OpenInMemory());
        m_Backend.Start();
        zk::ZentrikEnvironment::Use({m_Backend.BaseUrl(), m_Backend.WebSocketUrl(), "", ""});
        std::shared_ptr<localbackend::GameState> state = m_Backend.State();
        m_Me = state->SignUpGuest().tokens;
        m_Pal = state->SignUpGuest().tokens;
        state->ChangeNickname(m_Me.userId, "Me");
        state->ChangeNickname(m_Pal.userId, "Pal");
        state->Social().AcceptRequest(state->Social().AddRequest(m_Pal.userId, m_Me.userId).id);
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile,
                                                      zk::Profile::FromResponse(*state->Profile(m_Me.userId)));
        engine::Preferences::SetString("ws", m_Me.wsToken);
        zk::APIRequest::m_Cookie = "session=" + m_Me.session;
        m_Engine.Scenes().RegisterScene("Main", [this](engine::Scene& scene) { Build(scene); });
        m_Engine.Scenes().LoadScene("Main");
        m_Engine.Step(kFrame);
    }

    [[nodiscard]] bool Ready() const { return m_List && m_Chat && m_Client; }

    bool Connect() {
        engine::Task<void> connected = m_Client->InitWebSocket();
        for (int i = 0; i < kFrameBudget && !connected.IsCompleted(); ++i) Pace();
        return connected.IsCompleted() && zk::WSClient::Connected;
    }

    double BuildFriendList(const std::shared_ptr<social::FriendList>& friends) {
        const auto start = Clock::now();
        m_List->Initialize(friends);
        m_Engine.Step(kFrame);
        return Ms(Clock::now() - start);
    }

    double BuildChat(const std::shared_ptr<social::ChatMessageCollection>& page) {
        const auto start = Clock::now();
        m_Chat->Initialize(page);
        m_Engine.Step(kFrame);
        return Ms(Clock::now() - start);
    }

    [[nodiscard]] std::size_t FriendRows() const { return m_List->Items().size(); }
    [[nodiscard]] std::size_t ChatRows() const { return m_Chat->Rows().size(); }

    // The frames, at 60 per second, that the client steps after the push arrived until `seen` holds; -1 when
    // it never did. The push goes out just after a frame and is on the client's socket well before the next
    // one (loopback), so the first frame counted is the first the client could have handled it in.
    template <typename Pred>
    int FramesUntil(const std::string& route, const engine::json::JsonWriter& response, Pred seen) {
        m_Engine.Step(kFrame);
        m_Backend.State()->Pushes().Push(m_Me.userId, route, response);
        for (int frames = 1; frames <= kFrameBudget; ++frames) {
            Pace();
            if (seen()) return frames;
        }
        return -1;
    }

    [[nodiscard]] const localbackend::SessionTokens& Me() const { return m_Me; }
    [[nodiscard]] const localbackend::SessionTokens& Pal() const { return m_Pal; }
    localbackend::GameState& State() { return *m_Backend.State(); }

private:
    void Build(engine::Scene& scene) {
        m_Client = &scene.CreateGameObject("WSClient").AddComponent<zk::WSClient>();
        engine::GameObject& services = scene.CreateGameObject("Services");
        services.AddComponent<zk::APIRequest>();
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        engine::GameObject& canvas = content::parts::Screen(scene);
        content::BuildFriendsScreen(canvas, services, injector);
        m_List = canvas.GetComponentInChildren<social::FriendListController>(true);
        m_Chat = canvas.GetComponentInChildren<social::FriendChatController>(true);
        // The rows' previews are answered in memory: the build's figure is the client's own work.
        m_Memory = &services.AddComponent<social::MemoryFriendRepository>();
        if (auto* previews = injector.Get<social::LastChatMessageFinder>()) previews->m_FriendRepository = m_Memory;
        if (engine::Transform* popup = canvas.GetTransform().Find("FriendsPopup"))
            popup->GetGameObject().SetActive(true);
    }

    // One frame at the real rate of 60 per second: the time between two frames, then the frame.
    void Pace() {
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        m_Engine.Step(kFrame);
    }

    localbackend::LocalBackend m_Backend;
    engine::Engine m_Engine;
    localbackend::SessionTokens m_Me;
    localbackend::SessionTokens m_Pal;
    zk::WSClient* m_Client = nullptr;
    social::FriendListController* m_List = nullptr;
    social::FriendChatController* m_Chat = nullptr;
    social::MemoryFriendRepository* m_Memory = nullptr;
};

std::shared_ptr<social::FriendList> Friends() {
    std::vector<social::FriendPtr> friends;
    for (int i = 0; i < kFriends; ++i)
        friends.push_back(std::make_shared<social::Friend>("rel-" + std::to_string(i), "user-" + std::to_string(i),
                                                           "Friend " + std::to_string(i),
                                                           i % (kFriends / kOnline) == 0));
    return std::make_shared<social::FriendList>(std::move(friends));
}

std::shared_ptr<social::ChatMessageCollection> Chat(const std::string& me) {
    auto pal = std::make_shared<social::Friend>("rel", "pal", "Pal", true);
    std::vector<social::ChatMessagePtr> messages;
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(std::make_shared<social::ChatMessage>(
            i % 2 ? me : "pal", "message number " + std::to_string(i), 1767225600 + 60 * i));
    return std::make_shared<social::ChatMessageCollection>(std::move(messages), pal);
}

}  // namespace

int main() {
    Lobby lobby;
    if (!lobby.Ready() || !lobby.Connect()) {
        std::fprintf(stderr, "the lobby's friends pop-up did not come up, or its channel did not connect\n");
        return 1;
    }

    const auto friends = Friends();
    const auto chat = Chat(lobby.Me().userId);
    lobby.BuildFriendList(friends);  // warm-up: first-use tables and allocations
    lobby.BuildChat(chat);
    std::vector<double> listRuns;
    std::vector<double> chatRuns;
    for (int i = 0; i < kRuns; ++i) {
        listRuns.push_back(lobby.BuildFriendList(friends));
        chatRuns.push_back(lobby.BuildChat(chat));
    }
    const bool listFilled = lobby.FriendRows() == static_cast<std::size_t>(kFriends);
    const bool chatFilled = lobby.ChatRows() == static_cast<std::size_t>(kMessages);

    int noticeFrames = -1;
    {
        bool noticed = false;
        const auto listener = zk::NotificationBridge::Instance().Listen(
            [&noticed](const std::string& title, const std::string&, std::optional<bool>,
                       const zk::NotificationActionPtr&) { noticed = noticed || title == "Friend request"; });
        noticeFrames = lobby.FramesUntil("/friend-request",
                                         engine::json::JsonWriter()
                                             .Add("userId", lobby.Me().userId)
                                             .Add("friendRelationId", "rel-bench")
                                             .Add("requesterUserId", lobby.Pal().userId)
                                             .Add("requesterNickname", "Pal"),
                                         [&noticed] { return noticed; });
        zk::NotificationBridge::Instance().Unlisten(listener);
    }

    // The open chat with the friend, then a message of the friend's and its push.
    social::ReceiveMessageService::SelectedFriend =
        std::make_shared<social::Friend>("", lobby.Pal().userId, "Pal", true);
    lobby.State().Social().AddMessage(lobby.Pal().userId, lobby.Me().userId, "hello", 1767225600);
    const int chatFrames =
        lobby.FramesUntil("/send-message", engine::json::JsonWriter().Add("from", lobby.Pal().userId),
                          [&lobby] { return lobby.ChatRows() == 1; });

    std::printf("friends pop-up (median of %d builds; %d friends, %d online; %d messages)\n", kRuns, kFriends, kOnline,
                kMessages);
    Report("build a friend list of 500", Median(listRuns), kTargetBuildMs, "ms");
    Report("build a chat of 1,000 messages", Median(chatRuns), kTargetBuildMs, "ms");
    std::printf("%-44s %9d frames (target <= %d frame)%s\n", "a request push until its notice", noticeFrames,
                kTargetPushFrames, noticeFrames >= 1 && noticeFrames <= kTargetPushFrames ? "" : "   OVER");
    std::printf("%-44s %9d frames (one chat read over loopback; no target)\n", "a chat push until the chat shows it",
                chatFrames);
    return listFilled && chatFilled && noticeFrames > 0 && chatFrames > 0 ? 0 : 1;
}
