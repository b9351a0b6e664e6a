#include "engine/net/WebRequestDriver.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/net/WebRequest.hpp"

namespace engine {

namespace detail {

void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) Log::Error(std::string("[http] libcurl could not start: ") + curl_easy_strerror(code));
    });
}

}  // namespace detail

namespace {

constexpr std::size_t kSpareHandles = 8;

// The current engine's driver; reads empty once it is destroyed (with its engine, or by game code).
Ref<WebRequestDriver> g_Driver;

}  // namespace

WebRequestDriver::WebRequestDriver() {
    detail::InitCurl();
    m_Multi = curl_multi_init();
    if (!m_Multi) Log::Error("[http] libcurl could not make its multi handle; web requests will fail");
    // Used from the main thread alone, so it needs no lock functions.
    CURLSH* share = curl_share_init();
    if (share && (curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK ||
                  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)) {
        curl_share_cleanup(share);
        share = nullptr;
    }
    if (!share) Log::Warning("[http] libcurl could not make its share handle; TLS sessions are not reused");
    m_Share = share;
}

WebRequestDriver::~WebRequestDriver() {
    Shutdown();
    for (void* easy : m_SpareHandles) curl_easy_cleanup(static_cast<CURL*>(easy));
    m_SpareHandles.clear();
    if (m_Multi) curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
    // Last: every easy handle that used it is gone (requests give theirs back before the driver goes).
    if (m_Share && curl_share_cleanup(static_cast<CURLSH*>(m_Share)) != CURLSHE_OK)
        Log::Error("[http] libcurl's share handle was still in use at shutdown");
}

void* WebRequestDriver::TakeHandle() {
    if (m_SpareHandles.empty()) return curl_easy_init();
    void* easy = m_SpareHandles.back();
    m_SpareHandles.pop_back();
    return easy;
}

void WebRequestDriver::GiveBackHandle(void* easy) {
    if (!easy) return;
    if (m_SpareHandles.size() >= kSpareHandles) {
        curl_easy_cleanup(static_cast<CURL*>(easy));
        return;
    }
    curl_easy_reset(static_cast<CURL*>(easy));
    m_SpareHandles.push_back(easy);
}

WebRequestDriver* WebRequestDriver::Instance() {
    Engine* engine = Engine::TryCurrent();
    if (!engine || !engine->IsMainThread()) return nullptr;
    WebRequestDriver* driver = g_Driver.Get();
    if (driver && !driver->IsDestroying()) return driver;
    GameObject& object = engine->Scenes().PersistentScene().CreateGameObject(kObjectName);
    WebRequestDriver& created = object.AddComponent<WebRequestDriver>();
    g_Driver = Ref<WebRequestDriver>(created);
    return &created;
}

WebRequestDriver* WebRequestDriver::Find() { return g_Driver.Get(); }

bool WebRequestDriver::Add(const std::shared_ptr<WebRequest>& request) {
    auto* easy = static_cast<CURL*>(request->EasyHandle());
    auto* multi = static_cast<CURLM*>(m_Multi);
    if (!easy || !multi) return false;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return false;
    m_InFlight.emplace(easy, request);
    // Start at once (connect, write the request) rather than a frame later; what ends here is read in Update.
    int running = 0;
    curl_multi_perform(multi, &running);
    return true;
}

void WebRequestDriver::Remove(WebRequest& request) {
    void* easy = request.EasyHandle();
    auto it = m_InFlight.find(easy);
    if (it == m_InFlight.end()) return;
    curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), static_cast<CURL*>(easy));
    m_InFlight.erase(it);
}

void WebRequestDriver::NotifyNextFrame(std::shared_ptr<WebRequest> request) {
    if (request) m_Notices.push_back(std::move(request));
}

void WebRequestDriver::Update() {
    if (m_InFlight.empty() && m_Notices.empty()) return;
    std::vector<std::shared_ptr<WebRequest>> ended;
    ended.swap(m_Notices);
    auto* multi = static_cast<CURLM*>(m_Multi);
    if (multi && !m_InFlight.empty()) {
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) Log::Error(std::string("[http] curl_multi_perform: ") + curl_multi_strerror(code));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message is gone once its handle is removed: copy what it says first.
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = m_InFlight.find(easy);
            if (it == m_InFlight.end()) continue;
            // A redirect it may follow goes out again on the same handle (it starts in the next perform).
            if (it->second->FollowRedirect(result) && curl_multi_add_handle(multi, easy) == CURLM_OK) continue;
            std::shared_ptr<WebRequest> request = std::move(it->second);
            m_InFlight.erase(it);
            request->FinishTransfer(result);
            ended.push_back(std::move(request));
        }
    }
    // Notices last, outside libcurl: a handler may send, abort or dispose any request.
    for (const auto& request : ended) request->RaiseCompleted();
}

void WebRequestDriver::WaitForActivity(double maxSeconds) {
    if (!m_Multi || m_InFlight.empty() || !m_Notices.empty() || !(maxSeconds > 0)) return;
    const auto timeoutMs = static_cast<int>(std::lround(std::min(maxSeconds, 60.0) * 1000.0));
    curl_multi_poll(static_cast<CURLM*>(m_Multi), nullptr, 0, timeoutMs, nullptr);
}

void WebRequestDriver::OnDestroy() { Shutdown(); }

void WebRequestDriver::Shutdown() {
    auto inFlight = std::move(m_InFlight);
    m_InFlight.clear();
    auto notices = std::move(m_Notices);
    m_Notices.clear();
    for (auto& entry : inFlight)
        curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), static_cast<CURL*>(entry.first));
    for (auto& entry : inFlight) entry.second->Orphan();
    for (auto& request : notices) request->Orphan();
}

}  // namespace engine
