#pragma once
// The room protocol's numbers and parameter names, shared by the client layer and the room server.
//
// Requests (client to server) and their responses carry an OperationCode; the server's notices are events
// with an EventCode (200 and up) or a game event code (below 200). Parameter names are in RoomParam.
#include <cstdint>

namespace engine::rooms {

namespace OperationCode {
inline constexpr std::uint8_t Authenticate = 230;  // auth (map of strings), user_id, app_version; answer: user_id, region, server_time
inline constexpr std::uint8_t JoinLobby = 229;
inline constexpr std::uint8_t CreateRoom = 227;    // name (may be ""), options, actor_props, nick
inline constexpr std::uint8_t JoinRoom = 226;      // name, create (bool: create when missing), rejoin, options, ...
inline constexpr std::uint8_t JoinRandom = 225;    // expected (map), max_players
inline constexpr std::uint8_t LeaveRoom = 254;     // inactive (bool)
inline constexpr std::uint8_t SetProperties = 252; // actor (0 = the room), props, expected; room: open, visible, empty_ttl
inline constexpr std::uint8_t RaiseEvent = 253;    // ev, data, targets, receivers, cache
inline constexpr std::uint8_t ServerTime = 221;    // client_time; answer: client_time, server_time
}  // namespace OperationCode

namespace EventCode {
inline constexpr std::uint8_t Join = 255;                  // actor, player (a player map)
inline constexpr std::uint8_t Leave = 254;                 // actor, inactive (bool: may rejoin)
inline constexpr std::uint8_t PropertiesChanged = 253;     // actor (0 = the room), props
inline constexpr std::uint8_t MasterClientSwitched = 208;  // master
// Game events use the codes below this one.
inline constexpr std::uint8_t FirstReserved = 200;
// The client layer's own events, raised by clients and routed by the server like game events.
inline constexpr std::uint8_t Rpc = 200;                 // a remote call on a network view
inline constexpr std::uint8_t SerializeState = 201;      // observed state of the sender's views
inline constexpr std::uint8_t Instantiation = 202;       // a networked object created from a template
inline constexpr std::uint8_t Destroy = 204;             // a networked object destroyed
inline constexpr std::uint8_t OwnershipTransfer = 210;   // a view handed to another actor
inline constexpr std::uint8_t AsyncInstantiation = 213;  // as Instantiation, the template loaded asynchronously
}  // namespace EventCode

// Whether a client may raise this event code: game codes, and the client layer's own codes above.
constexpr bool IsClientRaisableEvent(std::uint8_t code) {
    return code < EventCode::FirstReserved || code == EventCode::Rpc || code == EventCode::SerializeState ||
           code == EventCode::Instantiation || code == EventCode::Destroy || code == EventCode::OwnershipTransfer ||
           code == EventCode::AsyncInstantiation;
}

// Return codes of responses.
namespace RoomError {
inline constexpr std::int16_t Ok = 0;
inline constexpr std::int16_t InternalServerError = -1;
inline constexpr std::int16_t OperationInvalid = -2;                  // bad parameters
inline constexpr std::int16_t OperationNotAllowedInCurrentState = -3; // e.g. a room operation outside a room
inline constexpr std::int16_t LimitExceeded =
    -4;  // over one of the server's limits (cache, properties, rooms, targets)
inline constexpr std::int16_t OperationDenied = -5;  // not this actor's right (another's properties, the room's flags)
inline constexpr std::int16_t OperationTimedOut = -6;  // the client's own: no answer in time (never on the wire)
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
// A rejoin, but the user has no inactive actor in that room (never joined, left for good, or past its time).
inline constexpr std::int16_t JoinFailedWithRejoinerNotFound = 32748;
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
// Rejoin, inactive players and time.
inline constexpr const char* Rejoin = "rejoin";        // JoinRoom: come back as the same (inactive) actor
inline constexpr const char* Inactive = "inactive";    // LeaveRoom: stay as an inactive actor; Leave event: left so
inline constexpr const char* ClientTime = "client_time";
inline constexpr const char* ServerTime = "server_time";  // ms since the server started
inline constexpr const char* Region = "region";           // Authenticate answer: the server's region
}  // namespace RoomParam

// Fields of the client layer's own event payloads (string-keyed maps).
namespace NetParam {
inline constexpr const char* View = "view";        // view id
inline constexpr const char* Views = "views";      // list of view ids
inline constexpr const char* Method = "method";    // remote call name
inline constexpr const char* Args = "args";        // remote call arguments (array)
inline constexpr const char* Key = "key";          // template key
inline constexpr const char* Position = "pos";
inline constexpr const char* Rotation = "rot";
inline constexpr const char* Group = "group";      // interest group (byte)
inline constexpr const char* Data = "data";        // instantiation data (array)
inline constexpr const char* Time = "time";        // the sender's server timestamp
inline constexpr const char* Prefix = "prefix";    // level prefix (byte)
inline constexpr const char* Owner = "owner";      // actor number
inline constexpr const char* States = "states";    // SerializeState: array of [view id, array of values]
inline constexpr const char* RoomOwned = "room";   // bool: a room-owned object
}  // namespace NetParam

// View ids: actor n owns n * kViewIdsPerActor + 1 up to (n + 1) * kViewIdsPerActor - 1; ids below
// kViewIdsPerActor belong to the room (scene views and room-owned objects).
inline constexpr int kViewIdsPerActor = 1000;

// The WebSocket path of the room server.
inline constexpr const char* kRoomServicePath = "/rooms";

}  // namespace engine::rooms
