#pragma once
// The answer of "/regions": a bare object without the envelope.
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"

namespace zk {

struct Flag {
    std::string flag;  // the flag image's address
    std::string ip;    // the region's room server
    std::string key;   // the region's key
};
ZK_JSON_RECORD(Flag, flag, ip, key);

struct RegionResponse {
    std::vector<Flag> flags;
};
ZK_JSON_RECORD(RegionResponse, flags);

}  // namespace zk
