/*
 * Tracks the enabled listeners in a list held by an engine system, oldest first, so the front
 * entry is the current one. OnEnable and OnDisable join and leave it, and each access goes through
 * EnabledListeners, which prunes the list before handing it out.
 */
#include "engine/media/AudioListener.hpp"

#include <algorithm>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

struct Listeners final : EngineSystem {
    std::vector<Ref<AudioListener>> enabled;
};

std::vector<Ref<AudioListener>>* EnabledListeners() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    auto& list = engine->System<Listeners>().enabled;
    // Dead references and inactive listeners go first, so callers may dereference what remains
    // without checking each entry.
    std::erase_if(list, [](const Ref<AudioListener>& l) { return !l || !l->IsActiveAndEnabled(); });
    return &list;
}

}  // namespace

AudioListener* AudioListener::Current() {
    auto* list = EnabledListeners();
    return list && !list->empty() ? list->front().Get() : nullptr;
}

int AudioListener::EnabledCount() {
    auto* list = EnabledListeners();
    return list ? static_cast<int>(list->size()) : 0;
}

void AudioListener::OnEnable() {
    auto* list = EnabledListeners();
    if (!list) return;
    // The newcomer joins at the back despite the warning, so Current() keeps its answer until the
    // earlier ones leave.
    if (!list->empty())
        Log::Warning("[audio] more than one audio listener is enabled: '" + GetGameObject().Path() + "' beside '" +
                     list->front()->GetGameObject().Path() + "'");
    list->emplace_back(this);
}

void AudioListener::OnDisable() {
    if (auto* list = EnabledListeners()) std::erase_if(*list, [this](const Ref<AudioListener>& l) { return l == this; });
}

}  // namespace engine
