#pragma once
// The player's server region: chosen by hand from the list of "/regions" (each slot with its flag and
// ping), or automatically by pinging every region and taking the fastest. The choice is stored as "server"
// (the room server's address) and "region" (its key), then the next scene loads.
//
// A ping is the connect time to the region's room server (its address and ZentrikEnvironment's room port):
// the service the choice is for. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/Region.hpp"
#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/device/Ping.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"
#include "profile/ProfileRepository.hpp"

namespace zk {

// The room-service sign-in found no stored "server".
class RegionNotSelected : public std::exception {};

// "host:port" of a region's room server for a ping: the address as it is when it names a port, else with
// the room service's port (an IPv6 address in brackets).
std::string RoomServerEndpoint(const std::string& address);

class RegionsFinder : public Service {
public:
    engine::Ref<ProfileRepository> m_ProfileRepository;

    // The regions of "/regions", in the server's order.
    engine::Task<std::shared_ptr<RegionCollection>> Execute();
};

// One region of the manual list: its flag, key and ping.
class RegionSlotController : public Controller {
public:
    // Below 60 ms good, below 150 ms warning, from 150 ms bad.
    static constexpr int kGoodPingBelow = 60;
    static constexpr int kWarningPingBelow = 150;

    // Every slot's button announces its region here.
    static engine::Event<const std::shared_ptr<Region>&> OnRegionSelected;

    // Designer-set.
    engine::Ref<engine::Image> m_RegionImage;
    engine::Ref<engine::Text> m_PingText;
    engine::Ref<engine::Text> m_RegionName;
    engine::Color m_GoodPingColor = engine::Color::Green();
    engine::Color m_WarningPingColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    engine::Color m_BadPingColor = engine::Color::Red();

    // Run time.
    std::shared_ptr<Region> m_Region;
    std::unique_ptr<engine::Ping> m_Ping;

    using Controller::Initialize;
    // The params are a Region: the flag is downloaded and shown, the key written, the ping started, and
    // the slot shown. A flag that cannot be downloaded leaves the slot hidden and unfilled.
    void Initialize(const ParamsPtr& params) override;
    // Downloads the image and answers a sprite over all of a copy of it, pivot at (0, 0).
    static engine::Task<std::shared_ptr<engine::Sprite>> GetRegionImage(std::string url);
    // The slot's button.
    void Select();
    // The colour of a ping time.
    [[nodiscard]] engine::Color PingColor(int milliseconds) const;

protected:
    // Each time the slot becomes active: the ping display routine (waits for the answer, then shows it).
    void OnEnable() override;
    // When destroyed: the ping goes (before the engine).
    void OnDestroy() override;

private:
    static engine::FireAndForget Fill(engine::Ref<RegionSlotController> self, std::shared_ptr<Region> region);
    static engine::Routine ShowPing(engine::Ref<RegionSlotController> self);
};

// The manual list: one slot per region, copies of the template slot.
class RegionListController : public Controller {
public:
    // Designer-set: the template slot (inactive), placed in the list.
    engine::Ref<engine::GameObject> m_RegionSlot;

    using Controller::Initialize;
    // The params are a RegionCollection.
    void Initialize(const ParamsPtr& params) override;
};

// The manual choice.
class SelectRegionService : public Service {
public:
    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<RegionListController> m_RegionListController;
    engine::Ref<SceneLoader> m_SceneLoader;
    std::string m_SceneLoadedAfterSelectedRegion = "Loading";
    engine::EventList<> m_OnSelectEvent;

    // A slot was picked: "server" and "region" are stored, the actions run, the next scene loads.
    void OnRegionSelected(const std::shared_ptr<Region>& region);

protected:
    // When the object is first active: fetches the regions into the list (a failure leaves it empty).
    void Awake() override;
    // Before the first update: follows the slots' choice.
    void Start() override;
    // When destroyed: stops following it.
    void OnDestroy() override;

private:
    static engine::FireAndForget FillList(engine::Ref<SelectRegionService> self);
    engine::EventToken m_SelectedToken = 0;
};

// The automatic choice: every region pinged, one after the other; the fastest wins, or the fallback.
class AutoRegionSelecterService : public Service {
public:
    // Seconds a region's ping may take to connect, and again to answer.
    static constexpr float kPingTimeout = 5.0f;

    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    std::string m_RegionIpFallback;
    std::string m_RegionKeyFallback = "AR";
    std::string m_SceneLoadedAfterSelectedRegion = "Loading";
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::EventList<> m_OnSelectEvent;

    // Server address -> ping time in ms; never emptied, so a second choice compares with the first's times.
    std::map<std::string, int> m_RegionPings;

    // The automatic choice (bound to the scene).
    void SelectRegion();
    // One timed ping of the address; records its time in m_RegionPings when it answered in time.
    engine::Routine GetPing(std::string address, float timeout);
    // The address with the lowest time (the first recorded wins a tie); throws "Dictionary is empty.".
    [[nodiscard]] std::string GetKeyWithLowestValue() const;

private:
    // The addresses of m_RegionPings in the order they were first recorded (ties go to the first).
    std::vector<std::string> m_RecordOrder;

    static engine::FireAndForget Choose(engine::Ref<AutoRegionSelecterService> self);
    static engine::Routine PingAll(engine::Ref<AutoRegionSelecterService> self,
                                   std::shared_ptr<RegionCollection> regions);
    static engine::Routine TimedPing(engine::Ref<AutoRegionSelecterService> self, std::string address, float timeout);
    // Stores the choice, runs the actions and loads the next scene.
    void Choose(const std::string& server, const std::string& key);
    void Fallback();
};

}  // namespace zk
