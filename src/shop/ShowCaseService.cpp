#include "shop/ShowCaseService.hpp"

#include "engine/Log.hpp"
#include "framework/SingleInstance.hpp"

namespace zk::Zentrik {

void ShowCaseService::Start() { KeepLiveInstance(Instance, *this); }

void ShowCaseService::Execute(const std::shared_ptr<ShowCase>& showCase) {
    ShowCaseController* controller = m_ShowCaseController.Get();
    if (!controller) {
        engine::Log::Error("[showcase] ShowCaseService.m_ShowCaseController is not set; the showcase is dropped");
        return;
    }
    controller->Initialize(showCase);
}

}  // namespace zk::Zentrik
