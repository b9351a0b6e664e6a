#pragma once
// The keep-first rule of the process-wide components (the asset caches): the first one created becomes the
// instance and survives every scene change; a later one destroys its own object at once and does nothing
// else, so the first instance and everything it holds stay untouched.
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace zk {

// For Awake. True when `self` is the instance (now or already); false when another live component holds it:
// self's object is then on its way out and the caller does nothing more.
template <typename T>
bool KeepFirstInstance(engine::Ref<T>& instance, T& self) {
    if (instance && instance.Get() != &self) {
        engine::Destroy(&self.GetGameObject());
        return false;
    }
    instance = &self;
    engine::DontDestroyOnLoad(self.GetGameObject());
    return true;
}

// The per-scene form (the box opener, the showcase service), for Start: the same, without surviving scene
// changes; an instance destroyed with its scene counts as absent, so the next scene's component takes over.
template <typename T>
bool KeepLiveInstance(engine::Ref<T>& instance, T& self) {
    if (instance && instance.Get() != &self) {
        engine::Destroy(&self.GetGameObject());
        return false;
    }
    instance = &self;
    return true;
}

}  // namespace zk
