#pragma once
// The match loaders' tests: the local backend and a room server playing the match logic (the match server
// tests' fixture), the game's own room client (RoomClient::Default(), driven by the frame loop) signed in as
// a guest, a loader scene "NetworkLoader" carrying one loader form with its bar, scene loader, back button
// and room controller, and a small waiting map "MatchMaking" in the addressable catalogue whose only
// component resumes the room's message queue, as the waiting map's networked game does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/LoadingScreen.hpp"
#include "backend/RoomServicePump.hpp"
#include "characters/records/Character.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroesArmy.hpp"
#include "match/flow/GameStarterService.hpp"
#include "match/flow/RoomController.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace loadertest {

using engine::rooms::RoomClient;

// The waiting map's stand-in for the networked game: room messages flow again once it starts.
class ResumeRoomQueue final : public zk::Core {
protected:
    // Once, before the first update.
    void Start() override { zk::RoomController::Client().SetMessageQueueRunning(true); }
};

inline constexpr const char* kLocalTemplate = "SmartCharacter/SX/SX_04";
inline constexpr int kMode = 7;  // deathmatch: four places, everyone alone

class LoaderFixture : public matchtest::MatchServerFixture {
protected:
    void SetUp() override {
        MatchServerFixture::SetUp();
        engine::Addressables::Reset();
        engine::AssetCatalogue catalogue;
        catalogue.AddScene("MatchMaking", [](engine::Scene& scene) {
            scene.CreateGameObject("Game").AddComponent<ResumeRoomQueue>();
        });
        catalogue.AddScene("Main", [](engine::Scene& scene) { scene.CreateGameObject("Lobby"); });
        // Every plain character model a queued guest may bring.
        for (int model = 0; model <= 21; ++model) {
            const std::string code = (model < 10 ? "0" : "") + std::to_string(model);
            catalogue.AddTemplate("SmartCharacter/SX/SX_" + code,
                                  [](engine::GameObject& root) { root.SetName("Hero"); });
        }
        engine::Addressables::SetCatalogue(std::move(catalogue));

        auto mode = std::make_shared<zk::GameModeData>();
        mode->m_ModeId = kMode;
        zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
        // The character hero's asset 3 reads as "04"; no skin: "SX".
        auto hero = std::make_shared<zk::Zentrik::Hero>(
            "7", "Runner", "1", "", 0, false, nullptr,
            std::make_shared<zk::Zentrik::HeroGenetic>("100", "1", "3", "", ""), nullptr, nullptr);
        zk::SharedData<zk::Zentrik::HeroesArmy>::Instance().Store(
            zk::SharedDataKeys::Army, std::make_shared<zk::Zentrik::HeroesArmy>(hero, nullptr, nullptr, nullptr));
        m_Notice = zk::NotificationBridge::Instance().Listen(
            [this](const std::string& title, const std::string& message, std::optional<bool>,
                   const zk::NotificationActionPtr&) { notices.push_back(title + ": " + message); });
        zk::RoomController::SetClient(nullptr);
    }
    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(m_Notice);
        Rooms().Disconnect();
        UntilIo([] { return !RoomClient::Default().IsConnected(); }, 2000);
        MatchServerFixture::TearDown();
        engine::Addressables::Reset();
    }

    static RoomClient& Rooms() { return RoomClient::Default(); }

    // Signs a guest up and connects the game's room client with its session.
    void ConnectGame() {
        localbackend::SignInResult signedIn = state->SignUpGuest();
        ASSERT_TRUE(signedIn);
        userId = signedIn.tokens.userId;
        zk::APIRequest::m_Cookie = "session=" + signedIn.tokens.session;
        engine::Preferences::SetString("user_id", userId);
        zk::RoomServicePump::Ensure();
        Rooms().ConnectToMaster("127.0.0.1", server->Port(), "2.4.3",
                                roomtest::TestAuth(userId, signedIn.tokens.session));
        ASSERT_TRUE(UntilIo([] { return Rooms().IsConnectedAndReady(); }));
    }

    // The queue services of a loader, over the backend's REST side.
    template <typename L>
    void WireQueue(L& form, engine::Scene& scene) {
        scene.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
        auto& api = scene.CreateGameObject("API").AddComponent<zk::APIRequest>();
        auto& repository = scene.CreateGameObject("Matches").AddComponent<zk::APIMatchRepository>();
        repository.m_Request = &api;
        engine::GameObject& services = scene.CreateGameObject("Services");
        auto& finder = services.AddComponent<zk::QueueFinder>();
        finder.m_Repository = &repository;
        auto& byId = services.AddComponent<zk::QueueByIdFinder>();
        byId.m_Repository = &repository;
        auto& injector = services.AddComponent<zk::DependencyInjector>();
        injector.m_Injections = {engine::Ref<zk::Service>(&finder), engine::Ref<zk::Service>(&byId)};
        auto& queue = services.AddComponent<zk::GetMatchQueueService>();
        queue.m_DependencyInjector = &injector;
        auto& queueById = services.AddComponent<zk::GetMatchQueueByIdService>();
        queueById.m_DependencyInjector = &injector;
        form.m_GetMatchQueueService = &queue;
        form.m_GetMatchQueueByIdService = &queueById;
    }

    // Loads the loader scene with the form L set up by `setup` (its bar, scene loader, listener and back
    // button are wired first); returns the form.
    template <typename L>
    L& LoadLoader(const std::function<void(L&)>& setup = {}) {
        Scenes().RegisterScene("NetworkLoader", [this, setup](engine::Scene& scene) {
            scene.CreateGameObject("Rooms").AddComponent<zk::RoomController>();
            scene.CreateGameObject("Caches").AddComponent<zk::AddressablesCache>();
            engine::GameObject& barObject = scene.CreateGameObject("Bar");
            auto& bar = barObject.AddComponent<zk::LoadingBarController>();
            bar.m_LoadingSlider = &barObject.AddComponent<engine::Slider>();
            bar.m_Percentage = &scene.CreateGameObject("Percentage").AddComponent<engine::Text>();
            bar.m_HelperText = &scene.CreateGameObject("Helper").AddComponent<engine::Text>();
            back = &scene.CreateGameObject("Back");
            back->SetActive(false);
            engine::GameObject& loaderObject = scene.CreateGameObject("Loader");
            loaderObject.SetActive(false);
            auto& form = loaderObject.AddComponent<L>();
            form.m_Slider = &bar;
            form.m_SceneLoader = &scene.CreateGameObject("Scenes").AddComponent<zk::SceneLoader>();
            form.m_LoadingAudioListener = &scene.CreateGameObject("Ears").AddComponent<engine::AudioListener>();
            if constexpr (requires { form.m_BackButton; }) form.m_BackButton = back.Get();
            if (setup) setup(form);
            loaderObject.SetActive(true);
        });
        Scenes().LoadScene("NetworkLoader");
        Frames(1);
        L* form = Scenes().template FindObjectOfType<L>(true);
        if (!form) throw std::runtime_error("no loader");
        return *form;
    }

    [[nodiscard]] static bool Loaded(const std::string& scene) {
        engine::Scene* s = engine::Scenes().GetSceneByName(scene);
        return s && s->IsLoaded();
    }
    [[nodiscard]] static std::string Active() {
        engine::Scene* s = engine::Scenes().GetActiveScene();
        return s ? s->Name() : "";
    }
    [[nodiscard]] static float Bar() {
        auto* bar = engine::Scenes().FindObjectOfType<zk::LoadingBarController>(true);
        return bar && bar->m_LoadingSlider ? bar->m_LoadingSlider->Value() : -1.0f;
    }

    // A character object in the waiting map announced as the characters' network component does.
    engine::GameObject& Enter(const engine::rooms::RoomArray& record) {
        engine::Scene* map = engine::Scenes().GetSceneByName("MatchMaking");
        engine::Scene& scene = map ? *map : *engine::Scenes().GetActiveScene();
        engine::GameObject& object = scene.CreateGameObject("Character " + matchtest::RecordUser(record));
        engine::EventBus::Execute<engine::GameObject*, zk::CharacterPtr>("OnPlayerEntered", &object,
                                                                         zk::Character::fromObject(record));
        return object;
    }
    // The character records the game's client received with PlayerReceived, in order.
    [[nodiscard]] std::vector<engine::rooms::RoomArray> Announced() const {
        std::vector<engine::rooms::RoomArray> out;
        for (const auto& e : m_GameEvents)
            if (e.code == matchtest::S2C::PlayerReceived && e.sender == 0)
                if (const auto* a = e.data.Get<engine::rooms::RoomArray>()) out.push_back(*a);
        return out;
    }
    [[nodiscard]] std::optional<engine::rooms::RoomArray> AnnouncedOf(const std::string& user) const {
        for (const auto& r : Announced())
            if (matchtest::RecordUser(r) == user) return r;
        return std::nullopt;
    }
    // Written down from now on: every event the game's client receives.
    void RecordGameEvents() {
        Rooms().OnEvent.Add([this](std::uint8_t code, const engine::rooms::RoomValue& data, int sender) {
            m_GameEvents.push_back({code, data, sender});
        });
    }
    // Steps until pred holds, the other room clients serviced too.
    bool Await(const std::function<bool()>& pred, std::initializer_list<matchtest::Player*> others = {},
               int maxFrames = 5000) {
        std::vector<matchtest::Player*> all(others);
        return UntilIo(
            [&] {
                for (matchtest::Player* p : all) p->room.client.Service();
                return pred();
            },
            maxFrames);
    }

    std::string userId;
    engine::Ref<engine::GameObject> back;
    std::vector<std::string> notices;

private:
    zk::NotificationBridge::ListenerId m_Notice = 0;
    std::vector<roomtest::ReceivedEvent> m_GameEvents;
};

}  // namespace loadertest
