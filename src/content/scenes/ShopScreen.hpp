#pragma once
// The shop tab of "Main": the catalogue by category (tabs and blocks of product cards), the preview panel and
// the gem and token purchase services, built into the tab's page.
#include "engine/GameObject.hpp"
#include "framework/DependencyInjector.hpp"
#include "lobby/shell/ProfileWidgets.hpp"

namespace content {

// `page` stays as it is (the tab shows and hides it); the shop loads its catalogue when the page first shows.
// The use cases the shop needs are added to the scene's injector, over the scene's REST client on `services`.
void BuildShopScreen(engine::GameObject& page, engine::GameObject& services, zk::DependencyInjector& injector,
                     zk::WalletController* wallet);

}  // namespace content
