#pragma once
// Small scene components that move, turn, scale, tint, spawn or combine decoration objects. Each acts on its
// own object (or the objects it is given) in its frame step, from designer-set fields alone. Speeds are per
// second of scaled game time unless a comment says otherwise; angles in degrees.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/render/Material.hpp"

namespace engine {
class Animator;
class Renderer;
class Camera;
}  // namespace engine

namespace zk {

// Sweeps the shared material's "_FoamDir" between minValue and maxValue along a sine of oscillationPeriod.
class FoamController : public engine::Behaviour {
public:
    float oscillationPeriod = 4;
    float minValue = -1;
    float maxValue = 1;
    float timer = 0;
    float oscillationValue = 0;
    float mappedValue = 0;
    engine::MaterialPtr material;  // its renderer's shared material, taken at start

protected:
    void Start() override;
    void Update() override;
};

// distance per frame along the world's forward axis, whatever the frame time.
class AirplaneMove : public engine::Behaviour {
public:
    float distance = 10;

protected:
    void Update() override;
};

// movementVector per second, in world space.
class Movement : public engine::Behaviour {
public:
    engine::Vector3 movementVector{};

protected:
    void Update() override;
};

// speed per second along its own up axis.
class MoveUp : public engine::Behaviour {
public:
    float speed = 1;

protected:
    void Update() override;
};

// Turns about its own up axis (down when m_Up is false).
class RotateObject : public engine::Behaviour {
public:
    float rotationSpeed = 30;
    bool m_Up = true;

protected:
    void Update() override;
};

// Orbits centerObject about the world's up axis.
class ObjectRotation : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> centerObject;
    float rotationSpeed = 10;

protected:
    void Update() override;
};

// A sky dome that follows the player and drifts about its own y axis.
class SCS : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Player;
    float CloudsSpeed = 0;

protected:
    void Update() override;
};

// Turns the scene's skybox: adds rotationSpeed x dt to its "_Rotation".
class CloudMovement : public engine::Behaviour {
public:
    float rotationSpeed = 1;
    engine::Vector3 rotationAxis = engine::Vector3::Up();  // kept for the scenes, not used

protected:
    void Update() override;
};

// Sets "_EmissionColor" of every shared material of its renderers to m_EmissiveColor x m_Intensity (all four
// channels), after the other frame steps, so an animated intensity shows the same frame.
class EmissiveAnimator : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Renderer>> m_Renderers;
    float m_Intensity = 1;
    engine::Color m_EmissiveColor{1, 1, 1, 1};

protected:
    void LateUpdate() override;
};

// Grows the uniform local scale at multiplier per second from the local x scale, up to maxScale.
class ScaleOnTime : public engine::Behaviour {
public:
    float maxScale = 1;
    float multiplier = 1;
    float currentScale = 0;

protected:
    void Update() override;
};

// A uniform local scale drawn between m_RandomScale.x and .y at creation.
class RandomScale : public engine::Behaviour {
public:
    engine::Vector2 m_RandomScale{1, 1};

protected:
    void Awake() override;
};

// Holds a display model's weapon pose: the animator's "WeaponIndex" every frame.
class AnimatorChanger : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_Animator;
    int m_Index = 0;

protected:
    void Update() override;
};

// DisableAnimator(), bound to an animation event or reaction, switches the animator off.
class AnimatorDisabler : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_Animator;
    void DisableAnimator() const;

protected:
    void Awake() override;
};

// Advances its animator by frame time x frameRate each frame, with a log line of the step.
class AnimatorLOD : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_Animator;
    float frameRate = 1;

protected:
    void Update() override;
};

// Destroys the object it is given (bound to reactions).
class Destroyer : public engine::Behaviour {
public:
    static void DestroyObject(engine::Object* object);
};

// DoHit(): a copy of hit at its own pose, gone 1 s later.
class HitOnCollision : public engine::Behaviour {
public:
    static constexpr float kLifetime = 1;
    engine::TemplateRef hit;
    void DoHit() const;
};

// Shoots every spawnRate seconds, left first, then right, left...: a copy of the template at its own pose
// under its parent.
class SpaceshipSpawner : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> leftProjectile;
    engine::Ref<engine::GameObject> rightProjectile;
    float spawnRate = 1;
    float timer = 0;
    bool lastWasLeft = false;
    int shots = 0;

protected:
    void Update() override;

private:
    void Shoot();
};

// A marker floating over a player: keeps its offset from enemyPos and faces m_Camera, after the other steps.
class Player3DMakers : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> m_Camera;
    engine::Ref<engine::Transform> enemyPos;
    engine::Vector3 offset{};

protected:
    void OnEnable() override;
    void LateUpdate() override;
};

// At creation clears the process-wide pause flag.
class PauseGame : public engine::Behaviour {
protected:
    void Awake() override;
};

// Pause() (bound to a button) sets the process-wide pause flag.
class Pauser : public engine::Behaviour {
public:
    static void Pause();
};

// At start: the meshes of its object and everything below become one mesh on its own filter; the objects
// that carried them are switched off, its own object shown again.
class CombineMeshes : public engine::Behaviour {
protected:
    void Start() override;
};

// Spawns clouds at random points of the camera's view every spawnInterval and scrolls everything below it
// along -x, destroying what leaves the view.
class CloudScrolling : public engine::Behaviour {
public:
    std::vector<engine::TemplateRef> clouds;
    float spawnInterval = 2;
    float scrollSpeed = 2;
    engine::Ref<engine::Camera> mainCamera;
    double nextSpawn = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void Spawn();
};

// Empty members the scenes still carry.
class BlendTargetGroup : public engine::Behaviour {};
class NewBehaviourScript : public engine::Behaviour {};
class RotateObject1 : public engine::Behaviour {};

}  // namespace zk
