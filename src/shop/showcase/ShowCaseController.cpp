#include "shop/ShowCaseController.hpp"

#include "engine/Log.hpp"

namespace zk::Zentrik {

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
    if (m_RewardShowcaseRemainingController) m_RewardShowcaseRemainingController->Initialize(showCase);
    if (m_ShowcaseCamera) m_ShowcaseCamera->SetEnabled(true);
    if (!showCase->CardCollection()->Items().empty() && m_RewardShowcaseController) {
        m_HasRewards = true;
        m_RewardShowcaseController->Initialize(showCase->CardCollection());
    } else {
        m_HasRewards = false;
        if (m_HeroShowcaseController) m_HeroShowcaseController->Initialize(showCase->HeroCollection());
    }
    Activate();
}

void ShowCaseController::OnRewardsEnded() {
    if (!m_Playing || !m_ShowCase) return;
    if (!m_ShowCase->HeroCollection()->Heros().empty() && m_HeroShowcaseController) {
        m_HasRewards = false;
        m_HeroShowcaseController->Initialize(m_ShowCase->HeroCollection());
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
    if (m_RewardShowcaseRemainingController) m_RewardShowcaseRemainingController->Initialize(showCase);
    if (m_ShowcaseCamera) m_ShowcaseCamera->SetEnabled(true);
    if (!showCase->CardCollection()->Items().empty() && m_RewardShowcaseController)
        m_RewardShowcaseController->Initialize(showCase->CardCollection());
    else if (m_HeroShowcaseController)
        m_HeroShowcaseController->Initialize(showCase->HeroCollection());
    Activate();
}

void ShowCaseControllerPreview::OnRewardsEnded() {
    if (!m_Playing || !m_ShowCase) return;
    if (!m_ShowCase->HeroCollection()->Heros().empty() && m_HeroShowcaseController) {
        m_HeroShowcaseController->Initialize(m_ShowCase->HeroCollection());
        return;
    }
    Finish();
}

void ShowCaseControllerPreview::Finish() {
    if (!m_Playing) return;  // a step of the lobby's own showcase
    m_Playing = false;
    if (m_ShowcaseCamera) m_ShowcaseCamera->SetEnabled(false);
    OnShowCaseEnded.Invoke();
    if (!m_Playing) Deactivate();
}

}  // namespace zk::Zentrik
