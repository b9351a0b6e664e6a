/*
 * Moves the storm circle between two scales, tracks who has stepped out of it, and turns that into
 * repeated hit reports to the room server. Update changes the scale first and then runs
 * Membership, so characters are tested against this frame's circle. Membership edits
 * m_OutsideObjects when a character crosses the rim; Report reads the same list on its own timer.
 * Shrink merely stores a target and restarts the clock, leaving the movement to Update.
 */
#include "match/world/StormController.hpp"

#include <algorithm>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkSpawner.hpp"

namespace zk {

engine::rooms::RoomClient& StormController::Client() const {
    return m_Client ? *m_Client : engine::rooms::RoomClient::Default();
}

void StormController::Awake() {
    for (const std::int32_t team : {1, 0}) {
        // try_emplace leaves an existing entry as it is and returns false in second, so a team's
        // earlier object is not replaced.
        const bool added =
            NetworkSpawner::MonsterPool.try_emplace(team, engine::Ref<engine::GameObject>(&GetGameObject())).second;
        if (!added) engine::Log::Error("[match] the storm finds team " + std::to_string(team) + " already registered");
    }
    initialScale = GetTransform().LocalScale();
    InvokeRepeating([this] { Report(); }, kFirstReport, kReportEvery);
}

void StormController::Shrink(float m_ShrinkTime, engine::Vector3 m_FinalScale) {
    // initialScale is not touched here: it holds the scale at waking, or the one where the last
    // finished shrink ended.
    shrinkTime = m_ShrinkTime;
    finalScale = m_FinalScale;
    shrinkTimer = 0;
    m_Shrinking = true;
}

bool InScaledCircle(const engine::Transform& zone, float radius, engine::Vector3 point) {
    const engine::Vector3 centre = zone.Position();
    const float scaled = radius * zone.LocalScale().x;
    const float dx = point.x - centre.x;
    const float dz = point.z - centre.z;
    // Comparing squares avoids a root, and height plays no part. With radius 30 and x scale 0.5
    // the limit is 15, so a point 9 across and 12 along (81 + 144 = 225) lies on the rim and
    // counts as inside.
    return dx * dx + dz * dz <= scaled * scaled;
}

bool StormController::Contains(engine::Vector3 point) const { return InScaledCircle(GetTransform(), m_Radius, point); }

void StormController::Update() {
    engine::Transform& transform = GetTransform();
    if (m_Shrinking) {
        shrinkTimer += engine::Time::DeltaTime();
        // A shrink time of 0 or less gives t = 1 at once instead of a division by zero. With
        // shrinkTime 20 and 5 s elapsed, t is 0.25, so an x scale going from 1 to 0.1 stands at
        // 0.775.
        const float t = std::clamp(shrinkTime > 0 ? shrinkTimer / shrinkTime : 1.0f, 0.0f, 1.0f);
        transform.SetLocalScale(initialScale + (finalScale - initialScale) * t);
        if (shrinkTimer >= shrinkTime) {
            transform.SetLocalScale(finalScale);
            m_Shrinking = false;
            // The end of this shrink is the start of the next, so a later Shrink continues from
            // here without a jump.
            initialScale = finalScale;
            shrinkTimer = 0;
        }
    }
    Membership();
}

void StormController::Membership() {
    // The counter starts at kRefreshCharacters, so the first frame already searches; later frames
    // reuse the list, since a search of all scenes each frame would be costly.
    m_SinceRefresh += engine::Time::DeltaTime();
    if (m_SinceRefresh >= kRefreshCharacters) {
        // This client's copies of the characters; new ones are picked up within a second.
        m_SinceRefresh = 0;
        m_Characters.clear();
        engine::rooms::RoomClient& client = Client();
        for (CharacterManager* manager : engine::Scenes().FindObjectsOfType<CharacterManager>()) {
            engine::rooms::NetworkView* view = manager->m_View.Get();
            if (view && &view->Client() == &client) m_Characters.emplace_back(manager);
        }
    }
    for (const engine::Ref<CharacterManager>& ref : m_Characters) {
        CharacterManager* manager = ref.Get();
        if (!manager) continue;
        engine::GameObject& character = manager->GetGameObject();
        const std::uint64_t id = character.InstanceId();
        const bool inside = Contains(character.GetTransform().Position());
        const bool wasInside = m_Inside.count(id) != 0;
        // Only a crossing changes anything. A character first seen outside is not in m_Inside, so
        // both values are false and it stays unlisted until it has been inside once.
        if (inside == wasInside) continue;
        auto listed = std::find_if(m_OutsideObjects.begin(), m_OutsideObjects.end(),
                                   [&](const engine::Ref<engine::GameObject>& o) { return o.Get() == &character; });
        if (inside) {
            m_Inside.insert(id);
            if (listed != m_OutsideObjects.end()) m_OutsideObjects.erase(listed);
        } else {
            m_Inside.erase(id);
            if (listed == m_OutsideObjects.end()) m_OutsideObjects.emplace_back(&character);
        }
    }
}

void StormController::Report() {
    // Empty refs go first, because the loop below dereferences each entry without a check.
    std::erase_if(m_OutsideObjects, [](const engine::Ref<engine::GameObject>& o) { return !o; });
    for (const engine::Ref<engine::GameObject>& object : m_OutsideObjects) {
        auto* manager = object->GetComponent<CharacterManager>();
        if (!manager || !manager->Character()) continue;  // no hub: nothing to report
        // Every client sees every character; the one that runs it reports it.
        engine::rooms::NetworkView* view = manager->m_View.Get();
        if (!view || !view->IsMine()) continue;
        PlayerHitted("", manager->Character()->UserId(), "", 0, 1).SendToServer(view->Client());
        ++m_ReportsSent;
    }
}

}  // namespace zk
