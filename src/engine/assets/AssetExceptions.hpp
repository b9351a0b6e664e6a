#pragma once
// The errors of the asset system. A failed operation carries one as its OperationException(); its text
// is also the operation's Error() and goes to the engine log.
#include <stdexcept>
#include <string>

namespace engine {

class AssetException : public std::runtime_error {
public:
    explicit AssetException(const std::string& message) : std::runtime_error(message) {}
};

// A key, label or reference the catalogue does not know, or one that names an asset of another type.
class InvalidKeyException : public AssetException {
public:
    InvalidKeyException(std::string key, const std::string& message)
        : AssetException(message), m_Key(std::move(key)) {}
    [[nodiscard]] const std::string& Key() const { return m_Key; }

private:
    std::string m_Key;
};

// The outcome of the web request behind a remote download.
struct RemoteProviderResult {
    std::string error{};  // the request's error text; empty when it gave none
    long responseCode = 0;
    std::string url{};

    // The asset system's verdict: network failures (and failures without an error text) are worth another
    // try; errors of the request itself (aborted, malformed address, unsupported protocol, refused
    // certificate, invalid header) are not.
    [[nodiscard]] bool ShouldRetryDownloadError() const;
};

// A remote download failed; carries the result of its web request.
class RemoteProviderException : public AssetException {
public:
    RemoteProviderException(const std::string& message, RemoteProviderResult result)
        : AssetException(message), m_Result(std::move(result)) {}
    [[nodiscard]] const RemoteProviderResult& RequestResult() const { return m_Result; }

private:
    RemoteProviderResult m_Result;
};

}  // namespace engine
