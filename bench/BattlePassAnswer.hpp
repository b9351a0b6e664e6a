#pragma once
// A season's battle-pass information answer as the backend sends it, for the benchmarks that read it.
#include <string>

#include "engine/json/JsonRecord.hpp"
#include "shop/BattlePassHttpResponse.hpp"

namespace benchdata {

// Every step of the three tracks holds a prize with attributes.
inline std::string BattlePassAnswer() {
    zk::Zentrik::BattlePassInfoHttpResponse answer;
    answer.statusCode = 200;
    answer.success = true;
    for (int type = 0; type < 3; ++type) {
        zk::Zentrik::BattlePassHttpResponse track;
        track.seassonId = 1;
        track.type = type;
        track.prizes.emplace();
        for (int step = 1; step <= 150; ++step) {
            zk::Zentrik::BattlePassInfoRewardHttpResponse prize;
            prize.id = 1 + step % 52;
            prize.name = "prize_" + std::to_string(step);
            prize.step = step;
            prize.amount = step * 10;
            prize.attributes.type = step % 2 ? "00" : "50";
            prize.attributes.serie = "00";
            prize.attributes.asset = std::to_string(step % 21);
            prize.attributes.rarity = "3";
            track.prizes->push_back(prize);
        }
        (type == 0 ? answer.data.normal : type == 1 ? answer.data.gold : answer.data.crypto) = track;
    }
    return engine::json::WriteRecordText(answer);
}

}  // namespace benchdata
