#pragma once
// The lobby's profile stays current after what may change it on the backend. ProfileRefresherService reloads the
// profile after a box opening, collected prizes, a nickname change, a trophy-road claim and a quest claim,
// stores it, re-runs the profile service and refills its widgets (a WalletController gets the wallet, any other
// the profile). WalletRefresherService reloads after a box opening and refills the wallet widget. A failed
// load stores and fills nothing (one error line). Overlapping refreshes: the last answer wins.
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk {

class ProfileService;
class WalletController;

class ProfileRefresherService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    std::vector<engine::Ref<Controller>> m_Controllers;
    engine::Ref<ProfileService> m_ProfileService;

    void RefreshProfile();
    engine::Task<void> Refresh();

protected:
    // When created: follows the five notices.
    void Awake() override;
    // When destroyed: stops following them; a refresh still waiting touches nothing.
    void OnDestroy() override;

private:
    engine::EventToken m_Box{}, m_Prize{}, m_Nickname{}, m_TrophyRoad{}, m_Quest{};
};

class WalletRefresherService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<WalletController> m_WalletController;

    void RefreshWallet();
    engine::Task<void> Refresh();

protected:
    // When created: follows the box openings.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    engine::EventToken m_Box{};
};

}  // namespace zk
