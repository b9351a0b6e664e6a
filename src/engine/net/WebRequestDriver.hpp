#pragma once
// The frame pump of the engine's web requests: one behaviour on an object in the persistent scene, created
// on the first send, owning the libcurl multi handle (and with it the connection cache, so connections are
// reused across requests). Its Update calls curl_multi_perform and curl_multi_info_read once per frame and
// raises the Completed notices of the requests that ended. Game code does not use it directly.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Component.hpp"

namespace engine {

class WebRequest;

namespace detail {
// curl_global_init, once per process.
void InitCurl();
}  // namespace detail

class WebRequestDriver final : public Behaviour {
public:
    static constexpr const char* kObjectName = "WebRequestDriver";

    WebRequestDriver();
    ~WebRequestDriver() override;

    // The running engine's driver, created in the persistent scene when there is none; nullptr without an
    // engine or off the main thread.
    static WebRequestDriver* Instance();
    // The driver if one exists (nothing is created).
    static WebRequestDriver* Find();

    // Starts the request's transfer; false when libcurl refuses it (the request is left untouched).
    bool Add(const std::shared_ptr<WebRequest>& request);
    // Takes the request out of the transfers in flight (Abort); it stays held until its notice is raised.
    void Remove(WebRequest& request);
    // Raises the request's Completed notice from the next Update.
    void NotifyNextFrame(std::shared_ptr<WebRequest> request);

    [[nodiscard]] std::size_t InFlightCount() const { return m_InFlight.size(); }
    // Blocks until a request in flight has socket activity or maxSeconds of real time have passed; returns at
    // once when nothing is in flight or a notice is waiting. For a loop that would rather wait than spin
    // between frames (the benchmark); the frame loop itself never calls it.
    void WaitForActivity(double maxSeconds);

    // libcurl easy handles (CURL*): a spare one reset to its defaults, or a new one; nullptr when libcurl
    // cannot make one. A handle given back is kept for the next request (a few at most), else freed.
    void* TakeHandle();
    void GiveBackHandle(void* easy);
    // The share handle (CURLSH*) of every request: TLS sessions and resolved names are reused across
    // requests and connections. Null when libcurl could not make one.
    [[nodiscard]] void* Share() const { return m_Share; }

protected:
    // Every frame: moves the transfers on, then raises the notices of those that ended.
    void Update() override;
    // Once, when the engine unloads the persistent scene (or the object is destroyed): ends every request in
    // flight as aborted, without a notice.
    void OnDestroy() override;

private:
    void Shutdown();

    void* m_Multi = nullptr;                                            // CURLM*
    void* m_Share = nullptr;                                            // CURLSH*, main thread only
    std::unordered_map<void*, std::shared_ptr<WebRequest>> m_InFlight;  // by CURL*
    std::vector<std::shared_ptr<WebRequest>> m_Notices;
    std::vector<void*> m_SpareHandles;  // CURL*, reset
};

}  // namespace engine
