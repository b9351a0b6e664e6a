#pragma once
// The answer records of the stateful mode: the client's own wire records, so that every answer is shaped
// exactly as the client reads it (member names are the JSON names).
#include "backend/RegionResponse.hpp"
#include "backend/Session.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/HeroesResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"
#include "shop/BattlePassHttpResponse.hpp"

namespace localbackend {

using zk::Flag;
using zk::RegionResponse;
using zk::SessionHttpResponseData;
using zk::Zentrik::Attributes;
using zk::Zentrik::AttributesItemResponse;
using zk::Zentrik::BattlePassClaimFullHttpResponseData;
using zk::Zentrik::BattlePassClaimHttpResponseData;
using zk::Zentrik::BattlePassHttpResponse;
using zk::Zentrik::BattlePassInfoDataHttpResponse;
using zk::Zentrik::BattlePassInfoRewardHttpResponse;
using zk::Zentrik::BattlePassPurchasedDataHttpResponse;
using zk::Zentrik::BattlePassPurchasedResponse;
using zk::Zentrik::HeroesData;
using zk::Zentrik::SelectedHeroesData;

}  // namespace localbackend
