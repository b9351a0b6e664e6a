#pragma once
// The radar: while enabled, each frame, a marker per enemy character farther than 20 m from its centre, turned
// by the unsigned angle between the radar's forward direction and the way to the enemy. Enemies are the
// objects tagged "Player", then those tagged "Bot", on the other team's layer as this client's player sees it
// ("RedTeam" when its "PlayerTeam" is 0, otherwise "GreenTeam"; team 1 when it has none). An enemy coming within
// 20 m loses its marker; Disable() destroys them all.
#include <cstdint>
#include <map>
#include <string>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"

namespace engine {
class Camera;
class GameObject;
class Transform;
namespace rooms {
class RoomClient;
}
}  // namespace engine

namespace zk {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kBotTag = "Bot";

class UAV : public engine::Behaviour {
public:
    static constexpr float kNearDistance = 20;

    engine::Ref<engine::Transform> initialPoint;
    // The marker: a template under markerParent (or the radar's own object).
    engine::TemplateRef marker;
    engine::Ref<engine::GameObject> markerParent;
    std::map<std::uint64_t, engine::Ref<engine::GameObject>> markers;

    // Destroys every marker.
    void Disable();
    // The layer name of this client's enemies.
    [[nodiscard]] std::string EnemyLayerName() const;
    [[nodiscard]] engine::Camera* MainCamera() const { return m_Camera.Get(); }

    // The unsigned angle in degrees (0 to 180) between the two directions; 0 when either is (about) zero.
    [[nodiscard]] static float UnsignedAngle(engine::Vector3 from, engine::Vector3 to);

protected:
    // Each frame while enabled: the markers follow the enemies.
    void Update() override;

private:
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    engine::Ref<engine::Camera> m_Camera;
    bool m_CameraLooked = false;
};

}  // namespace zk
