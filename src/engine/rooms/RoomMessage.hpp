#pragma once
// The framing of the room protocol: every WebSocket binary frame holds one MessagePack message,
//   [kind, code, returnCode, debugMessage, parameters]
// kind: a request (client to server), its response, or an event (server to client); code: the operation or
// event code; parameters: a string-keyed map of RoomValue. Kinds without a meaning for a field send 0 / "".
//
// Value encoding: nil, bool, integer (int32 range), float32, string, array, string-keyed map, and ext types
// 1 = byte (1 byte), 2 = Vector3 (3 little-endian float32), 3 = Quaternion (x, y, z, w float32).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/rooms/RoomValue.hpp"

namespace engine::rooms {

enum class RoomMessageKind : std::uint8_t { Request = 0, Response = 1, Event = 2 };

inline constexpr std::size_t kMaxRoomMessageBytes = 1024 * 1024;
inline constexpr int kMaxRoomValueDepth = 32;
// What a decoded message may hold in memory (RoomValueFootprint): a one-byte empty array on the wire is a whole
// value decoded, so a frame within the byte limit can still be refused here.
inline constexpr std::size_t kMaxRoomDecodedBytes = 4 * 1024 * 1024;

// MessagePack ext type numbers of the kinds plain MessagePack does not keep apart.
namespace RoomExtType {
inline constexpr std::uint8_t Byte = 1;
inline constexpr std::uint8_t Vector3 = 2;
inline constexpr std::uint8_t Quaternion = 3;
}  // namespace RoomExtType

struct RoomMessage {
    RoomMessageKind kind = RoomMessageKind::Request;
    std::uint8_t code = 0;
    std::int16_t returnCode = 0;  // responses: 0 = ok, otherwise a RoomError code
    std::string debugMessage;
    RoomMap parameters;

    // The parameter, or an empty value when absent.
    [[nodiscard]] const RoomValue& Param(const std::string& key) const;

    friend bool operator==(const RoomMessage&, const RoomMessage&) = default;
};

class RoomMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The frame bytes of a message; throws RoomMessageError when it is over kMaxRoomMessageBytes or nests values
// deeper than kMaxRoomValueDepth.
std::string EncodeRoomMessage(const RoomMessage& message);
// The message of a frame; throws RoomMessageError (never anything else) for malformed, oversized (on the wire
// or decoded) or too deep input, a wrong layout, or a value outside the kinds above.
RoomMessage DecodeRoomMessage(std::string_view bytes);
// The same without exceptions: nullopt and the reason in *error.
std::optional<RoomMessage> TryDecodeRoomMessage(std::string_view bytes, std::string* error = nullptr);

}  // namespace engine::rooms
