// The WebSocket channel: the client opens it with {"route": "/connect", "body": {"userId", "wsToken"}} and
// waits for {"route": "/connect", "response": ...}, which only comes when the token is the WebSocket token of a
// live session of that user. A refused "/connect", frames that are not a route request, and routes not served
// get {"route": "/error", "response": {"route", "error"}}, which no client receiver listens to.
#include "engine/Log.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonValue.hpp"
#include "engine/json/JsonWriter.hpp"
#include "localbackend/routes/RouteFamilies.hpp"

namespace localbackend {

namespace {

std::string Frame(const std::string& route, const engine::json::JsonWriter& response) {
    return engine::json::JsonWriter().Add("route", route).Add("response", response).ToString();
}

std::string ErrorFrame(const std::string& route, const std::string& error) {
    engine::Log::Warning("[localbackend] websocket: " + error);
    return Frame("/error", engine::json::JsonWriter().Add("route", route).Add("error", error));
}

}  // namespace

WebSocketAutoAnswer ChannelAnswer(std::shared_ptr<GameState> state) {
    return [state = std::move(state)](const std::string& text) -> std::optional<std::string> {
        std::string route;
        try {
            nlohmann::json document = engine::json::ParseJson(text);
            engine::json::JsonValue frame(document);
            route = frame.GetString("route");
            if (route != "/connect") return ErrorFrame(route, "route " + route + " is not served");
            engine::json::JsonValue body = frame.GetObject("body");
            std::string userId = body.GetString("userId");
            std::optional<std::string> wsToken = body.FindString("wsToken");
            // One answer for an unknown user and a wrong token: nothing tells which accounts exist.
            if (!wsToken || !state->IsUsersWsToken(userId, *wsToken))
                return ErrorFrame(route, "no live session of user \"" + userId + "\" has this WebSocket token");
            return Frame(route, engine::json::JsonWriter().Add("userId", userId).Add("connected", true));
        } catch (const engine::json::JsonReadError& error) {
            return ErrorFrame(route, std::string("not a route request: ") + error.what());
        }
    };
}

}  // namespace localbackend
