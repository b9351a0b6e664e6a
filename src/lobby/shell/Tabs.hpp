#pragma once
// Tab groups. A MenuTabController holds the selected index of one group and calls its own listeners after
// each change; TabControllers of one group id (m_TabId) share the class-wide _onChange, and each shows its
// active sprite and its page (m_Child) exactly while its index is the selected one. Groups never touch
// each other: a tab ignores changes of another group id.
//
//   menu.OnChange([&](int index) { ShowPage(index); });
//   tabButton.OnClick().AddPersistent(engine::Ref<TabController>(&tab), &TabController::Change);
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

class MenuTabController : public engine::Behaviour {
public:
    int m_SelectedTabIndex = 0;
    // Designer-set, may be absent: invoked before the callbacks.
    std::shared_ptr<engine::EventList<>> m_MyEvent;

    // Called after every change, in registration order. After Dispose nothing is added (a warning line).
    void OnChange(std::function<void(int)> onChange);
    // Drops every callback: later changes call none.
    void Dispose();
    void ChangeIndex(int index);

private:
    std::shared_ptr<std::vector<std::function<void(int)>>> m_OnChange =
        std::make_shared<std::vector<std::function<void(int)>>>();
};

class TabController : public Controller {
public:
    // The tab's index in its group, and the group.
    int m_Index = 0;
    int m_TabId = 0;
    // May be absent: the tab's page.
    engine::Ref<engine::GameObject> m_Child;
    engine::Ref<engine::Image> m_TabImage;
    std::string m_ActiveTab;
    std::string m_InactiveTab;

    // Every registered tab hears (index, group id).
    static engine::Event<int, int> _onChange;

    // Bound to the tab's button.
    void Change();
    void OnChange(int index, int tabId);
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    // The tab is the shown one of its group.
    [[nodiscard]] bool IsActiveTab() const { return m_Active; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_Active = false;
    bool m_Registered = false;
};

}  // namespace zk
