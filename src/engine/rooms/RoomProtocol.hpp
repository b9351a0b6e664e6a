#pragma once
// The room protocol's numbers and parameter names, shared by the client layer and the room server.
//
// Requests (client to server) and their responses carry an OperationCode; the server's notices are events
// with an EventCode (200 and up) or a game event code (below 200). Parameter names are in RoomParam.
#include <cstdint>

namespace engine::rooms {

namespace OperationCode {
inline constexpr std::uint8_t Authenticate = 230;  // auth (map of strings), user_id, app_version
inline constexpr std::uint8_t JoinLobby = 229;
inline constexpr std::uint8_t CreateRoom = 227;    // name (may be ""), options, actor_props, nick
inline constexpr std::uint8_t JoinRoom = 226;      // name, create (bool: create when missing), options, ...
inline constexpr std::uint8_t JoinRandom = 225;    // expected (map), max_players
inline constexpr std::uint8_t LeaveRoom = 254;
inline constexpr std::uint8_t SetProperties = 252; // actor (0 = the room), props, expected
inline constexpr std::uint8_t RaiseEvent = 253;    // ev, data, targets, receivers, cache
}  // namespace OperationCode

namespace EventCode {
inline constexpr std::uint8_t Join = 255;                  // actor, player (a player map)
inline constexpr std::uint8_t Leave = 254;                 // actor
inline constexpr std::uint8_t PropertiesChanged = 253;     // actor (0 = the room), props
inline constexpr std::uint8_t MasterClientSwitched = 208;  // master
// Game events use the codes below this one.
inline constexpr std::uint8_t FirstReserved = 200;
}  // namespace EventCode

// Return codes of responses.
namespace RoomError {
inline constexpr std::int16_t Ok = 0;
inline constexpr std::int16_t InternalServerError = -1;
inline constexpr std::int16_t OperationInvalid = -2;                  // bad parameters
inline constexpr std::int16_t OperationNotAllowedInCurrentState = -3; // e.g. a room operation outside a room
inline constexpr std::int16_t InvalidOperationCode = 32767;
inline constexpr std::int16_t GameIdAlreadyExists = 32766;
inline constexpr std::int16_t GameFull = 32765;
inline constexpr std::int16_t GameClosed = 32764;
inline constexpr std::int16_t PropertiesMismatch = 32762;             // check-and-set lost
inline constexpr std::int16_t NoRandomMatchFound = 32760;
inline constexpr std::int16_t GameDoesNotExist = 32758;
inline constexpr std::int16_t CustomAuthenticationFailed = 32755;
// The user id is still an active member of that room (another connection holds it).
inline constexpr std::int16_t JoinFailedFoundActiveJoiner = 32746;
}  // namespace RoomError

// Who receives a raised event when it names no target actors.
enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

// What the room's event cache does with a raised event. Cached events are replayed, in order, to every
// player who joins later, as if just raised by their original sender.
enum class EventCaching : std::uint8_t {
    DoNotCache = 0,
    AddToRoomCache = 4,        // kept while the sender is in the room (removed when it leaves)
    AddToRoomCacheGlobal = 5,  // kept for the room's life
    RemoveFromRoomCache = 6,   // removes cached events of the code (0 = every code); sends nothing
};

// The target actor of the room's server logic: no player has it.
inline constexpr std::int32_t kServerLogicActor = -1;

namespace RoomParam {
inline constexpr const char* Auth = "auth";
inline constexpr const char* UserId = "user_id";
inline constexpr const char* AppVersion = "app_version";
inline constexpr const char* Name = "name";
inline constexpr const char* Create = "create";
inline constexpr const char* Options = "options";
inline constexpr const char* ActorProps = "actor_props";
inline constexpr const char* Nick = "nick";
inline constexpr const char* Expected = "expected";
inline constexpr const char* MaxPlayers = "max_players";
inline constexpr const char* Actor = "actor";
inline constexpr const char* Props = "props";
inline constexpr const char* Room = "room";
inline constexpr const char* Actors = "actors";
inline constexpr const char* Player = "player";
inline constexpr const char* Master = "master";
inline constexpr const char* Ev = "ev";
inline constexpr const char* Data = "data";
inline constexpr const char* Sender = "sender";
inline constexpr const char* Targets = "targets";
inline constexpr const char* Receivers = "receivers";
inline constexpr const char* Cache = "cache";
// Room option and room record fields.
inline constexpr const char* Open = "open";
inline constexpr const char* Visible = "visible";
inline constexpr const char* LobbyProps = "lobby_props";
inline constexpr const char* PlayerTtl = "player_ttl";
inline constexpr const char* EmptyTtl = "empty_ttl";
inline constexpr const char* PublishUserId = "publish_user_id";
}  // namespace RoomParam

// The WebSocket path of the room server.
inline constexpr const char* kRoomServicePath = "/rooms";

}  // namespace engine::rooms
