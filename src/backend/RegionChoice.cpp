/*
 * Offers two ways to settle on a room server. In the manual one, SelectRegionService fetches the
 * regions, RegionListController makes a slot for each, and a slot's Select raises a static event
 * that comes back to the service. In the automatic one, AutoRegionSelecterService pings the
 * regions one after another and takes the fastest, or its configured fallback. Both ways end
 * alike: address and key are stored as preferences, the select event fires and the next scene is
 * loaded. The coroutines hold their component by reference and test it after waiting, as it may be
 * destroyed meanwhile.
 */
#include "backend/RegionChoice.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/net/Texture2D.hpp"
#include "engine/net/TextureRequest.hpp"
#include "engine/net/WebRequest.hpp"

namespace zk {

// Shared by all slots, so a listener subscribes once and need not know the slots, which are
// created at run time.
engine::Event<const std::shared_ptr<Region>&> RegionSlotController::OnRegionSelected;

// Adds the configured port unless the address already has one. The number of colons tells the
// forms apart: "host" has none and gets the port, "host:7" has one and stays as it is, and
// "a:b::c" has several, so it is put in brackets before the port is added.
std::string RoomServerEndpoint(const std::string& address) {
    const std::string port = std::to_string(ZentrikEnvironment::roomServicePort());
    // Has to come before the counting: a bracketed address contains several colons and would
    // otherwise get a second pair of brackets. "[a::b]" gets the port, "[a::b]:7" is returned
    // unchanged.
    if (!address.empty() && address.front() == '[')
        return address.find("]:") == std::string::npos ? address + ":" + port : address;
    const auto colons = std::count(address.begin(), address.end(), ':');
    if (colons == 1) return address;                          // "host:port"
    if (colons > 1) return "[" + address + "]:" + port;       // a bare IPv6 address
    return address + ":" + port;
}

// ---- RegionsFinder

engine::Task<std::shared_ptr<RegionCollection>> RegionsFinder::Execute() {
    return ForwardTo(m_ProfileRepository, "RegionsFinder.m_ProfileRepository",
                     [](ProfileRepository& repository) { return repository.Regions(); });
}

// ---- RegionSlotController

void RegionSlotController::Initialize(const ParamsPtr& params) {
    // The cast gives null both for null params and for another type, so one test covers the two.
    auto region = std::dynamic_pointer_cast<Region>(params);
    if (!region) {
        engine::Log::Error("[regions] a region slot was given no Region");
        return;
    }
    // Set before the flag is requested, so Select works whether or not the image has arrived.
    m_Region = region;
    Fill(engine::Ref<RegionSlotController>(this), std::move(region));
}

// Fetches the flag first and fills the slot afterwards. If the fetch throws, the routine ends
// before the name, the ping and Activate. The region is taken by value so that the coroutine keeps
// it alive across the wait.
engine::FireAndForget RegionSlotController::Fill(engine::Ref<RegionSlotController> self, std::shared_ptr<Region> region) {
    std::shared_ptr<engine::Sprite> sprite;
    try {
        engine::Task<std::shared_ptr<engine::Sprite>> image = GetRegionImage(region->Flag());
        sprite = co_await image;
    } catch (const std::exception& e) {
        engine::Log::Error("[regions] the flag of region " + region->Key() + " cannot be shown: " + e.what());
        co_return;
    }
    if (!self) co_return;
    if (engine::Image* flag = self->m_RegionImage.Get()) flag->SetSpriteId(sprite->id);
    if (engine::Text* name = self->m_RegionName.Get()) name->SetText(region->Key());
    // Created before Activate because OnEnable starts the ping display only if a ping exists.
    self->m_Ping = std::make_unique<engine::Ping>(RoomServerEndpoint(region->Ip()));
    self->Activate();
}

// The address is taken by value: the coroutine needs it after the download, for the error text and
// the sprite id.
engine::Task<std::shared_ptr<engine::Sprite>> RegionSlotController::GetRegionImage(std::string url) {
    std::shared_ptr<engine::WebRequest> request = engine::TextureRequest::GetTexture(url);
    engine::Task<void> sent = request->SendAsync();
    co_await sent;
    std::shared_ptr<engine::Texture2D> downloaded = engine::TextureRequest::GetContent(*request);
    // Read before Dispose, while the request still holds its result, because the exception below
    // quotes it.
    const std::string error = request->Error();
    request->Dispose();
    if (!downloaded) throw std::runtime_error("[regions] the image " + url + " did not download: " + error);
    // A copy of the pixels in a texture of its own (32-bit RGBA, no mipmaps).
    auto texture = std::make_shared<engine::Texture2D>(downloaded->Width(), downloaded->Height(), downloaded->Pixels());
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->id = url;
    sprite->texture = texture;
    // The sprite covers the whole texture: an image of 64 by 32 gives the rectangle 0, 0, 64, 32.
    sprite->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->pivot = {0, 0};
    co_return sprite;
}

void RegionSlotController::Select() {
    // A slot that was not given a region raises nothing, so listeners get a region from here and
    // not null.
    if (!OnRegionSelected.Empty() && m_Region) OnRegionSelected.Invoke(m_Region);
}

// Both limits are exclusive: a time equal to kGoodPingBelow already gets the warning colour, and
// one equal to kWarningPingBelow the bad one.
engine::Color RegionSlotController::PingColor(int milliseconds) const {
    if (milliseconds < kGoodPingBelow) return m_GoodPingColor;
    if (milliseconds < kWarningPingBelow) return m_WarningPingColor;
    return m_BadPingColor;
}

void RegionSlotController::OnEnable() {
    if (m_Ping) StartRoutine(ShowPing(engine::Ref<RegionSlotController>(this)));
}

// Dropping the ping also ends a running ShowPing, which tests m_Ping on every pass.
void RegionSlotController::OnDestroy() { m_Ping.reset(); }

// Waits in two stages, as a ping can be done while its time is still -1, the mark for no answer.
// Slot and ping are tested again each frame since either can go between frames.
engine::Routine RegionSlotController::ShowPing(engine::Ref<RegionSlotController> self) {
    while (self && self->m_Ping && !self->m_Ping->IsDone()) co_await engine::NextFrame{};
    // A ping that never answers keeps waiting: the slot shows no time.
    while (self && self->m_Ping && self->m_Ping->Time() == -1) co_await engine::NextFrame{};
    if (!self || !self->m_Ping) co_return;
    const int time = self->m_Ping->Time();
    if (engine::Text* text = self->m_PingText.Get()) {
        text->SetText(std::to_string(time) + "ms");
        text->SetColor(self->PingColor(time));
    }
}

// ---- RegionListController

void RegionListController::Initialize(const ParamsPtr& params) {
    auto regions = std::dynamic_pointer_cast<RegionCollection>(params);
    engine::GameObject* slot = m_RegionSlot.Get();
    if (!regions || !slot) {
        engine::Log::Error("[regions] the region list needs a RegionCollection and its slot template");
        return;
    }
    for (const std::shared_ptr<Region>& region : regions->Regions()) {
        engine::GameObject* copy = engine::Instantiate(*slot, slot->Parent(), true);
        // A copy that could not be made costs its own region's slot; the loop goes on with the
        // others.
        if (!copy) continue;
        // The key keeps the copies apart in the scene: template "Slot" and region "eu" give "Slot
        // eu".
        copy->SetName(slot->Name() + " " + region->Key());
        if (auto* controller = copy->GetComponent<RegionSlotController>()) controller->Initialize(region);
    }
}

// ---- SelectRegionService

void SelectRegionService::Awake() { FillList(engine::Ref<SelectRegionService>(this)); }

void SelectRegionService::Start() {
    m_SelectedToken = RegionSlotController::OnRegionSelected.Add(this, &SelectRegionService::OnRegionSelected);
}

// The event is static and outlives this component, so the listener has to be removed here. A token
// of 0 means Start has not subscribed.
void SelectRegionService::OnDestroy() {
    if (m_SelectedToken != 0) RegionSlotController::OnRegionSelected.Remove(m_SelectedToken);
    m_SelectedToken = 0;
}

engine::FireAndForget SelectRegionService::FillList(engine::Ref<SelectRegionService> self) {
    std::shared_ptr<RegionCollection> regions;
    // Resolving the finder is inside the try as well, so its exceptions are logged in the same way
    // as those of the fetch.
    try {
        RegionsFinder& finder =
            RequireReference(self->m_DependencyInjector, "SelectRegionService.m_DependencyInjector").Require<RegionsFinder>();
        engine::Task<std::shared_ptr<RegionCollection>> found = finder.Execute();
        regions = co_await found;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[regions] the region list cannot be fetched: ") + e.what());
        co_return;
    }
    if (!self) co_return;
    if (RegionListController* list = self->m_RegionListController.Get()) list->Initialize(regions);
}

void SelectRegionService::OnRegionSelected(const std::shared_ptr<Region>& region) {
    if (!region) return;
    // Stored before the event and the scene change, so that whatever reacts to them reads the new
    // choice.
    Core::StoreValue(PreferenceKeys::Server, region->Ip());
    Core::StoreValue(PreferenceKeys::Region, region->Key());
    m_OnSelectEvent.Invoke();
    if (SceneLoader* loader = m_SceneLoader.Get()) loader->Load(m_SceneLoadedAfterSelectedRegion);
}

// ---- AutoRegionSelecterService

void AutoRegionSelecterService::SelectRegion() { Choose(engine::Ref<AutoRegionSelecterService>(this)); }

// Yields no value to the caller. The measured time lands in m_RegionPings, where
// GetKeyWithLowestValue looks it up.
engine::Routine AutoRegionSelecterService::GetPing(std::string address, float timeout) {
    return TimedPing(engine::Ref<AutoRegionSelecterService>(this), std::move(address), timeout);
}

// The key returned is the map's key, that is the address and not the region's key. Throws when
// nothing has been recorded, which PingAll turns into the fallback.
std::string AutoRegionSelecterService::GetKeyWithLowestValue() const {
    if (m_RegionPings.empty()) throw std::runtime_error("Dictionary is empty.");
    // The map is ordered by address, so "recorded first" is kept by the recording order below.
    std::string best;
    int bestTime = 0;
    bool any = false;
    for (const std::string& address : m_RecordOrder) {
        auto found = m_RegionPings.find(address);
        if (found == m_RegionPings.end()) continue;
        // The strict comparison lets the earlier record win a tie: with A at 80, B at 40 and C at
        // 40, recorded in that order, the result is B. The flag makes the first address count
        // whatever its time.
        if (!any || found->second < bestTime) {
            best = address;
            bestTime = found->second;
            any = true;
        }
    }
    return best;
}

engine::FireAndForget AutoRegionSelecterService::Choose(engine::Ref<AutoRegionSelecterService> self) {
    std::shared_ptr<RegionCollection> regions;
    try {
        RegionsFinder& finder = RequireReference(self->m_DependencyInjector, "AutoRegionSelecterService.m_DependencyInjector")
                                    .Require<RegionsFinder>();
        engine::Task<std::shared_ptr<RegionCollection>> found = finder.Execute();
        regions = co_await found;
    } catch (const std::exception& e) {
        // Does not return here: regions stays null, and the test below leads to the fallback once
        // the component is known to exist.
        engine::Log::Warning(std::string("[regions] no region list, the fallback region is used: ") + e.what());
    }
    if (!self) co_return;
    if (!regions) {
        self->Fallback();
        co_return;
    }
    self->StartRoutine(PingAll(self, std::move(regions)));
}

// Awaits each ping before starting the next, so the waiting times add up over the list. The shared
// pointer keeps the regions alive for the whole routine.
engine::Routine AutoRegionSelecterService::PingAll(engine::Ref<AutoRegionSelecterService> self,
                                                   std::shared_ptr<RegionCollection> regions) {
    for (const std::shared_ptr<Region>& region : regions->Regions()) {
        if (!self) co_return;
        engine::Routine ping = TimedPing(self, region->Ip(), kPingTimeout);
        co_await std::move(ping);
    }
    if (!self) co_return;
    try {
        const std::string server = self->GetKeyWithLowestValue();
        const auto& list = regions->Regions();
        auto chosen = std::find_if(list.begin(), list.end(),
                                   [&server](const std::shared_ptr<Region>& r) { return r->Ip() == server; });
        // Addresses recorded through GetPing need not belong to this list, so a winner without a
        // region is possible. It ends in the catch below, like the case of no answers.
        if (chosen == list.end()) throw std::runtime_error("the fastest address is in no region");
        self->Choose(server, (*chosen)->Key());
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[regions] no region answered, the fallback region is used: ") + e.what());
        self->Fallback();
    }
}

// Each of the two waits has its own timeout, so an address can take about twice that value: with a
// timeout of 1, up to roughly 2 seconds. The ping belongs to the coroutine, which is why the
// component is tested just once, before the result is recorded.
engine::Routine AutoRegionSelecterService::TimedPing(engine::Ref<AutoRegionSelecterService> self, std::string address,
                                                     float timeout) {
    auto ping = std::make_unique<engine::Ping>(RoomServerEndpoint(address));
    float timer = 0;
    while (!ping->IsDone() && timer < timeout) {
        timer += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    if (!ping->IsDone()) co_return;
    timer = 0;
    while (ping->Time() == -1 && timer < timeout) {
        timer += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // Without an answer nothing is recorded, so a silent address cannot be mistaken for a fast one
    // through its -1.
    if (ping->Time() == -1 || !self) co_return;
    // The second member is true just for a new address. Pinging A, B and then A again updates A's
    // time but leaves the order A, B, so no address is listed twice.
    if (self->m_RegionPings.insert_or_assign(address, ping->Time()).second) self->m_RecordOrder.push_back(address);
}

// The end of the automatic way, for a measured server and the fallback alike. The preferences are
// written first, so the event's listeners and the next scene find them.
void AutoRegionSelecterService::Choose(const std::string& server, const std::string& key) {
    Core::StoreValue(PreferenceKeys::Server, server);
    Core::StoreValue(PreferenceKeys::Region, key);
    m_OnSelectEvent.Invoke();
    if (SceneLoader* loader = m_SceneLoader.Get())
        loader->Load(m_SceneLoadedAfterSelectedRegion);
    else
        engine::Log::Error("[regions] AutoRegionSelecterService.m_SceneLoader is not set");
}

// Reached when the list could not be fetched or the pings gave no usable winner; the configured
// pair is stored without being pinged.
void AutoRegionSelecterService::Fallback() { Choose(m_RegionIpFallback, m_RegionKeyFallback); }

}  // namespace zk
