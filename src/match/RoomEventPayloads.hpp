/*
 * Defines the element kinds of the room events as constexpr arrays and binds them to codes, names
 * and length limits in PayloadShape constants, grouped by direction. PayloadFault checks a list
 * against such a shape, first its length and then the kind of each element. The shapes hold spans
 * into the arrays, which therefore need static storage. The server-to-client shapes are also
 * looked up by code through Find. The position of an element here has to agree with the index its
 * reader uses.
 */
#pragma once
// The payload of every room event of the match, as one table per direction: what the senders build and
// what the receivers check before they read. docs/match.md lists the same table with the meaning of each
// element. Header-only over the room values, so that the room server's logic can check against it.
#include <array>
#include <cstdint>

#include "characters/records/CharacterRecordLayout.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/RoomPayloadShape.hpp"

namespace zk {

namespace payload_detail {
using E = PayloadElement;
// The size is spelled out because empty braces give the compiler nothing to deduce it from. A
// shape over this array has MinLength 0 and no kinds to compare, so without a length limit every
// list passes.
inline constexpr std::array<E, 0> kNone{};
// Serves the one-string payloads, also where the event's name says nothing of a user id, as with
// Feedback. An event that gains an element needs an array of its own, or the check changes for all
// of them.
inline constexpr std::array kUserId{E::String};
// In TimeEndEvent this int is optional: with optionalTail 1 its MinLength is 1 - 1 = 0, so lists
// of length 0 and 1 both pass. The other shapes over this array require it.
inline constexpr std::array kInt{E::Int};
// Client to server.
inline constexpr std::array kPlayerHitted{E::String, E::String, E::String, E::Float, E::Float};
inline constexpr std::array kPlayerEquippedCTS{E::String, E::String, E::String, E::Int};
// The four Empty elements still count towards the length. A list with only the string is refused
// as having 1 elements where 5 are needed, and a value in one of the last four places is refused
// by its kind.
inline constexpr std::array kPlayerDeath{E::String, E::Empty, E::Empty, E::Empty, E::Empty};
// Server to clients: the elements the clients read; those they do not read are Any.
inline constexpr std::array kPlayerDamaged{E::Float, E::Float,  E::Any,    E::Any,   E::Int,
                                           E::Int,   E::String, E::String, E::String};
inline constexpr std::array kPlayerDied{E::String, E::String, E::Int, E::Int, E::Int, E::Int};
inline constexpr std::array kMatchTimeChanged{E::Int, E::String};
// Elements 1 and 2 have to arrive as floats even when the value is whole: a 25 written as an int
// is refused at element 1.
inline constexpr std::array kPlayerHealed{E::String, E::Float, E::Float, E::Int, E::String, E::String};
inline constexpr std::array kRespawnPlayer{E::String, E::Int};
// Elements 5 to 12 are eight floats in a row, which PlayerEquipped::Read takes as a number at 5,
// vectors starting at 6 and 9, and a number at 12. An element inserted here shifts all later
// indexes there. Element 1 is text that the reader also parses as an integer, a test the kind
// alone cannot make.
inline constexpr std::array kPlayerEquipped{E::String, E::String, E::Any,        E::String, E::Int,   E::Float,
                                            E::Float,  E::Float,  E::Float,      E::Float,  E::Float, E::Float,
                                            E::Float,  E::Int,    E::IntOrFloat, E::String, E::Int};
inline constexpr std::array kBaseDamaged{E::Float, E::Float, E::String, E::Int, E::String};
inline constexpr std::array kRoundEnded{E::Int, E::Int};
// Any accepts every kind but does not shorten MinLength, which is 9 here, so element 0 has to be
// present although the values that are read start at index 1.
inline constexpr std::array kPlayerScoreChanged{E::Any, E::Int,    E::Int,    E::Int,   E::Int,
                                                E::Int, E::String, E::String, E::String};
inline constexpr std::array kPlayerEntered{E::Any, E::String};
// The older family, client to server.
inline constexpr std::array kDamageEvent{E::Int,   E::Int,   E::Int,  E::Int,    E::Float,  E::Float, E::Float,
                                         E::Float, E::Float, E::Bool, E::String, E::String, E::Bool,  E::String};
inline constexpr std::array kStringInt{E::String, E::Int};
inline constexpr std::array kIntInt{E::Int, E::Int};
inline constexpr std::array kStringFloat{E::String, E::Float};
inline constexpr std::array kStringString{E::String, E::String};
inline constexpr std::array kStringBool{E::String, E::Bool};
inline constexpr std::array kDebuffPlayer{E::String, E::Int, E::Int};
inline constexpr std::array kFinishRound{E::Int, E::Int, E::Int, E::Int};
}  // namespace payload_detail

// Client to server (target actor -1). The clients send exactly these; the server's logic takes nothing else.
namespace ClientToServerPayloads {
namespace d = payload_detail;
using C = ClientToServerCodes;
// The last argument is maxLength. MinLength comes from the array, so a limit equal to the array's
// size makes the length exact: five elements pass, four or six do not. Change both together; six
// kinds with a limit of 5 would refuse every list as too short or too long.
inline constexpr PayloadShape PlayerHitted{C::PlayerHitted, "PlayerHitted", d::kPlayerHitted, 5};
inline constexpr PayloadShape PlayerReady{C::PlayerReady, "PlayerReady", d::kUserId, 1};
inline constexpr PayloadShape PlayerEquippedCTS{C::PlayerEquippedCTS, "PlayerEquippedCTS", d::kPlayerEquippedCTS, 4};
inline constexpr PayloadShape HealPlayer{C::HealPlayer, "HealPlayer", d::kUserId, 1};
inline constexpr PayloadShape PlayerRespawn{C::PlayerRespawn, "PlayerRespawn", d::kUserId, 1};
inline constexpr PayloadShape PlayerDeath{C::PlayerDeath, "PlayerDeath", d::kPlayerDeath, 5};
inline constexpr PayloadShape PlayerOperative{C::PlayerOperative, "PlayerOperative", d::kUserId, 1};
inline constexpr PayloadShape PlayerLoad{C::PlayerLoad, "PlayerLoad", d::kUserId, 1};
// Holds copies of the shapes above. Nothing ties their order to the codes, so do not index it by
// code, and no size check reports a shape that was left out.
inline constexpr std::array All{PlayerHitted,  PlayerReady, PlayerEquippedCTS, HealPlayer,
                                PlayerRespawn, PlayerDeath, PlayerOperative,   PlayerLoad};
}  // namespace ClientToServerPayloads

// Server to clients, as the clients read them. Extra elements are let through (nobody reads them), except
// on the character record, whose layout is fixed and which every client passes on.
namespace ServerToClientPayloads {
namespace d = payload_detail;
using C = ServerToClientCodes;
// Has the same elements and limit as PlayerReceived, so one routine reads both. The limit matters
// because that routine keeps the whole list in the record, not only the elements it decodes.
inline constexpr PayloadShape InstantiatePlayerEvent{C::InstantiatePlayerEvent, "InstantiatePlayerEvent",
                                                     kCharacterRecordElements, CharacterSlot::Count};
inline constexpr PayloadShape PlayerDamaged{C::PlayerDamaged, "PlayerDamaged", d::kPlayerDamaged};
inline constexpr PayloadShape PlayerDied{C::PlayerDied, "PlayerDied", d::kPlayerDied};
inline constexpr PayloadShape StartMatch{C::StartMatch, "StartMatch", d::kNone};
inline constexpr PayloadShape PlayerPropertyChanged{C::PlayerPropertyChanged, "PlayerPropertyChanged", d::kNone};
inline constexpr PayloadShape MatchTimeChanged{C::MatchTimeChanged, "MatchTimeChanged", d::kMatchTimeChanged};
inline constexpr PayloadShape AllPlayersReady{C::AllPlayersReady, "AllPlayersReady", d::kNone};
inline constexpr PayloadShape MatchEnded{C::MatchEnded, "MatchEnded", d::kInt};
inline constexpr PayloadShape Feedback{C::Feedback, "Feedback", d::kUserId};
inline constexpr PayloadShape DestroyPlayer{C::DestroyPlayer, "DestroyPlayer", d::kUserId};
inline constexpr PayloadShape PlayerHealed{C::PlayerHealed, "PlayerHealed", d::kPlayerHealed};
inline constexpr PayloadShape RespawnPlayer{C::RespawnPlayer, "RespawnPlayer", d::kRespawnPlayer};
inline constexpr PayloadShape RespawnPlayerCountdown{C::RespawnPlayerCountdown, "RespawnPlayerCountdown", d::kInt};
inline constexpr PayloadShape PlayerEquipped{C::PlayerEquipped, "PlayerEquipped", d::kPlayerEquipped};
inline constexpr PayloadShape DropsSpawned{C::DropsSpawned, "DropsSpawned", d::kNone};
inline constexpr PayloadShape BaseDamaged{C::BaseDamaged, "BaseDamaged", d::kBaseDamaged};
inline constexpr PayloadShape CloseRoom{C::CloseRoom, "CloseRoom", d::kNone};
inline constexpr PayloadShape PlayerReceived{C::PlayerReceived, "PlayerReceived", kCharacterRecordElements,
                                             CharacterSlot::Count};
inline constexpr PayloadShape AllPlayersOperative{C::AllPlayersOperative, "AllPlayersOperative", d::kNone};
inline constexpr PayloadShape MatchEnding{C::MatchEnding, "MatchEnding", d::kInt};
inline constexpr PayloadShape RoundEnded{C::RoundEnded, "RoundEnded", d::kRoundEnded};
inline constexpr PayloadShape RestartRound{C::RestartRound, "RestartRound", d::kNone};
inline constexpr PayloadShape PlayerScoreChanged{C::PlayerScoreChanged, "PlayerScoreChanged", d::kPlayerScoreChanged};
inline constexpr PayloadShape StormStarted{C::StormStarted, "StormStarted", d::kNone};
// Indexed by code - ServerToClientCodes::First.
inline constexpr std::array All{InstantiatePlayerEvent,
                                PlayerDamaged,
                                PlayerDied,
                                StartMatch,
                                PlayerPropertyChanged,
                                MatchTimeChanged,
                                AllPlayersReady,
                                MatchEnded,
                                Feedback,
                                DestroyPlayer,
                                PlayerHealed,
                                RespawnPlayer,
                                RespawnPlayerCountdown,
                                PlayerEquipped,
                                DropsSpawned,
                                BaseDamaged,
                                CloseRoom,
                                PlayerReceived,
                                AllPlayersOperative,
                                MatchEnding,
                                RoundEnded,
                                RestartRound,
                                PlayerScoreChanged,
                                StormStarted};
// Compares only the count; the order has to be kept by hand. Find(First + 2) returns All[2], which
// is PlayerDied, so two swapped entries would still compile and hand out each other's shapes.
static_assert(All.size() == ServerToClientCodes::Last - ServerToClientCodes::First + 1);

// The shape of a server-to-client code, or nullptr for any other code.
constexpr const PayloadShape* Find(std::uint8_t code) {
    // The range test guards the index: a code below First would otherwise point outside the table.
    // The result points to the copy in All, which lives as long as the program, and not to the
    // named constant, so compare shapes by code and not by address.
    return ServerToClientCodes::Contains(code) ? &All[code - ServerToClientCodes::First] : nullptr;
}
}  // namespace ServerToClientPayloads

// Player to player.
namespace ClientToClientPayloads {
inline constexpr PayloadShape PlayerEntered{ClientToClientServerCodes::PlayerEntered, "PlayerEntered",
                                            payload_detail::kPlayerEntered};
}  // namespace ClientToClientPayloads

// The older family, client to server; exact, like the newer one.
namespace OlderClientToServerPayloads {
namespace d = payload_detail;
using C = ServerEventCodes;
inline constexpr PayloadShape DamageEvent{C::OnDamageEventCode, "DamageEvent", d::kDamageEvent, 14};
inline constexpr PayloadShape OutsideStormEvent{C::OnOutsideStorm, "OutsideStormEvent", d::kStringInt, 2};
inline constexpr PayloadShape InsideStormEvent{C::OnInsideStorm, "InsideStormEvent", d::kUserId, 1};
inline constexpr PayloadShape OutsideMapEvent{C::OnOutsideMap, "OutsideMapEvent", d::kIntInt, 2};
inline constexpr PayloadShape PlayerInstantiateEvent{C::OnPlayerInstantiate, "PlayerInstantiateEvent", d::kUserId, 1};
inline constexpr PayloadShape SynchPlayerConfigEvent{C::OnSynchPlayerConfig, "SynchPlayerConfigEvent", d::kUserId, 1};
// Needs a string and a float, while the newer HealPlayer takes exactly one string, so a list built
// for one is refused by the other.
inline constexpr PayloadShape HealPlayerEvent{C::OnHealPlayer, "HealPlayerEvent", d::kStringFloat, 2};
inline constexpr PayloadShape InstantKillEvent{C::OnInstantKill, "InstantKillEvent", d::kStringString, 2};
inline constexpr PayloadShape UltimatumPlayer{C::OnUltimatumPlayer, "UltimatumPlayer", d::kStringBool, 2};
inline constexpr PayloadShape DamageReductionPlayer{C::OnSetPlayerDamageReduction, "DamageReductionPlayer",
                                                    d::kStringFloat, 2};
inline constexpr PayloadShape DebuffPlayerEvent{C::OnDebuffPlayer, "DebuffPlayerEvent", d::kDebuffPlayer, 3};
inline constexpr PayloadShape ExtraDamageEvent{C::OnExtraDamage, "ExtraDamageEvent", d::kStringFloat, 2};
inline constexpr std::array All{DamageEvent,           OutsideStormEvent,      InsideStormEvent,
                                OutsideMapEvent,       PlayerInstantiateEvent, SynchPlayerConfigEvent,
                                HealPlayerEvent,       InstantKillEvent,       UltimatumPlayer,
                                DamageReductionPlayer, DebuffPlayerEvent,      ExtraDamageEvent};
}  // namespace OlderClientToServerPayloads

// The older family's receiver-group events.
namespace OlderGroupPayloads {
namespace d = payload_detail;
using C = OlderGroupEventCodes;
inline constexpr PayloadShape FinishRoundEvent{C::FinishRoundEventCode, "FinishRoundEvent", d::kFinishRound, 4};
inline constexpr PayloadShape PlayerKilledEvent{C::PlayerKilledEventCode, "PlayerKilledEvent", d::kIntInt, 2};
// Empty when there is no winner, else the winner alone.
inline constexpr PayloadShape TimeEndEvent{C::TimeEndEventCode, "TimeEndEvent", d::kInt, 1, 1};
// Without an optional tail MinLength is 1, so an empty list is refused here, unlike in
// TimeEndEvent.
inline constexpr PayloadShape SendStagedRoomUuidEvent{C::SendStagedRoomUuidEventCode, "SendStagedRoomUuidEvent",
                                                      d::kUserId, 1};
}  // namespace OlderGroupPayloads

}  // namespace zk
