#include "shop/PurchaseService.hpp"

namespace zk::Zentrik {

bool PurchaseService::IsFree(const ShopProductPtr&) const { return false; }

void PurchaseService::Purchase(const ShopProductPtr& product) { OnProductPurchased.Invoke(product); }

}  // namespace zk::Zentrik
