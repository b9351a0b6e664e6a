/*
 * Parses the news answer into records, clones a card for each one, and fills a card when its image
 * arrives; separate labels poll the room client through a provider. NewsListItemController reads
 * the container once, in Start, so Load must have run by then for cards to appear. Filling a card
 * is a coroutine that can outlast the card, so it checks its reference again after the wait. The
 * label classes only format and display, while RoomServerInfoProvider decides where ping, region
 * and player count come from.
 */
#include "lobby/shell/NewsAndServerInfo.hpp"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/device/UrlOpener.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/SpriteHttpCache.hpp"

namespace zk {

// ----- news

void NewsContainer::Load(std::string_view json) {
    // Cleared before parsing, so a failed load leaves an empty list rather than the previous news.
    m_CurrentNews.clear();
    // The false argument makes the parser return a discarded value on bad text instead of
    // throwing.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
        engine::Log::Error("[news] the news answer is not a JSON list; no news shown");
        return;
    }
    std::vector<std::shared_ptr<NewsData>> news;
    for (const auto& item : parsed) {
        // Returns a pointer into parsed, without a copy, so it is valid only while parsed lives. A
        // record that is not an object, a missing key and a value that is not a string all give
        // null.
        const auto text = [&item](const char* key) -> const std::string* {
            if (!item.is_object()) return nullptr;
            const auto it = item.find(key);
            return it != item.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
        };
        const std::string* date = text("date");
        const std::string* image = text("image");
        const std::string* url = text("url");
        // One bad record drops the whole list, because news is local until the loop ends: if the
        // second of three lacks an image, the first is not shown either. A missing url is accepted
        // and becomes an empty string.
        if (!date || !image) {
            engine::Log::Error("[news] a news record without a date or an image; no news shown");
            return;
        }
        news.push_back(std::make_shared<NewsData>(*date, *image, url ? *url : std::string()));
    }
    m_CurrentNews = std::move(news);
}

void NewsItemController::Initialize(const ParamsPtr& params) {
    auto news = std::dynamic_pointer_cast<NewsData>(params);
    if (!news) return;
    m_NewsData = news;
    Fill(engine::Ref<NewsItemController>(this), std::move(news));
}

// Both parameters are taken by value so that the coroutine keeps them during the download: the
// record stays alive even if m_NewsData is replaced, and self shows whether the card still exists.
engine::FireAndForget NewsItemController::Fill(engine::Ref<NewsItemController> self, std::shared_ptr<NewsData> news) {
    SpriteHttpCache* cache = SpriteHttpCache::Instance();
    if (!cache) {
        engine::Log::Error("[news] no image cache for '" + news->m_ImageUrl + "'");
        co_return;
    }
    std::shared_ptr<engine::Sprite> sprite;
    try {
        auto download = cache->GetSprite(news->m_ImageUrl);
        std::shared_ptr<engine::Sprite> got = co_await download;
        sprite = std::move(got);
    } catch (const std::exception&) {
        // The cache wrote the error line and keeps nothing for the address; the card stays inactive.
        co_return;
    }
    if (!self || !sprite) co_return;
    // A card without a link does not get its button enabled here.
    if (!news->m_EndUrl.empty() && self->m_NewsButton) self->m_NewsButton->SetInteractable(true);
    if (self->m_NewsImage) self->m_NewsImage->SetSpriteId(sprite->id);
    if (self->m_DateText) self->m_DateText->SetText(news->m_Date);
    // Activation comes after the widgets are set, so the card appears with its image and date in
    // place.
    self->Activate();
    self->Controller::Initialize(ParamsPtr(news));
}

void NewsItemController::OpenUrl() {
    if (m_NewsData && !m_NewsData->m_EndUrl.empty()) engine::UrlOpener::Open(m_NewsData->m_EndUrl);
}

void NewsListItemController::Start() {
    // A missing container counts as no news.
    const bool none = !m_NewsContainer || m_NewsContainer->m_CurrentNews.empty();
    if (m_NoNews) m_NoNews->SetActive(none);
    if (none || !m_NewsItem) return;
    for (const auto& news : m_NewsContainer->m_CurrentNews) {
        engine::GameObject* clone = engine::Instantiate(*m_NewsItem, m_NewsItem->Parent());
        auto* card = clone ? clone->GetComponent<NewsItemController>() : nullptr;
        if (!card) continue;
        // Numbered from 1, so each card has its own path.
        clone->SetName(m_NewsItem->Name() + std::to_string(m_Cards.size() + 1));
        m_Cards.emplace_back(card);
        card->Initialize(news);
    }
}

// ----- server info

std::string ServerInfoProvider::Formatted() { return GetRegion() + " - " + std::to_string(GetPing()) + "ms"; }

// Resolved at each call, so a change of m_Client takes effect at the next read.
engine::rooms::RoomClient& RoomServerInfoProvider::Client() {
    return m_Client ? *m_Client : engine::rooms::RoomClient::Default();
}

int RoomServerInfoProvider::GetPing() { return Client().RoundTripTime(); }

std::string RoomServerInfoProvider::GetRegion() {
    const std::string& region = Client().Region();
    if (!region.empty()) return region;
    return engine::Preferences::GetString("region", "");
}

// The count covers the current room only, and is 0 outside a room.
int RoomServerInfoProvider::GetPlayersOnline() {
    const auto* room = Client().CurrentRoom();
    return room ? room->PlayerCount() : 0;
}

bool RoomServerInfoProvider::Connected() { return Client().IsConnected(); }

void ServerInfoController::Start() { Initialize(std::make_shared<EmptyControllerParams>()); }

void ServerInfoController::Initialize(const ParamsPtr& /*params*/) {
    // Stops the timer of an earlier Initialize, which would otherwise keep running beside the new
    // one. The direct UpdatePing then fills the label at once, as the first repeat comes only
    // after kPeriod.
    CancelInvoke();
    UpdatePing();
    InvokeRepeating([this] { UpdatePing(); }, kPeriod, kPeriod);
}

void ServerInfoController::UpdatePing() {
    if (m_Info && m_ServerInfoProvider) m_Info->SetText(m_ServerInfoProvider->Formatted());
}

void SetPlayersOnline::Start() {
    UpdatePlayers();
    InvokeRepeating([this] { UpdatePlayers(); }, kPeriod, kPeriod);
}

void SetPlayersOnline::UpdatePlayers() {
    auto* label = GetComponent<engine::Text>();
    if (label && m_Provider) label->SetText(std::to_string(m_Provider->GetPlayersOnline()));
}

void SetRegionAndPing::Start() { m_Text = GetComponent<engine::Text>(); }

void SetRegionAndPing::Update() {
    // Passes on frames 0, 6, 12 and so on; the connection is looked at only on those frames.
    if (engine::Time::FrameCount() % kEveryFrames != 0) return;
    // While disconnected, the label keeps its last text.
    if (!m_Provider || !m_Provider->Connected()) return;
    UpdateText();
}

void SetRegionAndPing::UpdateText() {
    if (!m_Text || !m_Provider) return;
    // The text is built in a member string so that its buffer can be reused between updates.
    m_FinalText.clear();
    m_FinalText += m_Provider->GetRegion();
    m_FinalText += " - ";
    m_FinalText += std::to_string(m_Provider->GetPing());
    m_FinalText += "ms";
    m_Text->SetText(m_FinalText);
}

void MainManager::ReportBug() { engine::UrlOpener::Open(m_BugReportUrl); }

}  // namespace zk
