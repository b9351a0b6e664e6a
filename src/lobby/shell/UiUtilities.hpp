#pragma once
// Small one-purpose lobby components: a one-time usage prompt timer, the month-end countdown label, the
// scroll-to-start animation, a vertical stacker of layout items, survivors of scene changes, platform and
// checkbox filters and link opening.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

// A one-time usage prompt: after m_TimeForEvaluate seconds of use, counted across runs, it stores 1 under
// m_TimerId and invokes m_Events; once that key holds 1 it never fires again. Each timer keeps its own
// elapsed time under m_TimerId + ".elapsed", so two prompts never spend each other's time.
class ValueTimer : public engine::Behaviour {
public:
    // The prompt's time of use, in seconds, kept for each timer.
    static std::string ElapsedKey(const std::string& timerId) { return timerId + ".elapsed"; }

    int m_TimeForEvaluate = 20;
    std::string m_TimerId;
    std::shared_ptr<engine::EventList<>> m_Events = std::make_shared<engine::EventList<>>();
    bool m_Activated = false;

    void ActivePopUp();
    [[nodiscard]] bool Scheduled() const { return m_InitSeconds >= 0; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    double m_InitSeconds = -1;  // engine real time when counting began
};

// The time left until 23:59:59 UTC of the current month's last day, as "dd" "d " "hh" "h " "mm" "min".
class TimeController : public engine::Behaviour {
public:
    [[nodiscard]] static std::string Countdown(std::chrono::system_clock::time_point nowUtc);

protected:
    void Update() override;
};

// Scrolls its scroll view back to the start (horizontal position 0) over 0.15 s.
class ScrollRectUtils : public engine::Behaviour {
public:
    static constexpr float kDuration = 0.15f;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    float m_CurrentHorizontalNormalPosition = 0;

    void ScrollToStart();

private:
    static engine::Routine Scroll(engine::Ref<ScrollRectUtils> self);
};

class LayoutItem;

// Stacks items downwards from the prefab's position, m_Height apart, in the order they register.
class VerticalStacker : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Prefab;
    float m_Height = 10;
    std::vector<engine::Ref<LayoutItem>> m_Items;

    void AddItem(LayoutItem& item);
    // Closes the gap of a deactivated item: the items after it move up one place.
    void OnItemDeactivated(int index);
    // A clone of the prefab under its parent (it registers through its own LayoutItem).
    engine::GameObject* Build();

private:
    int m_CurrentIndex = 0;
    engine::Vector3 m_CurrentPosition{};
};

class LayoutItem : public engine::Behaviour {
public:
    engine::Ref<VerticalStacker> m_Stacker;
    int m_Index = -1;

    void Deactivate();

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool m_Deactivated = false;
};

// The first instance's object survives scene changes; any later instance destroys its own object.
class KeepAlive : public engine::Behaviour {
public:
    static engine::Ref<KeepAlive> instance;

protected:
    void Awake() override;
};

// Hides its object on a desktop build.
class DisableOnDesktop : public engine::Behaviour {
public:
    [[nodiscard]] static bool IsDesktop();

protected:
    void Start() override;
};

class OpenURL : public engine::Behaviour {
public:
    static void Open(const std::string& url);
};

// The button is clickable exactly while the toggle is on.
class DisableIfCheckboxOff : public engine::Behaviour {
public:
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Button> button;

protected:
    void Update() override;
};

}  // namespace zk
