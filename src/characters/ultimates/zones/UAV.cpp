/*
 * Keeps one marker per distant enemy in a map keyed by the enemy's instance id. Each frame Update
 * derives the enemy layer from the local player's team, gathers the tagged objects on that layer,
 * then creates, turns or destroys their markers. Disable empties the same map, so a later Update
 * builds the markers afresh.
 */
#include "characters/ultimates/zones/UAV.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/projectiles/ProjectileHits.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace zk {

namespace {
constexpr const char* kPlayerTeam = "PlayerTeam";
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

// Prefers the room client of the network view on the radar's own root, so the team is read from
// the connection this character belongs to.
engine::rooms::RoomClient& UAV::Client() const {
    if (auto* view = RootOf(GetGameObject()).GetComponent<engine::rooms::NetworkView>()) return view->Client();
    return engine::rooms::RoomClient::Default();
}

std::string UAV::EnemyLayerName() const {
    std::int32_t team = 1;
    if (const engine::rooms::Player* me = Client().LocalPlayer())
        team = engine::rooms::FieldOf(me->customProperties, kPlayerTeam).IntOr(1);
    return team == 0 ? "RedTeam" : "GreenTeam";
}

float UAV::UnsignedAngle(engine::Vector3 from, engine::Vector3 to) {
    const double lengths = static_cast<double>(from.Magnitude()) * static_cast<double>(to.Magnitude());
    if (lengths < 1e-15) return 0;
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN. Forward (0,0,1)
    // against (30,0,0) has dot 0, so the result is 90 degrees; (-30,0,0) gives 90 as well.
    const double cosine = std::clamp(static_cast<double>(engine::Vector3::Dot(from, to)) / lengths, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine)) * kRadToDeg;
}

void UAV::Update() {
    const engine::Transform* centre = initialPoint.Get();
    if (!centre) return;
    const int layer = engine::LayerMask::NameToLayer(EnemyLayerName());
    std::vector<engine::GameObject*> enemies;
    for (const char* tag : {kPlayerTag, kBotTag})
        for (engine::GameObject* o : engine::GameObject::FindGameObjectsWithTag(tag))
            if (o->Layer() == layer) enemies.push_back(o);
    if (enemies.empty()) return;
    // The main camera is looked up once, on the first frame that has enemies; an empty result is
    // kept too.
    if (!m_CameraLooked) {
        m_CameraLooked = true;
        m_Camera = engine::Camera::Main();
    }
    for (engine::GameObject* enemy : enemies) {
        const std::uint64_t id = enemy->InstanceId();
        const engine::Vector3 to = enemy->GetTransform().Position() - centre->Position();
        auto found = markers.find(id);
        if (to.Magnitude() < kNearDistance) {
            if (found != markers.end()) {
                if (found->second) engine::Destroy(found->second.Get());
                markers.erase(found);
            }
            continue;
        }
        // A marker destroyed elsewhere leaves a dead reference in the map. It counts as missing,
        // and insert_or_assign replaces it where a plain insert would keep it.
        if (found == markers.end() || !found->second) {
            engine::GameObject* parent = markerParent ? markerParent.Get() : &GetGameObject();
            engine::GameObject* made =
                marker.IsSet() ? engine::Engine::Current().GetTemplates().Instantiate(marker.key, parent) : nullptr;
            // Without a usable template an empty object stands in, so the dereference below always
            // has a target.
            if (!made) made = &engine::GameObject::Create("Marker", parent);
            found = markers.insert_or_assign(id, engine::Ref<engine::GameObject>(made)).first;
        }
        engine::GameObject& m = *found->second;
        m.SetActive(true);
        engine::Vector3 euler = m.GetTransform().LocalEulerAngles();
        euler.z = UnsignedAngle(centre->Forward(), to);
        m.GetTransform().SetLocalEulerAngles(euler);
    }
}

void UAV::Disable() {
    for (auto& [id, m] : markers)
        if (m) engine::Destroy(m.Get());
    markers.clear();
}

}  // namespace zk
