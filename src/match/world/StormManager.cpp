/*
 * Shrinks the older zone on a repeating timer and, separately, compares each character with the
 * circle every frame. Update gathers this client's characters and hands them to Look, which keeps
 * two id lists: objectsInside follows all of them, objectsDebuffed just those this client has
 * reported outside. An event goes out when the position and the second list disagree.
 */
#include "match/world/StormManager.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/OlderRoomEvents.hpp"
#include "match/world/StormController.hpp"

namespace zk {

namespace {
bool Listed(const std::vector<std::uint64_t>& list, std::uint64_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

void StormManager::Awake() {
    m_Decrease = InvokeRepeating([this] { Decrease(); }, kFirstDecrease, kDecreaseEvery);
}

void StormManager::Decrease() {
    engine::Transform& transform = GetTransform();
    engine::Vector3 scale = transform.LocalScale();
    // At decreaseSpeed 1 a step takes off 0.1, and 20 steps a second make about 2 units a second:
    // from 100 down to 10 takes 900 steps, roughly 45 s. The y scale stays.
    scale.x -= decreaseSpeed * kDecreaseStep;
    scale.z -= decreaseSpeed * kDecreaseStep;
    transform.SetLocalScale(scale);
    if (scale.x > maxDecreased) return;
    CancelInvoke(m_Decrease);
    // Decreasing() reads this handle, so it must be zeroed as well as cancelled. The test follows
    // the write, so the last step can end slightly below maxDecreased.
    m_Decrease = 0;
}

bool StormManager::Contains(engine::Vector3 point) const { return InScaledCircle(GetTransform(), m_Radius, point); }

void StormManager::Update() {
    engine::rooms::RoomClient& client = m_Client ? *m_Client : engine::rooms::RoomClient::Default();
    std::vector<CharacterManager*> bots, players;
    for (CharacterManager* manager : engine::Scenes().FindObjectsOfType<CharacterManager>()) {
        const engine::rooms::NetworkView* view = manager->m_View.Get();
        // Look dereferences both the view and Character() unchecked; this filter is what makes
        // that valid.
        if (!view || &view->Client() != &client || !manager->Character()) continue;
        (manager->IsBot() ? bots : players).push_back(manager);
    }
    for (CharacterManager* manager : bots) Look(*manager);
    for (CharacterManager* manager : players) Look(*manager);
}

void StormManager::Look(CharacterManager& manager) {
    const std::uint64_t id = manager.GetGameObject().InstanceId();
    const bool inside = Contains(manager.GetTransform().Position());
    if (inside != Listed(objectsInside, id)) {
        if (inside)
            objectsInside.push_back(id);
        else
            std::erase(objectsInside, id);
    }
    engine::rooms::NetworkView& view = *manager.m_View;
    // Every client sees every character; the one that runs it reports it.
    if (!view.IsMine()) return;
    // A character first seen outside is in neither list, so it is reported at once, without having
    // been inside before.
    const bool debuffed = Listed(objectsDebuffed, id);
    if (inside && debuffed) {
        std::erase(objectsDebuffed, id);
        InsideStormEvent(manager.Character()->UserId()).SendToServer(view.Client());
    } else if (!inside && !debuffed) {
        // Listing the id keeps the following frames outside from sending the event again.
        objectsDebuffed.push_back(id);
        OutsideStormEvent(manager.Character()->UserId(), view.ViewId()).SendToServer(view.Client());
    }
}

}  // namespace zk
