#pragma once
// The player's step of the guided onboarding, as the backend keeps it; step 99 means the onboarding is over.
#include <cstdint>

#include "framework/Params.hpp"

namespace zk {

class OnBoardingCurrentStep : public Params {
public:
    static constexpr std::int32_t kFinished = 99;

    explicit OnBoardingCurrentStep(std::int32_t currentStep) : m_CurrentStep(currentStep) {}
    [[nodiscard]] std::int32_t CurrentStep() const { return m_CurrentStep; }

private:
    std::int32_t m_CurrentStep;
};

}  // namespace zk
