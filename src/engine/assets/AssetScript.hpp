#pragma once
// What tests (and the desktop run) script of the asset system: delays, download speed and failures.
// A fresh script: every operation takes one frame, a download fetches everything in one frame, nothing fails.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace engine {

// An operation is ready once both have passed since it was asked for: frames of the frame loop and seconds of
// the engine's clock (the virtual clock in tests). Zero frames: ready at the next continuation phase.
struct AssetDelay {
    int frames = 1;
    double seconds = 0;
};

struct DownloadFailure {
    enum class Kind {
        Remote,  // a remote download failure carrying its web request result (RemoteProviderException)
        Other,   // any other failure (AssetException)
    };
    Kind kind = Kind::Remote;
    // The web request's error text (Remote; "" for none) or the failure's message (Other).
    std::string error{};
    long responseCode = 0;
    // Bytes that arrive before it fails (keys completed by then stay on the device).
    std::int64_t afterBytes = 0;
    // Only a download of this label or key; "" for any download.
    std::string label{};
};

class AssetScript {
public:
    AssetDelay initDelay;
    AssetDelay loadDelay;       // asset and scene loads, before the scene manager takes over
    AssetDelay sizeQueryDelay;
    // Download speed: bytes per frame plus bytes per second of the engine's clock. Both 0: a download fetches
    // everything in the frame after it starts.
    std::int64_t downloadBytesPerFrame = 0;
    double downloadBytesPerSecond = 0;

    // The next `attempts` initialisations fail with the message.
    void FailInitialization(const std::string& message, int attempts = 1);
    // The next `count` downloads that have bytes to fetch (of failure.label, when set) fail so.
    void FailNextDownloads(int count, const DownloadFailure& failure);
    void FailNextSizeQueries(int count, const std::string& message);
    // Every load of the key fails as a remote download failure with this web request error ("" clears it).
    void FailLoadsOf(const std::string& key, std::string error);
    void ClearFailures();

    // Taken by the asset system as operations run.
    std::optional<std::string> TakeInitFailure();
    std::optional<DownloadFailure> TakeDownloadFailure(const std::string& labelOrKey);
    std::optional<std::string> TakeSizeQueryFailure();
    [[nodiscard]] const std::string* LoadFailure(const std::string& key) const;

private:
    std::deque<std::string> m_InitFailures;
    std::deque<DownloadFailure> m_DownloadFailures;
    std::deque<std::string> m_SizeQueryFailures;
    std::map<std::string, std::string> m_LoadFailures;
};

}  // namespace engine
