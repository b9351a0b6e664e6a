/*
 * Two hooks that set up a match character: one clears a flag at creation from the room's mode
 * property, the other turns a global event into a single run of an action list.
 */
#include "characters/hub/HubCompanions.hpp"

#include "engine/EventBus.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

namespace {
constexpr const char* kGameMode = "gm";
constexpr int kDeathmatchMode = 7;
}  // namespace

void FriendlyFireCharacterHealth::Awake() {
    engine::kit::CharacterHealth::Awake();
    auto* view = GetComponent<engine::rooms::NetworkView>();
    engine::rooms::RoomClient& client = view ? view->Client() : engine::rooms::RoomClient::Default();
    // The flag keeps its default of true without a current room, without the property, or when
    // IntOr falls back to 0, which is not 7.
    if (const engine::rooms::Room* room = client.CurrentRoom()) {
        auto mode = room->customProperties.find(kGameMode);
        if (mode != room->customProperties.end() && mode->second.IntOr(0) == kDeathmatchMode) active = false;
    }
}

void ExecuteOnCharacterStart::OnEnable() {
    m_Token = engine::EventBus::Register("OnLocalPlayerFinishInitialization", this,
                                         &ExecuteOnCharacterStart::OnLocalPlayerFinishInitialization);
}

void ExecuteOnCharacterStart::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void ExecuteOnCharacterStart::OnLocalPlayerFinishInitialization() {
    if (m_Initialized) return;
    // Set before the actions run, so the same event raised from inside one of them returns at the
    // guard.
    m_Initialized = true;
    m_Events.Invoke();
}

}  // namespace zk
