#pragma once
// The drop list a bot task keeps: a copy of the drop spawner's live drops, taken at each "OnDropsSpawned".
// Until the first notice there is no list at all.
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace zk {

class DropList {
public:
    DropList() = default;
    DropList(const DropList&) = delete;
    DropList& operator=(const DropList&) = delete;
    ~DropList() { Unsubscribe(); }

    // Starts copying the drop list at each notice (once; a second call changes nothing).
    void Subscribe();
    void Unsubscribe();

    // A notice has arrived since Subscribe.
    [[nodiscard]] bool HasList() const { return m_HasList; }
    [[nodiscard]] const std::vector<engine::Ref<engine::Transform>>& Drops() const { return m_Drops; }

private:
    engine::EventToken m_Token = 0;
    bool m_HasList = false;
    std::vector<engine::Ref<engine::Transform>> m_Drops;
};

}  // namespace zk
