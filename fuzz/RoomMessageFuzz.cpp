// libFuzzer target for the room protocol's decoder: any bytes either decode to a message that encodes and
// decodes back to itself, or fail with RoomMessageError; nothing else may escape and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/rooms/RoomMessage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine::rooms;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<RoomMessage> message = TryDecodeRoomMessage(bytes);
    if (!message) return 0;
    // NaN floats compare unequal to themselves, so the round trip compares the re-encoded bytes.
    std::string once = EncodeRoomMessage(*message);
    std::optional<RoomMessage> again = TryDecodeRoomMessage(once);
    if (!again || EncodeRoomMessage(*again) != once) std::abort();
    return 0;
}
