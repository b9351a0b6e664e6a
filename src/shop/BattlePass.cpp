/*
 * Tells a prize's kind from its item id alone; its name and amount play no part.
 */
#include "shop/BattlePass.hpp"

namespace zk::Zentrik {

bool BattlePassReward::IsSkin() const { return InventoryItem::IsSkinId(m_Id); }

bool BattlePassReward::IsHero() const { return InventoryItem::IsHeroId(m_Id); }

bool BattlePassReward::IsMini() const { return m_Id >= 29 && m_Id <= 31; }

}  // namespace zk::Zentrik
