/*
 * Turns the untyped element lists of room events into typed payload structs. Every reader passes
 * its list through AcceptPayload, which checks it against the event's shape and logs a refusal,
 * and only then takes elements out by index. An empty result means that the event is to be ignored
 * and that the error line is already written. No state is kept between calls. The indexes used
 * here have to follow the element arrays behind the shapes.
 */
#include "match/ServerToClientEvents.hpp"

#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/Log.hpp"
#include "heroes/DecimalText.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomEventPayloads.hpp"

namespace zk {

using engine::rooms::RoomArray;
using namespace payload;

namespace {

// The code is an 8-bit integer; std::to_string promotes it to int, so the log shows a number and
// not a character.
std::string Describe(const PayloadShape& shape) {
    return std::string(shape.name) + " (" + std::to_string(shape.code) + ")";
}

// Serves both events that carry a character record. The shape is passed in so that a refusal names
// the event that really arrived, although the elements checked are the same.
std::optional<InstantiationRecord> ReadRecord(const PayloadShape& shape, const RoomArray& p) {
    if (!AcceptPayload(shape, p)) return std::nullopt;
    namespace S = CharacterSlot;
    InstantiationRecord r;
    // The complete list stays beside the decoded fields, including slots that get no field here.
    // The fields are separate copies, so changing one later does not change the list.
    r.m_Data = p;
    r.m_UserId = StringAt(p, S::UserId);
    r.m_CharacterSkin = StringAt(p, S::CharacterSkin);
    r.m_Speed = FloatAt(p, S::Speed);
    r.m_IsBot = BoolAt(p, S::IsBot);
    r.m_Team = IntAt(p, S::Team);
    r.m_ActorNumber = IntAt(p, S::ActorNumber);
    r.m_CharacterAssetObject = StringAt(p, S::CharacterAssetObject);
    r.m_HashedUserId = IntAt(p, S::HashedUserId);
    return r;
}

}  // namespace

// Writes the one error line for a bad list, so callers just return. A RespawnPlayer list with a
// single string is logged as "has 1 elements, needs 2".
bool AcceptPayload(const PayloadShape& shape, const RoomArray& payload) {
    std::optional<std::string> fault = PayloadFault(shape, payload);
    if (!fault) return true;
    engine::Log::Error("[match] " + Describe(shape) + " refused: the payload " + *fault + "; ignored");
    return false;
}

std::optional<InstantiationRecord> InstantiatePlayerEvent::Read(const RoomArray& payload) {
    return ReadRecord(ServerToClientPayloads::InstantiatePlayerEvent, payload);
}

std::optional<InstantiationRecord> PlayerReceived::Read(const RoomArray& payload) {
    return ReadRecord(ServerToClientPayloads::PlayerReceived, payload);
}

std::optional<PlayerDamaged::Payload> PlayerDamaged::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::PlayerDamaged, p)) return std::nullopt;
    // Elements 2 and 3 are skipped, as the shape marks them Any. The values enter Payload by
    // position, so swapping two neighbours of the same type would compile and mix them up.
    return Payload{FloatAt(p, 0),  FloatAt(p, 1),  IntAt(p, 4),   IntAt(p, 5),
                   StringAt(p, 6), StringAt(p, 7), StringAt(p, 8)};
}

std::optional<PlayerDied::Payload> PlayerDied::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::PlayerDied, p)) return std::nullopt;
    return Payload{StringAt(p, 0), StringAt(p, 1), IntAt(p, 2), IntAt(p, 3), IntAt(p, 4), IntAt(p, 5)};
}

std::optional<MatchTimeChanged::Payload> MatchTimeChanged::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::MatchTimeChanged, p)) return std::nullopt;
    return Payload{IntAt(p, 0), StringAt(p, 1)};
}

std::optional<MatchEnded::Payload> MatchEnded::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::MatchEnded, p)) return std::nullopt;
    return Payload{IntAt(p, 0)};
}

std::optional<Feedback::Payload> Feedback::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::Feedback, p)) return std::nullopt;
    return Payload{StringAt(p, 0)};
}

std::optional<DestroyPlayer::Payload> DestroyPlayer::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::DestroyPlayer, p)) return std::nullopt;
    return Payload{StringAt(p, 0)};
}

