#include "heroes/OpenBoxService.hpp"

#include "framework/SingleInstance.hpp"

namespace zk {

void OpenBoxService::Start() { KeepLiveInstance(Instance, *this); }

}  // namespace zk
