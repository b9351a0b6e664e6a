#pragma once
// The state system: named states ("Zoom", "TeamGreen", "Mobile"...) switched on and off per object.
// Content declares the state names it uses with DefineState, as it declares its input actions; switching
// a name that was not declared is an error line naming the object and changes nothing. A change (and only
// a change) is announced with OnStateChange, which components that follow a state subscribe to.
// One per engine (an engine system); main thread only.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/EngineSystem.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

class StateManager final : public EngineSystem {
public:
    // The current engine's state system (created on first use).
    static StateManager& Get();

    // An empty name is refused (false).
    bool DefineState(std::string name);
    [[nodiscard]] bool IsDefined(std::string_view name) const;

    // Switches the state on the object; nothing for nullptr, an error line for an undeclared name.
    static void SetState(GameObject* object, std::string_view state, bool active);
    [[nodiscard]] static bool IsStateActive(const GameObject* object, std::string_view state);
    // The object's active states, in the order they went on.
    [[nodiscard]] static std::vector<std::string> ActiveStates(const GameObject* object);

    // (object, state, active), after the change.
    Event<GameObject&, const std::string&, bool> OnStateChange;

private:
    struct Entry {
        Ref<GameObject> object;
        std::vector<std::string> active;
    };
    void Prune();

    std::set<std::string, std::less<>> m_Defined;
    std::unordered_map<std::uint64_t, Entry> m_Objects;
    std::size_t m_ChangesSincePrune = 0;
};

}  // namespace engine::kit
