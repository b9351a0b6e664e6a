/*
 * Turns each event record into the positional array that the sending templates raise under the
 * record's code. SendToServer or Send calls EventData on the derived record at that moment, so the
 * payload reflects the fields as they are then. Elements carry no names, so position and C++ type
 * are the whole contract with a reader.
 */
#include "match/OlderRoomEvents.hpp"

namespace zk {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

// Each std::move takes from the parameter, which hides the member of the same name.
DamageEvent::DamageEvent(std::int32_t victimActorNr, std::int32_t attackerActorNr, std::int32_t victimViewId,
                         std::int32_t attackerViewId, float xPoint, float yPoint, float zPoint, float criticalDistance,
                         float strength, bool bot, std::string attackerUserId, std::string victimUserId, bool reflected,
                         std::string weaponId)
    : victimActorNr(victimActorNr),
      attackerActorNr(attackerActorNr),
      victimViewId(victimViewId),
      attackerViewId(attackerViewId),
      xPoint(xPoint),
      yPoint(yPoint),
      zPoint(zPoint),
      criticalDistance(criticalDistance),
      strength(strength),
      bot(bot),
      attackerUserId(std::move(attackerUserId)),
      victimUserId(std::move(victimUserId)),
      reflected(reflected),
      weaponId(std::move(weaponId)) {}

// Fourteen elements, read row by row: the hit point fills 4 to 6, strength is 8 and weaponId 13.
// The victim comes before the attacker in elements 0 to 3, but the attacker's user id (10) comes
// before the victim's (11).
RoomArray DamageEvent::EventData() const {
    return {RoomValue{victimActorNr},  RoomValue{attackerActorNr},
            RoomValue{victimViewId},   RoomValue{attackerViewId},
            RoomValue{xPoint},         RoomValue{yPoint},
            RoomValue{zPoint},         RoomValue{criticalDistance},
            RoomValue{strength},       RoomValue{bot},
            RoomValue{attackerUserId}, RoomValue{victimUserId},
            RoomValue{reflected},      RoomValue{weaponId}};
}

RoomArray OutsideStormEvent::EventData() const { return {RoomValue{victimUserId}, RoomValue{victimViewId}}; }
RoomArray InsideStormEvent::EventData() const { return {RoomValue{userId}}; }
RoomArray OutsideMapEvent::EventData() const { return {RoomValue{victimActorNr}, RoomValue{victimViewId}}; }
RoomArray PlayerInstantiateEvent::EventData() const { return {RoomValue{userId}}; }
RoomArray SynchPlayerConfigEvent::EventData() const { return {RoomValue{userId}}; }
RoomArray HealPlayerEvent::EventData() const { return {RoomValue{userId}, RoomValue{amount}}; }
// Attacker first, both as strings; PlayerKilledEvent has the same order but sends int32 ids.
RoomArray InstantKillEvent::EventData() const { return {RoomValue{attackerId}, RoomValue{victimId}}; }
RoomArray UltimatumPlayer::EventData() const { return {RoomValue{userId}, RoomValue{ultimatum}}; }
RoomArray DamageReductionPlayer::EventData() const { return {RoomValue{userId}, RoomValue{reduction}}; }
// An empty victimUserId still takes element 0, so debuffIndex stays at 2.
RoomArray DebuffPlayerEvent::EventData() const {
    return {RoomValue{victimUserId}, RoomValue{victimViewId}, RoomValue{debuffIndex}};
}
RoomArray ExtraDamageEvent::EventData() const { return {RoomValue{userId}, RoomValue{extraDamage}}; }
RoomArray FinishRoundEvent::EventData() const {
    return {RoomValue{attackerTeam}, RoomValue{victimTeam}, RoomValue{greenTeamScore}, RoomValue{redTeamScore}};
}
RoomArray PlayerKilledEvent::EventData() const { return {RoomValue{attackerId}, RoomValue{victimId}}; }
RoomArray TimeEndEvent::EventData() const {
    // Winner 0 still gives one element, so array size tells it from no winner.
    if (_winner == -1) return {};
    return {RoomValue{_winner}};
}
RoomArray SendStagedRoomUuidEvent::EventData() const { return {RoomValue{roomUid}}; }

}  // namespace zk
