/*
 * Draws the loading bar, fills in the download question and runs the slideshow. Bar values pass
 * through an optional floor that stops them from moving backwards, while ShowUnheld goes round it.
 * The slideshow is a loop of callbacks: ShowNext arms the slide's listener, the listener's Execute
 * reports the end, and OnDiapoEnd hides that slide and calls ShowNext again.
 */
#include "backend/LoadingScreen.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "engine/Log.hpp"

namespace zk {

namespace {

// The shortest text of a double ("12.5", "33").
std::string Shortest(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 hold any value and the
    // error code needs no test.
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

// ---- LoadingBarController

std::string LoadingBarController::PercentageText(float value) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double hundredths = std::nearbyint(static_cast<double>(value) * 100.0 * 100.0);
    // One third gives 3333.33 hundredths, rounded to 3333, and so "33.33%".
    return Shortest(hundredths / 100.0) + "%";
}

void LoadingBarController::Show(float value) {
    if (engine::Slider* slider = m_LoadingSlider.Get()) slider->SetValue(value);
    if (engine::Text* percentage = m_Percentage.Get()) percentage->SetText(PercentageText(value));
}

void LoadingBarController::OnProgress(const std::string& text, float value) {
    if (value != kKeepValue) {
        // With a floor of 0.1, a value of 0.06 is drawn as 0.1, and 0.3 is drawn and becomes the
        // new floor.
        if (m_Floor >= 0) {
            value = std::max(value, m_Floor);
            m_Floor = value;
        }
        Show(value);
    }
    OnProgress(text);
}

void LoadingBarController::HoldForward(float from) { m_Floor = std::max(from, 0.0f); }

void LoadingBarController::ShowUnheld(const std::string& text, float value) {
    Show(value);
    OnProgress(text);
}

void LoadingBarController::OnProgress(const std::string& text) {
    if (engine::Text* helper = m_HelperText.Get()) helper->SetText(text);
}

// ---- DownloadModalController

void DownloadModalController::Initialize(const ParamsPtr& params) {
    auto size = std::dynamic_pointer_cast<NativeTypeControllerParams<std::int64_t>>(params);
    if (!size) {
        engine::Log::Error("[loading] the download question was given no byte count");
        return;
    }
    const double megabytes =
        std::nearbyint(static_cast<double>(size->Param()) / static_cast<double>(kBytesPerMegabyte));
    // 2621440 bytes are 2.5 megabytes and read "2MB"; 524288 bytes are 0.5 and read "0MB".
    if (engine::Text* amount = m_AmountText.Get()) amount->SetText(Shortest(megabytes) + "MB");
    GetGameObject().SetActive(true);
}

// ---- DiaposListener

void DiaposListener::Execute() {
    if (m_OnDiapoEnd) m_OnDiapoEnd();
}

void DiaposListener::OnDisable() { m_OnDiapoEnd = nullptr; }

// ---- DiaposController

void DiaposController::Awake() { ShowNext(); }

void DiaposController::OnDiapoEnd() {
    // Hiding comes before ShowNext because in a show of one slide both act on the same object,
    // which must end up active.
    if (engine::GameObject* current = m_CurrentDiapo.Get()) current->SetActive(false);
    ShowNext();
}

void DiaposController::ShowNext() {
    if (m_Diapos.empty()) return;
    if (m_DiaposIndex < 0 || static_cast<std::size_t>(m_DiaposIndex) >= m_Diapos.size()) m_DiaposIndex = 0;
    m_CurrentDiapo = m_Diapos[static_cast<std::size_t>(m_DiaposIndex)];
    if (engine::GameObject* slide = m_CurrentDiapo.Get()) {
        if (auto* listener = slide->GetComponent<DiaposListener>()) {
            engine::Ref<DiaposController> self(this);
            // Set on every showing, since the listener forgets its callback when disabled, and
            // before the slide is activated, so that its end finds a callback.
            listener->SetOnDiapoEnd([self] {
                if (self) self->OnDiapoEnd();
            });
        }
        slide->SetActive(true);
    }
    ++m_DiaposIndex;
    if (static_cast<std::size_t>(m_DiaposIndex) >= m_Diapos.size()) m_DiaposIndex = 0;
}

}  // namespace zk
