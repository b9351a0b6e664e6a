#pragma once
// One addressable load as an awaitable task, for code that keeps no cache of its own.
//
//   std::shared_ptr<engine::Sprite> icon = co_await AddressablesUtil::LoadAssetAsync<engine::Sprite>("Icons[gem]");
//
// The task completes with the asset once the load reports completion, or faults with the load's error (an
// engine::AssetException). The load is not released.
#include <memory>
#include <string>

#include "engine/Task.hpp"
#include "engine/assets/Addressables.hpp"

namespace zk {

class AddressablesUtil {
public:
    AddressablesUtil() = delete;

    template <typename T>
    static engine::Task<std::shared_ptr<T>> LoadAssetAsync(const std::string& key) {
        return engine::Addressables::LoadAssetAsync<T>(key).Task();
    }
};

}  // namespace zk
