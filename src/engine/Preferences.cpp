/*
 * Holds the process's store in a function-local static, built on first call.
 */
#include "engine/Preferences.hpp"

#include <utility>

namespace engine {

namespace {
std::unique_ptr<PreferenceStore>& Current() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

// Destroys the old store, so don't keep references from Store() across this.
void Preferences::Use(std::unique_ptr<PreferenceStore> store) { Current() = std::move(store); }

PreferenceStore& Preferences::Store() {
    auto& store = Current();
    if (!store) store = PreferenceStore::OpenInMemory();
    return *store;
}

}  // namespace engine
