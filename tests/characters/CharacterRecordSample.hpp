#pragma once
// A character record as the room server sends it, every slot telling its own number: string slot i holds
// "s<i>", int slot i holds 1000 + i, float slot i holds i + 0.5; the bot flag is false, the verified flag
// true, the ranked category GOLD (2), and the slots nobody reads hold a mix of kinds.
#include <cstddef>
#include <string>

#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace charactertest {

using engine::rooms::RoomArray;
using engine::rooms::RoomValue;

inline std::string StringSlot(std::size_t i) { return "s" + std::to_string(i); }
inline std::int32_t IntSlot(std::size_t i) { return 1000 + static_cast<std::int32_t>(i); }
inline float FloatSlot(std::size_t i) { return static_cast<float>(i) + 0.5f; }

inline RoomArray SampleCharacterRecord() {
    RoomArray record(zk::CharacterSlot::Count);
    for (std::size_t i = 0; i < record.size(); ++i) {
        switch (zk::kCharacterRecordElements[i]) {
            case zk::PayloadElement::StringOrEmpty:
                record[i] = RoomValue{StringSlot(i)};
                break;
            case zk::PayloadElement::Int:
                record[i] = RoomValue{IntSlot(i)};
                break;
            case zk::PayloadElement::Float:
                record[i] = RoomValue{FloatSlot(i)};
                break;
            default:
                break;
        }
    }
    record[zk::CharacterSlot::IsBot] = RoomValue{false};
    record[zk::CharacterSlot::Verified] = RoomValue{true};
    record[zk::CharacterSlot::RankedCategory] = RoomValue{2};
    record[44] = RoomValue{};
    record[45] = RoomValue{engine::Vector3{1, 2, 3}};
    record[57] = RoomValue{"free"};
    record[69] = RoomValue{7};
    return record;
}

}  // namespace charactertest
