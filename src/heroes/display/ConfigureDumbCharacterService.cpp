/*
 * Creates the lobby figure for the stored loadout. Start launches Place, a coroutine that reads
 * the army, loads the template named by its character, instantiates it at the designer's pose and
 * passes the army to the copy's DumbCharacterController. No caller awaits the result, so load
 * failures are logged inside Place.
 */
#include "heroes/display/ConfigureDumbCharacterService.hpp"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Log.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/DumbCharacterController.hpp"

namespace zk {

void ConfigureDumbCharacterService::Start() { Place(engine::Ref<ConfigureDumbCharacterService>(this)); }

// The service's own Ref is its cancellation: once it is destroyed the figure is not made.
engine::FireAndForget ConfigureDumbCharacterService::Place(engine::Ref<ConfigureDumbCharacterService> self) {
    const auto army = SharedData<Zentrik::HeroesArmy>::Instance().GetStored(SharedDataKeys::Army);
    if (!army || !army->Character()) co_return;
    // Declared outside the try so that the loaded template is still held for the instantiation
    // after it.
    AddressablesCache::TemplatePtr figure;
    try {
        const std::string key = DumbCharacterController::TemplateKey(*army->Character());
        AddressablesCache* cache = AddressablesCache::Instance();
        // Thrown into the catch below, so a missing cache is reported by the same log line as a
        // failed load.
        if (!cache) throw std::runtime_error("no template cache for the figure '" + key + "'");
        auto load = cache->LoadTask(key);
        AddressablesCache::TemplatePtr loaded = co_await load;
        figure = std::move(loaded);
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[lobby] the loadout's figure is not shown: ") + failure.what());
        co_return;
    }
    if (!self || !figure) co_return;
    engine::InstantiateOptions options;
    // Position and parent are independent and optional; an unset one leaves the default in
    // options.
    if (self->m_Position) {
        options.position = self->m_Position->Position();
        options.rotation = self->m_Position->Rotation();
    }
    if (self->m_Parent) options.parent = &self->m_Parent->GetGameObject();
    engine::GameObject* copy = figure->Instantiate(options);
    if (!copy) co_return;  // the template's builder failed and said so
    // Kept before the component check, so Figure also returns a copy that has no
    // DumbCharacterController.
    self->m_Figure = copy;
    if (auto* dumb = copy->GetComponent<DumbCharacterController>())
        dumb->Initialize(army);
    else
        engine::Log::Error("[lobby] the figure '" + figure->Key() + "' carries no DumbCharacterController");
}

}  // namespace zk
