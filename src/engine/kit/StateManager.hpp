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

    // The cache of objects the state system has seen: a match's characters, weapons and cameras stay in it
    // after they are gone until 256 more changes were made (then it is cleared as below). Clearing it between matches
    // (the match flow does so when a match has ended) drops every record of an object that is gone or being destroyed;
    // live objects (the persistent ones) keep their states, and the declared names stay.
    void ClearTypeCache();
    // Objects the cache holds a record of.
    [[nodiscard]] std::size_t CachedObjectCount() const { return m_Objects.size(); }

    // (object, state, active), after the change.
    Event<GameObject&, const std::string&, bool> OnStateChange;

private:
    struct Entry {
        Ref<GameObject> object;
        std::vector<std::string> active;
    };

    std::set<std::string, std::less<>> m_Defined;
    std::unordered_map<std::uint64_t, Entry> m_Objects;
    std::size_t m_ChangesSincePrune = 0;
};

}  // namespace engine::kit
