// The WebSocket channel: the client opens it with {"route": "/connect", "body": {"userId", "wsToken"}} and
// waits for {"route": "/connect", "response": ...}, which only comes when the token is the WebSocket token of a
// live session of that user. A refused "/connect", frames that are not a route request, and routes not served
// get {"route": "/error", "response": {"route", "error"}}, which no client receiver listens to. A connection
// that connected speaks for its user from then on: the pushes of that user go to it, and its "/invite-team"
// invites for that user.
#include "engine/Log.hpp"
#include "engine/json/JsonParse.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonValue.hpp"
#include "engine/json/JsonWriter.hpp"
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/SocialSupport.hpp"

namespace localbackend {

namespace {

std::string Frame(const std::string& route, const engine::json::JsonWriter& response) {
    return engine::json::JsonWriter().Add("route", route).Add("response", response).ToString();
}

std::string ErrorFrame(const std::string& route, const std::string& error) {
    engine::Log::Warning("[localbackend] websocket: " + error);
    return Frame("/error", engine::json::JsonWriter().Add("route", route).Add("error", error));
}

// The answer to one client frame; `connected` is the user whose "/connect" passed.
struct ChannelReply {
    std::string frame;
    std::optional<std::string> connected;
};

ChannelReply Answer(GameState& state, const std::string& text, const std::optional<std::string>& speaker) {
    std::string route;
    try {
        nlohmann::json document = engine::json::ParseJson(text);
        engine::json::JsonValue frame(document);
        route = frame.GetString("route");
        engine::json::JsonValue body = frame.GetObject("body");
        if (route == "/invite-team") {
            if (!speaker) return {ErrorFrame(route, "the channel has not connected"), std::nullopt};
            try {
                const std::string teamId = InviteToTeam(state, *speaker, body.GetString("userId"), "");
                return {Frame(route, engine::json::JsonWriter().Add("teamId", teamId).Add("invited", true)),
                        std::nullopt};
            } catch (const RouteError& refused) {
                return {ErrorFrame(route, refused.what()), std::nullopt};
            }
        }
        if (route != "/connect") return {ErrorFrame(route, "route " + route + " is not served"), std::nullopt};
        std::string userId = body.GetString("userId");
        std::optional<std::string> wsToken = body.FindString("wsToken");
        // One answer for an unknown user and a wrong token: nothing tells which accounts exist.
        if (!wsToken || !state.IsUsersWsToken(userId, *wsToken))
            return {ErrorFrame(route, "no live session of user \"" + userId + "\" has this WebSocket token"),
                    std::nullopt};
        return {Frame(route, engine::json::JsonWriter().Add("userId", userId).Add("connected", true)), userId};
    } catch (const engine::json::JsonReadError& error) {
        return {ErrorFrame(route, std::string("not a route request: ") + error.what()), std::nullopt};
    }
}

// Tells the user's friends that it came online or went offline.
void TellFriends(GameState& state, const std::string& userId, bool online) {
    for (const FriendRelation& relation : state.Social().Friends(userId)) {
        const std::string& other = relation.Other(userId);
        state.Pushes().Push(other, "/friend-connected",
                            engine::json::JsonWriter().Add("userConnected", userId).Add("online", online));
        state.Pushes().Push(other, "/online",
                            engine::json::JsonWriter().Add("userId", userId).Add("connected", online));
    }
}

}  // namespace

WebSocketAutoAnswer ChannelAnswer(std::shared_ptr<GameState> state) {
    return [state = std::move(state)](const std::string& text) -> std::optional<std::string> {
        return Answer(*state, text, std::nullopt).frame;
    };
}

WebSocketHandlers ChannelHandlers(const std::shared_ptr<GameState>& state) {
    WebSocketHandlers handlers;
    handlers.onFrame = [state](ConnectionId id, const WebSocketFrame& frame) {
        ChannelReply reply = Answer(*state, frame.data, state->Pushes().UserOf(id));
        // The answer first: the client is connected before any push of its friends' reaches it.
        state->Pushes().SendTo(id, reply.frame);
        if (reply.connected && state->Pushes().Bind(id, *reply.connected)) TellFriends(*state, *reply.connected, true);
    };
    handlers.onClose = [state](ConnectionId id, int) {
        if (std::optional<std::string> gone = state->Pushes().Unbind(id)) TellFriends(*state, *gone, false);
    };
    return handlers;
}

}  // namespace localbackend