std::optional<PlayerHealed::Payload> PlayerHealed::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::PlayerHealed, p)) return std::nullopt;
    return Payload{StringAt(p, 0), FloatAt(p, 1), FloatAt(p, 2), IntAt(p, 3), StringAt(p, 4), StringAt(p, 5)};
}

std::optional<RespawnPlayer::Payload> RespawnPlayer::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::RespawnPlayer, p)) return std::nullopt;
    return Payload{StringAt(p, 0), IntAt(p, 1)};
}

std::optional<RespawnPlayerCountdown::Payload> RespawnPlayerCountdown::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::RespawnPlayerCountdown, p)) return std::nullopt;
    return Payload{IntAt(p, 0)};
}

std::optional<PlayerEquipped::Payload> PlayerEquipped::Read(const RoomArray& p) {
    const PayloadShape& shape = ServerToClientPayloads::PlayerEquipped;
    if (!AcceptPayload(shape, p)) return std::nullopt;
    // The shape only proves that element 1 is a string. A text such as "rifle" passes that check
    // and has to be refused here, before a payload is built.
    std::optional<std::int32_t> definition = Zentrik::TryParseInt32(StringAt(p, 1));
    if (!definition) {
        engine::Log::Error("[match] " + Describe(shape) + " refused: the weapon asset \"" + StringAt(p, 1) +
                           "\" is not a decimal integer; ignored");
        return std::nullopt;
    }
    Payload w;
    w.m_UserId = StringAt(p, 0);
    // The text is kept as received, next to the number parsed from it.
    w.m_WeaponAsset = StringAt(p, 1);
    w.m_DefinitionId = *definition;
    w.m_WeaponId = StringAt(p, 3);
    w.m_Ammo = IntAt(p, 4);
    w.m_FireRate = FloatAt(p, 5);
    // Each vector covers three elements, 6 to 8 and 9 to 11, which is why the next single float is
    // at 12.
    w.m_RecoilMin = Vector3At(p, 6);
    w.m_RecoilMax = Vector3At(p, 9);
    w.m_RecoilAccumulative = FloatAt(p, 12);
    w.m_RarityId = IntAt(p, 13);
    // NumberAt and not FloatAt, because the shape lets element 14 be an int or a float.
    w.m_Accuracy = NumberAt(p, 14);
    w.m_WeaponName = StringAt(p, 15);
    w.m_ClipSize = IntAt(p, 16);
    return w;
}

std::optional<BaseDamaged::Payload> BaseDamaged::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::BaseDamaged, p)) return std::nullopt;
    return Payload{FloatAt(p, 0), FloatAt(p, 1), StringAt(p, 2), IntAt(p, 3), StringAt(p, 4)};
}

std::optional<MatchEnding::Payload> MatchEnding::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::MatchEnding, p)) return std::nullopt;
    return Payload{IntAt(p, 0)};
}

std::optional<RoundEnded::Payload> RoundEnded::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::RoundEnded, p)) return std::nullopt;
    return Payload{IntAt(p, 0), IntAt(p, 1)};
}

std::optional<PlayerScoreChanged::Payload> PlayerScoreChanged::Read(const RoomArray& p) {
    if (!AcceptPayload(ServerToClientPayloads::PlayerScoreChanged, p)) return std::nullopt;
    // Starts at index 1, since element 0 is Any in the shape and is not read.
    return Payload{IntAt(p, 1), IntAt(p, 2),    IntAt(p, 3),    IntAt(p, 4),
                   IntAt(p, 5), StringAt(p, 6), StringAt(p, 7), StringAt(p, 8)};
}

std::optional<std::string> ReadPlayerEntered(const engine::rooms::RoomValue& data) {
    const PayloadShape& shape = ClientToClientPayloads::PlayerEntered;
    // The event data may be a value of another kind, which AcceptPayload cannot take, so the list
    // is fetched and tested first.
    const RoomArray* list = data.Get<RoomArray>();
    if (!list) {
        engine::Log::Error("[match] " + Describe(shape) + " refused: the payload is " +
                           engine::rooms::RoomValueTypeName(data.Type()) + ", not a list; ignored");
        return std::nullopt;
    }
    if (!AcceptPayload(shape, *list)) return std::nullopt;
    // An empty string also passes the kind check, so callers should test for a missing result and
    // not for empty text.
    return StringAt(*list, 1);
}

}  // namespace zk
