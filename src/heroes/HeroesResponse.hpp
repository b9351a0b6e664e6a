#pragma once
// The answers of the hero endpoints: "/heroes/all", "/heroes/selected" and "/heroes/skins/" + hero id.
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"

namespace zk::Zentrik {

struct HeroesData {
    std::vector<HeroHttpResponse> heroes;
};
ZK_JSON_RECORD(HeroesData, heroes);

// GET "/heroes/all".
struct HeroesResponse : APIResponse {
    HeroesData data;
};
ZK_JSON_RECORD(HeroesResponse, statusCode, success, message, data);

// The selected loadout; the primary weapon travels as `weapon`.
struct SelectedHeroesData {
    HeroHttpResponse character;
    HeroHttpResponse weapon;
    HeroHttpResponse secondary;
    HeroHttpResponse complement;
};
ZK_JSON_RECORD(SelectedHeroesData, character, weapon, secondary, complement);

// GET "/heroes/selected".
struct SelectedHeroesResponse : APIResponse {
    SelectedHeroesData data;
};
ZK_JSON_RECORD(SelectedHeroesResponse, statusCode, success, message, data);

struct SkinsOfHeroeData {
    std::vector<SkinHttpResponse> skins;
};
ZK_JSON_RECORD(SkinsOfHeroeData, skins);

// GET "/heroes/skins/" + hero id: only `data`, no envelope members.
struct SkinsOfHeroeResponse {
    SkinsOfHeroeData data;
};
ZK_JSON_RECORD(SkinsOfHeroeResponse, data);

}  // namespace zk::Zentrik
