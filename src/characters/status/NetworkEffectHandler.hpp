#pragma once
// Replicates the character's effects between the clients by remote calls on its view, naming an effect by
// its index in the locomotion's effect list (the same on every copy of a template):
//   "OnEffectStartedRPC"(int)  sent when an effect starts on a copy this client does not drive, other than by
//                              such a call (the client that saw the freezing hit tells all the others, the
//                              owner included, once);
//   "OnEffectStoppedRPC"(int)  sent when an effect stops on the copy this client drives.
// Only a freeze is started or stopped by them. A start is taken only from a client that drives a character
// able to freeze (one that carries a freezing weapon), a stop only from the view's controller; anything else
// (another index, another sender, a malformed call) is one log line and changes nothing.
//
// A copy this client does not drive keeps its locomotion off, and the kit runs no effects there; the
// handler starts them on such a copy and runs their frames itself, so every copy shows and ends the effect.
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class GameObject;
namespace kit {
class CharacterLocomotion;
class Effect;
}  // namespace kit
namespace rooms {
class NetworkView;
struct NetworkMessageInfo;
}  // namespace rooms
}  // namespace engine

namespace zk {

inline constexpr const char* kOnEffectStartedRPC = "OnEffectStartedRPC";
inline constexpr const char* kOnEffectStoppedRPC = "OnEffectStoppedRPC";

class NetworkEffectHandler : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::kit::CharacterLocomotion> m_CharacterLocomotion;
    engine::Ref<engine::rooms::NetworkView> m_View;

    // Starts the effect on this copy, whether or not this client drives it; true when it started.
    bool StartEffectHere(engine::kit::Effect& effect);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnEffectStarted(engine::kit::Effect* effect);
    void OnEffectStopped(engine::kit::Effect* effect);
    void OnStartedRpc(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    void OnStoppedRpc(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    // The freeze the call names, or nullptr with a log line.
    engine::kit::Effect* NamedFreeze(const engine::rooms::RoomArray& args, const char* method, int sender) const;
    [[nodiscard]] std::string Name() const;

    engine::EventToken m_StartedToken = 0;
    engine::EventToken m_StoppedToken = 0;
    bool m_StartingFromCall = false;
};

// Freezes the character on this copy (the freezing hit's own start); false when it has no freeze or it runs.
bool FreezeCharacter(engine::GameObject& character);

}  // namespace zk
