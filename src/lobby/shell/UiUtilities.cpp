/*
 * Implements small lobby components that mostly work alone, driven by their engine callbacks.
 * ValueTimer carries its elapsed time from run to run in Preferences: Start reads it and OnDestroy
 * adds to it. LayoutItem and VerticalStacker work as a pair: an item registers in Start, receives
 * its index and reports that index when it is disabled, so the stacker can move the others up. The
 * rest set a label, a scroll position or an active or clickable state.
 */
#include "lobby/shell/UiUtilities.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/device/UrlOpener.hpp"
#include "lobby/shell/Platform.hpp"
#include "lobby/shell/TextFormat.hpp"

namespace zk {

using engine::Preferences;

// ----- ValueTimer

void ValueTimer::Start() {
    if (!m_Activated || m_TimerId.empty()) return;
    // The prompt has already fired. Leaving m_InitSeconds negative also keeps OnDestroy from
    // adding more time.
    if (Preferences::GetInt(m_TimerId, 0) == 1) return;
    m_InitSeconds = engine::Engine::Current().RealNow();
    const int accumulated = std::max(0, Preferences::GetInt(ElapsedKey(m_TimerId), 0));
    // With a limit of 20 and 15 seconds already spent, the delay is 5. With 25 spent it is 1,
    // never a negative delay.
    const int delay = accumulated > m_TimeForEvaluate ? 1 : m_TimeForEvaluate - accumulated;
    Invoke([this] { ActivePopUp(); }, static_cast<float>(delay));
}

void ValueTimer::ActivePopUp() {
    Preferences::SetInt(m_TimerId, 1);
    if (m_Events) m_Events->Invoke();
}

void ValueTimer::OnDestroy() {
    // Negative means Start never began counting, so there is no time to add.
    if (m_InitSeconds < 0) return;
    auto* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    // The cast drops the fraction: 7.9 seconds count as 7.
    const int spent = static_cast<int>(engine->RealNow() - m_InitSeconds);
    const std::string key = ElapsedKey(m_TimerId);
    Preferences::SetInt(key, std::max(0, Preferences::GetInt(key, 0)) + std::max(0, spent));
    m_InitSeconds = -1;
}

// ----- TimeController

std::string TimeController::Countdown(std::chrono::system_clock::time_point nowUtc) {
    using namespace std::chrono;
    const auto today = floor<days>(nowUtc);
    const year_month_day ymd{today};
    // The calendar type finds the last day itself, so months of 28 to 31 days need no table.
    const sys_days lastDay{ymd.year() / ymd.month() / last};
    const auto end = lastDay + hours(23) + minutes(59) + seconds(59);
    auto left = duration_cast<seconds>(end - nowUtc);
    if (left.count() < 0) left = seconds(0);
    // Each unit is taken from what the larger ones leave, and leftover seconds are dropped. From
    // 22:58:59 on January 30 to the end of January 31 gives "01d 01h 01min".
    const auto d = duration_cast<days>(left);
    const auto h = duration_cast<hours>(left - d);
    const auto m = duration_cast<minutes>(left - d - h);
    return TextFormat::TwoDigits(d.count()) + "d " + TextFormat::TwoDigits(h.count()) + "h " +
           TextFormat::TwoDigits(m.count()) + "min";
}

void TimeController::Update() {
    if (auto* label = GetComponent<engine::Text>()) label->SetText(Countdown(std::chrono::system_clock::now()));
}

// ----- ScrollRectUtils

void ScrollRectUtils::ScrollToStart() {
    if (!m_ScrollRect) return;
    m_CurrentHorizontalNormalPosition = m_ScrollRect->HorizontalNormalizedPosition();
    StartRoutine(Scroll(engine::Ref<ScrollRectUtils>(this)));
}

engine::Routine ScrollRectUtils::Scroll(engine::Ref<ScrollRectUtils> self) {
    float elapsed = 0;
    while (self && elapsed < kDuration) {
        const float t = std::clamp(elapsed / kDuration, 0.0f, 1.0f);
        const float p = self->m_CurrentHorizontalNormalPosition;
        // Linear from the position saved by ScrollToStart: from 0.8, half the duration gives 0.4.
        if (self->m_ScrollRect) self->m_ScrollRect->SetHorizontalNormalizedPosition(p + t * (0 - p));
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // The loop ends without drawing t = 1, so the exact start position is set here.
    if (self && self->m_ScrollRect) self->m_ScrollRect->SetHorizontalNormalizedPosition(0);
}

// ----- VerticalStacker

void VerticalStacker::AddItem(LayoutItem& item) {
    // The first item takes the prefab's place and each later one goes m_Height lower: with the
    // prefab at y 100 and a height of 10, items land at 100, 90 and 80.
    if (m_Items.empty() && m_Prefab)
        m_CurrentPosition = m_Prefab->GetTransform().Position();
    else
        m_CurrentPosition.y -= m_Height;
    item.m_Index = m_CurrentIndex++;
    m_Items.emplace_back(&item);
    item.GetGameObject().GetTransform().SetPosition(m_CurrentPosition);
}

void VerticalStacker::OnItemDeactivated(int index) {
    if (!m_Prefab) return;
    engine::Vector3 position = m_Prefab->GetTransform().Position();
    bool first = true;
    for (const auto& item : m_Items) {
        // The reported item is skipped by index, whatever its active flag says at this moment.
        // With items at 100, 90 and 80, disabling the middle one moves the last to 90.
        if (!item || item->m_Index == index || !item->GetGameObject().ActiveSelf()) continue;
        if (!first) position.y -= m_Height;
        first = false;
        item->GetGameObject().GetTransform().SetPosition(position);
    }
}

engine::GameObject* VerticalStacker::Build() {
    if (!m_Prefab) return nullptr;
    engine::GameObject* parent = m_Prefab->Parent();
    return engine::Instantiate(*m_Prefab, parent);
}

void LayoutItem::Start() {
    if (m_Stacker) m_Stacker->AddItem(*this);
}

void LayoutItem::OnDisable() {
    // The index stays -1 until AddItem assigns one, so an item disabled before it registers
    // reports nothing.
    if (m_Stacker && m_Index >= 0) m_Stacker->OnItemDeactivated(m_Index);
}

void LayoutItem::Deactivate() {
    // The flag is never reset, so only the first call has an effect, even if the object is
    // activated again later.
    if (m_Deactivated) return;
    m_Deactivated = true;
    GetGameObject().SetActive(false);
}

// ----- survivors and filters

engine::Ref<KeepAlive> KeepAlive::instance;

void KeepAlive::Awake() {
    if (instance && instance.Get() != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

bool DisableOnDesktop::IsDesktop() { return !LobbyPlatform::IsMobile(); }

void DisableOnDesktop::Start() {
    if (IsDesktop()) GetGameObject().SetActive(false);
}

void OpenURL::Open(const std::string& url) { engine::UrlOpener::Open(url); }

void DisableIfCheckboxOff::Update() {
    if (toggle && button) button->SetInteractable(toggle->IsOn());
}

}  // namespace zk
