#pragma once
// The widgets of the Loading scene's screen: the loading bar (which the match loaders use too), the
// download question, the slideshow and its slides' listeners, and the empty LoadingController.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

class LoadingBarController : public Controller {
public:
    // The value that leaves the bar and its percentage as they are.
    static constexpr float kKeepValue = -99.0f;

    // Designer-set.
    engine::Ref<engine::Slider> m_LoadingSlider;
    engine::Ref<engine::Text> m_Percentage;
    engine::Ref<engine::Text> m_HelperText;

    // The bar at `value` (0 to 1) with its percentage (value x 100 rounded to two decimals, halves to even,
    // then "%"), unless the value is kKeepValue; the line under it becomes `text` in every case.
    void OnProgress(const std::string& text, float value);
    // The line under the bar only.
    void OnProgress(const std::string& text);
    // From now on the bar only moves forward: a value below the highest shown since `from` leaves it where it
    // is (the line under it still changes). The loading holds its bar so, its steps and the waiting crawl
    // taking turns; other users of the bar do not.
    void HoldForward(float from);
    // The bar at `value` whatever it showed before, the hold (if any) left as it was: a measure of its own,
    // such as the current download's fraction.
    void ShowUnheld(const std::string& text, float value);
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}

    // "12.5%" for 0.125: the percentage text of a bar value.
    static std::string PercentageText(float value);

private:
    void Show(float value);
    // The hold's floor; below 0: no hold.
    float m_Floor = -1.0f;
};

// The question asked before a download on a carrier data network.
class DownloadModalController : public Controller {
public:
    static constexpr std::int64_t kBytesPerMegabyte = 1048576;

    // Designer-set.
    engine::Ref<engine::Text> m_AmountText;

    using Controller::Initialize;
    // The params carry the 64-bit byte count (NativeTypeControllerParams<std::int64_t>): the amount becomes
    // the count in whole megabytes (halves to even) followed by "MB", and the question shows.
    void Initialize(const ParamsPtr& params) override;
};

// On every slide: what its animation calls when it has played out.
class DiaposListener : public Core {
public:
    std::function<void()> m_OnDiapoEnd;

    void SetOnDiapoEnd(std::function<void()> callback) { m_OnDiapoEnd = std::move(callback); }
    // The slide's animation has ended.
    void Execute();

protected:
    // Each time it is disabled: the callback is forgotten.
    void OnDisable() override;
};

// The slideshow: the slides one after the other, looping for as long as the scene lasts.
class DiaposController : public Controller {
public:
    // Designer-set.
    std::vector<engine::Ref<engine::GameObject>> m_Diapos;
    // Index of the next slide, and the slide shown.
    int m_DiaposIndex = 0;
    engine::Ref<engine::GameObject> m_CurrentDiapo;

    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    // The current slide's end: the next one shows.
    void OnDiapoEnd();

protected:
    // When the object is first active: the first slide shows.
    void Awake() override;

private:
    void ShowNext();
};

class LoadingController : public Controller {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
};

}  // namespace zk
