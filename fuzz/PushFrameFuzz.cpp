// Feeds arbitrary text to the push channel's answer, as a client's frame on the WebSocket: whatever comes,
// the answer is one JSON object naming a route ("/connect" for a known account, "/error" otherwise). A
// crash, a leak, undefined behaviour, an exception escaping or an answer that is not such an object is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Log.hpp"
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/state/GameState.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto state = [] {
        engine::Log::SetEchoToStderr(false);
        localbackend::StatefulOptions options;
        options.passwordIterations = 1;
        options.maxRecordedEvents = 0;
        auto made = std::make_shared<localbackend::GameState>(options);
        made->SignUpGuest();
        return made;
    }();
    static const localbackend::WebSocketAutoAnswer answer = localbackend::ChannelAnswer(state);
    std::string frame(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> reply = answer(frame);
    if (!reply) return 0;
    nlohmann::json document = nlohmann::json::parse(*reply, nullptr, false);
    if (!document.is_object() || !document.contains("route") || !document["route"].is_string()) std::abort();
    return 0;
}
