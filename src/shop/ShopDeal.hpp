#pragma once
// The periodic deals of the shop (daily, weekly and monthly offers).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"

namespace zk::Zentrik {

// Shared with the older deals screen.
enum class DealDate : std::int32_t { DAILY = 0, WEEKLY = 1, MONTHLY = 2 };
enum class DealType : std::int32_t { CHEST = 0, HERO = 1, CONSUMABLE = 2 };

// A plain record (not a Params).
class ShopDeal {
public:
    ShopDeal(std::string name, std::int32_t endsAt, bool claimed, std::int32_t dealPrice, std::int32_t realPrice,
             std::int32_t prizeId, DealDate dealDate, DealType dealType, std::int32_t amount, bool isCrypto,
             std::int32_t dealIndex)
        : m_EndsAt(endsAt),
          m_Name(std::move(name)),
          m_Claimed(claimed),
          m_DealPrice(dealPrice),
          m_RealPrice(realPrice),
          m_PrizeId(prizeId),
          m_Amount(amount),
          m_IsCrypto(isCrypto),
          m_DealIndex(dealIndex),
          m_DealDate(dealDate),
          m_DealType(dealType) {}

    // The backend's end time, passed through.
    [[nodiscard]] std::int32_t EndsAt() const { return m_EndsAt; }
    // The prize's display label (from the item-name catalogue).
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] bool Claimed() const { return m_Claimed; }
    [[nodiscard]] std::int32_t DealPrice() const { return m_DealPrice; }
    [[nodiscard]] std::int32_t RealPrice() const { return m_RealPrice; }
    // The prize's item id.
    [[nodiscard]] std::int32_t PrizeId() const { return m_PrizeId; }
    [[nodiscard]] std::int32_t Amount() const { return m_Amount; }
    // Paid in the crypto currency.
    [[nodiscard]] bool IsCrypto() const { return m_IsCrypto; }
    // The offer's index at the backend.
    [[nodiscard]] std::int32_t DealIndex() const { return m_DealIndex; }
    [[nodiscard]] DealDate GetDealDate() const { return m_DealDate; }
    [[nodiscard]] DealType GetDealType() const { return m_DealType; }
    [[nodiscard]] static bool IsSkin() { return false; }

private:
    std::int32_t m_EndsAt;
    std::string m_Name;
    bool m_Claimed;
    std::int32_t m_DealPrice;
    std::int32_t m_RealPrice;
    std::int32_t m_PrizeId;
    std::int32_t m_Amount;
    bool m_IsCrypto;
    std::int32_t m_DealIndex;
    DealDate m_DealDate;
    DealType m_DealType;
};

class ShopDealCollection : public Params {
public:
    explicit ShopDealCollection(std::vector<std::shared_ptr<ShopDeal>> deals) : m_ShopDeals(std::move(deals)) {}

    [[nodiscard]] const std::vector<std::shared_ptr<ShopDeal>>& ShopDeals() const { return m_ShopDeals; }
    // A new list of the deals not claimed yet, in order.
    [[nodiscard]] std::vector<std::shared_ptr<ShopDeal>> Unclaimed() const {
        std::vector<std::shared_ptr<ShopDeal>> unclaimed;
        for (const auto& deal : m_ShopDeals) {
            if (deal && !deal->Claimed()) unclaimed.push_back(deal);
        }
        return unclaimed;
    }

private:
    std::vector<std::shared_ptr<ShopDeal>> m_ShopDeals;
};

}  // namespace zk::Zentrik
