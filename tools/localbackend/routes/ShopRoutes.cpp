// "/shop/": the deals, the catalogue with its stock, purchases paid from the wallet (the buyer is the session's
// player; a receipt naming another one is refused) and previews of what a product shows.
#include <algorithm>

#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "shop/ShopHttpResponse.hpp"

namespace localbackend {

namespace {

// {items, skins, heros}: a skin is listed among the skins, not the items.
zk::Zentrik::ShopProductPurchaseDataHttpResponse PurchaseData(const Grants& grants) {
    zk::Zentrik::ShopProductPurchaseDataHttpResponse data;
    data.items.emplace();
    for (const auto& item : grants.items)
        if (item.id != 12) data.items->push_back({item.id, item.amount, item.isCrypto, item.index, {}});
    data.skins = grants.skins;
    data.heros = grants.heroes;
    return data;
}

}  // namespace

void AddShopRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // {"data": {"offers": [...]}}: this answer has no envelope members.
    table.Add("GET", "/shop/offer", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  zk::Zentrik::OffersResponse answer;
                  answer.data = zk::Zentrik::OffersResponseData{state->Offers()};
                  return Response::Json(200, engine::json::WriteRecordText(answer));
              }));

    table.Add("GET", "/shop/products", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  return RecordResponse(state->Catalogue());
              }));

    table.Add("POST", "/shop/purchase", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& productId = RequireText(request, "productId");
                  auto receipt = request.form.find("receipt[productId]");
                  if (receipt != request.form.end() && receipt->second != productId)
                      throw BadRequest("the receipt is for another product");
                  auto provider = request.form.find("receipt[provider]");
                  if (provider != request.form.end() && provider->second != "Server")
                      throw BadRequest("only \"Server\" receipts are taken here");
                  auto buyer = request.form.find("receipt[userId]");
                  Grants grants =
                      state->Purchase(user, productId, buyer == request.form.end() ? std::string() : buyer->second);
                  Require(grants.refusal, "product \"" + productId + "\"");
                  return RecordResponse(PurchaseData(grants), "purchased");
              }));

    table.Add("POST", "/shop/preview", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  const std::string& productId = RequireText(request, "productId");
                  Outcome<Grants> preview = state->Preview(productId);
                  Require(preview.refusal, "product \"" + productId + "\"");
                  return RecordResponse(PurchaseData(preview.value));
              }));
}

}  // namespace localbackend
