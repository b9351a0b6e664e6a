#include "shop/ShowCaseController.hpp"

#include "engine/Log.hpp"

namespace zk::Zentrik {

namespace {

// The first step of a showcase, with its counter and camera: its cards when it has any, else its heroes.
// True when the cards show.
bool BeginSteps(const std::shared_ptr<ShowCase>& showCase, RewardShowcaseRemainingController* remaining,
                engine::Camera* camera, RewardShowcaseController* rewards, HeroShowcaseController* heroes) {
    if (remaining) remaining->Initialize(showCase);
    if (camera) camera->SetEnabled(true);
    if (!showCase->CardCollection()->Items().empty() && rewards) {
        rewards->Initialize(showCase->CardCollection());
        return true;
    }
    if (heroes) heroes->Initialize(showCase->HeroCollection());
    return false;
}

// After the cards: the heroes when there are any (true); else the showcase ends (false).
bool HeroesAfterCards(const ShowCase& showCase, HeroShowcaseController* heroes) {
    if (showCase.HeroCollection()->Heros().empty() || !heroes) return false;
    heroes->Initialize(showCase.HeroCollection());
    return true;
}

}  // namespace

void ShowCaseController::Awake() {
    if (m_RewardShowcaseController)
        m_RewardToken = m_RewardShowcaseController->m_OnPoolEnded.Add([this] { OnRewardsEnded(); });
    if (m_HeroShowcaseController) m_HeroToken = m_HeroShowcaseController->m_OnPoolEnded.Add([this] { Finish(); });
}

void ShowCaseController::OnDestroy() {
    if (m_RewardShowcaseController) m_RewardShowcaseController->m_OnPoolEnded.Remove(m_RewardToken);
    if (m_HeroShowcaseController) m_HeroShowcaseController->m_OnPoolEnded.Remove(m_HeroToken);
}

void ShowCaseController::Initialize(const ParamsPtr& params) {
    auto showCase = std::dynamic_pointer_cast<ShowCase>(params);
    if (!showCase) {
        engine::Log::Error("[showcase] the showcase needs a ShowCase");
        return;
    }
    m_ShowCase = showCase;
    if (m_ResumeShowcaseListController) m_ResumeShowcaseListController->Deactivate();
    if (showCase->Total() == 0) return;
    m_Playing = true;
    m_HasRewards = BeginSteps(showCase, m_RewardShowcaseRemainingController.Get(), m_ShowcaseCamera.Get(),
                              m_RewardShowcaseController.Get(), m_HeroShowcaseController.Get());
    Activate();
}

void ShowCaseController::OnRewardsEnded() {
    if (!m_Playing || !m_ShowCase) return;
    if (HeroesAfterCards(*m_ShowCase, m_HeroShowcaseController.Get())) {
        m_HasRewards = false;
        return;
    }
    Finish();
}

void ShowCaseController::Finish() {
    if (!m_Playing) return;  // a step's end that belongs to no showcase of ours, or a second one
    m_Playing = false;
    m_HasRewards = false;
    if (m_ShowcaseCamera) m_ShowcaseCamera->SetEnabled(false);
    OnShowCaseEnded.Invoke();
    // A listener may have started the next showcase (a purchase's next reveal): that one stays on screen.
    if (!m_Playing) Deactivate();
}

void ShowCaseController::Next() {
    if (m_HasRewards) {
        if (m_RewardShowcaseController) m_RewardShowcaseController->Next();
    } else if (m_HeroShowcaseController) {
        m_HeroShowcaseController->Next();
    }
}

void ShowCaseController::Resume() {
    if (!m_Playing) return;
    // The summary first: a stage with nothing on it yet ends at once, and what follows the end may start the
    // next showcase.
    if (m_ResumeShowcaseListController && m_ShowCase) m_ResumeShowcaseListController->Initialize(m_ShowCase);
    if (m_HasRewards) {
        if (m_RewardShowcaseController) m_RewardShowcaseController->Exit();
    } else if (m_HeroShowcaseController) {
        m_HeroShowcaseController->Exit(true);
    }
}

void ShowCaseControllerPreview::Awake() {
    m_RewardToken = RewardShowcaseController::OnPoolEnded.Add([this] { OnRewardsEnded(); });
    m_HeroToken = HeroShowcaseController::OnPoolEnded.Add([this] { Finish(); });
}

void ShowCaseControllerPreview::OnDestroy() {
    RewardShowcaseController::OnPoolEnded.Remove(m_RewardToken);
    HeroShowcaseController::OnPoolEnded.Remove(m_HeroToken);
}

void ShowCaseControllerPreview::Initialize(const std::vector<ParamsPtr>& params) {
    Initialize(params.empty() ? ParamsPtr{} : params.front());
}

void ShowCaseControllerPreview::Initialize(const ParamsPtr& params) {
    auto showCase = std::dynamic_pointer_cast<ShowCase>(params);
    if (!showCase) {
        engine::Log::Error("[showcase] the preview needs a ShowCase");
        return;
    }
    m_ShowCase = showCase;
    if (showCase->Total() == 0) return;
    m_Playing = true;
    BeginSteps(showCase, m_RewardShowcaseRemainingController.Get(), m_ShowcaseCamera.Get(),
               m_RewardShowcaseController.Get(), m_HeroShowcaseController.Get());
    Activate();
}

void ShowCaseControllerPreview::OnRewardsEnded() {
    if (!m_Playing || !m_ShowCase) return;
    if (!HeroesAfterCards(*m_ShowCase, m_HeroShowcaseController.Get())) Finish();
}

void ShowCaseControllerPreview::Finish() {
    if (!m_Playing) return;  // a step of the lobby's own showcase
    m_Playing = false;
    if (m_ShowcaseCamera) m_ShowcaseCamera->SetEnabled(false);
    OnShowCaseEnded.Invoke();
    if (!m_Playing) Deactivate();
}

}  // namespace zk::Zentrik
