/*
 * Stores scripted failures until operations ask for them. Initialisation, download and size query
 * failures wait in queues, one entry per failure, and each is used up when taken. Load failures
 * are kept by key instead and apply until they are cleared.
 */
#include "engine/assets/AssetScript.hpp"

namespace engine {

void AssetScript::FailInitialization(const std::string& message, int attempts) {
    // Repeated calls append behind what is already queued; a count of zero or less adds nothing.
    for (int i = 0; i < attempts; ++i) m_InitFailures.push_back(message);
}

void AssetScript::FailNextDownloads(int count, const DownloadFailure& failure) {
    for (int i = 0; i < count; ++i) m_DownloadFailures.push_back(failure);
}

void AssetScript::FailNextSizeQueries(int count, const std::string& message) {
    for (int i = 0; i < count; ++i) m_SizeQueryFailures.push_back(message);
}

void AssetScript::FailLoadsOf(const std::string& key, std::string error) {
    if (error.empty()) m_LoadFailures.erase(key);
    else m_LoadFailures[key] = std::move(error);
}

// Delays and download speeds keep their values.
void AssetScript::ClearFailures() {
    m_InitFailures.clear();
    m_DownloadFailures.clear();
    m_SizeQueryFailures.clear();
    m_LoadFailures.clear();
}

std::optional<std::string> AssetScript::TakeInitFailure() {
    if (m_InitFailures.empty()) return std::nullopt;
    std::string message = std::move(m_InitFailures.front());
    m_InitFailures.pop_front();
    return message;
}

// Takes the oldest entry that fits and leaves the others in order: with entries for "A" and then
// "", a download of "B" takes the second and "A" keeps waiting.
std::optional<DownloadFailure> AssetScript::TakeDownloadFailure(const std::string& labelOrKey) {
    for (auto it = m_DownloadFailures.begin(); it != m_DownloadFailures.end(); ++it) {
        if (it->label.empty() || it->label == labelOrKey) {
            DownloadFailure failure = std::move(*it);
            m_DownloadFailures.erase(it);
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AssetScript::TakeSizeQueryFailure() {
    if (m_SizeQueryFailures.empty()) return std::nullopt;
    std::string message = std::move(m_SizeQueryFailures.front());
    m_SizeQueryFailures.pop_front();
    return message;
}

// The pointer leads into the map, so it must not be used after the key's failure is cleared.
const std::string* AssetScript::LoadFailure(const std::string& key) const {
    auto it = m_LoadFailures.find(key);
    return it == m_LoadFailures.end() ? nullptr : &it->second;
}

}  // namespace engine
