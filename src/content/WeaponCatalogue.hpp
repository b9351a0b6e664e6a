#pragma once
// The weapon catalogues as the designers set them: per skin series, the networked weapon template of each
// weapon (the character hub's list) and its display model (the lobby, shop, drop and podium models).
// Scene builders hand these lists to the components that keep them.
#include <vector>

#include "characters/records/WeaponData.hpp"

namespace content {

std::vector<zk::NetworkWeaponDataSerieCollection> NetworkWeaponSeries();
std::vector<zk::DumbWeaponDataSerieCollection> DumbWeaponSeries();

}  // namespace content
