#pragma once
// The lobby's news cards and the small labels about the room service: region and round-trip time, and the
// players online. The labels poll on timers (server info every 3 s, players every 5 s, region and ping
// every 6th frame) rather than every frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class NewsData : public Params {
public:
    NewsData(std::string date, std::string imageUrl, std::string endUrl)
        : m_Date(std::move(date)), m_ImageUrl(std::move(imageUrl)), m_EndUrl(std::move(endUrl)) {}
    std::string m_Date;      // shown as is
    std::string m_ImageUrl;  // the card's image
    std::string m_EndUrl;    // opened by the card; may be empty
};

class NewsContainer : public engine::Behaviour {
public:
    std::vector<std::shared_ptr<NewsData>> m_CurrentNews;
    // A JSON list of {"date", "image", "url"}; text that does not read leaves no news and one error line.
    void Load(std::string_view json);
};

class NewsItemController : public Controller {
public:
    engine::Ref<engine::Button> m_NewsButton;
    engine::Ref<engine::Image> m_NewsImage;
    engine::Ref<engine::Text> m_DateText;
    std::shared_ptr<NewsData> m_NewsData;

    // Fills the card once its image is in; a failed download leaves it inactive and unreported.
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void OpenUrl();

private:
    static engine::FireAndForget Fill(engine::Ref<NewsItemController> self, std::shared_ptr<NewsData> news);
};

class NewsListItemController : public Controller {
public:
    engine::Ref<engine::GameObject> m_NoNews;
    engine::Ref<NewsContainer> m_NewsContainer;
    // The card template: a clone per record goes under its parent.
    engine::Ref<engine::GameObject> m_NewsItem;
    [[nodiscard]] const std::vector<engine::Ref<NewsItemController>>& Cards() const { return m_Cards; }

protected:
    void Start() override;

private:
    std::vector<engine::Ref<NewsItemController>> m_Cards;
};

// What the lobby shows about its connection to the room service.
class ServerInfoProvider : public Service {
public:
    [[nodiscard]] virtual int GetPing() = 0;
    [[nodiscard]] virtual std::string GetRegion() = 0;
    [[nodiscard]] virtual int GetPlayersOnline() = 0;
    // "{region} - {ping}ms".
    [[nodiscard]] std::string Formatted();
};

// Over the room client (the process's default one unless set): its round-trip time, its region or else the
// region the player chose (stored under "region"), and the players it sees in its room.
class RoomServerInfoProvider : public ServerInfoProvider {
public:
    engine::rooms::RoomClient* m_Client = nullptr;
    int GetPing() override;
    std::string GetRegion() override;
    int GetPlayersOnline() override;
    [[nodiscard]] bool Connected();

private:
    engine::rooms::RoomClient& Client();
};

class ServerInfoController : public Controller {
public:
    static constexpr float kPeriod = 3;
    engine::Ref<engine::Text> m_Info;
    engine::Ref<ServerInfoProvider> m_ServerInfoProvider;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void UpdatePing();

protected:
    void Start() override;
};

// On a label's object: the players online, every 5 s.
class SetPlayersOnline : public engine::Behaviour {
public:
    static constexpr float kPeriod = 5;
    engine::Ref<ServerInfoProvider> m_Provider;
    void UpdatePlayers();

protected:
    void Start() override;
};

// On a label's object: "{region} - {ping}ms" every 6th frame while the room client is connected, with the
// player's own region.
class SetRegionAndPing : public engine::Behaviour {
public:
    static constexpr int kEveryFrames = 6;
    engine::Ref<RoomServerInfoProvider> m_Provider;
    void UpdateText();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> m_Text;
    std::string m_FinalText;
};

// The lobby's bug-report link.
class MainManager : public engine::Behaviour {
public:
    std::string m_BugReportUrl = "https://zentrik.example/report-bug";
    void ReportBug();
};

}  // namespace zk
