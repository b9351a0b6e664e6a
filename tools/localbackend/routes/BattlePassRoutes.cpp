// "/battle-pass/": the season's prize tables. Only season 1 exists.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

namespace {

constexpr int kSeason = 1;
constexpr int kSteps = 150;
enum Track { kFree = 0, kGold = 1, kCrypto = 2 };

BattlePassInfoRewardHttpResponse Prize(int step, std::int32_t item, const char* name, std::int32_t amount) {
    BattlePassInfoRewardHttpResponse prize;
    prize.id = item;
    prize.name = name;
    prize.step = step;
    prize.amount = amount;
    return prize;
}

// Item ids and names as the item catalogue has them: 1 gem, 7 box_hero, 8 box_super_hero, 9 box_ultra_hero,
// 18 box_zeko. Steps without a prize stay empty.
BattlePassHttpResponse SeasonOneTrack(int type) {
    BattlePassHttpResponse track;
    track.seassonId = kSeason;
    track.type = type;
    for (int step = 1; step <= kSteps; ++step) {
        switch (type) {
            case kFree:
                if (step % 25 == 0)
                    track.prizes.push_back(Prize(step, 7, "box_hero", 1));
                else if (step % 5 == 0)
                    track.prizes.push_back(Prize(step, 1, "gem", 10));
                break;
            case kGold:
                if (step == kSteps)
                    track.prizes.push_back(Prize(step, 9, "box_ultra_hero", 1));
                else if (step % 10 == 0)
                    track.prizes.push_back(Prize(step, 8, "box_super_hero", 1));
                else if (step % 3 == 0)
                    track.prizes.push_back(Prize(step, 1, "gem", 20));
                break;
            default:
                if (step % 10 == 0) track.prizes.push_back(Prize(step, 18, "box_zeko", 1));
                break;
        }
    }
    return track;
}

int RequireSeason(const Request& request) {
    int season = RequireIntParam(request, "season");
    if (season != kSeason) throw NotFound("no battle pass for season " + std::to_string(season));
    return season;
}

}  // namespace

void AddBattlePassRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/battle-pass/info/:season", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  RequireSeason(request);
                  BattlePassInfoDataHttpResponse data;
                  data.normal = SeasonOneTrack(kFree);
                  data.gold = SeasonOneTrack(kGold);
                  data.crypto = SeasonOneTrack(kCrypto);
                  return RecordResponse(data);
              }));

    table.Add("GET", "/battle-pass/info/:season/:type", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  RequireSeason(request);
                  int type = RequireIntParam(request, "type");
                  if (type < kFree || type > kCrypto) throw BadRequest("type must be 0, 1 or 2");
                  BattlePassInfoDataHttpResponse data;
                  data.battlePass = SeasonOneTrack(type);
                  return RecordResponse(data);
              }));
}

}  // namespace localbackend
