/*
 * Small scenery and effect behaviours that run independently of one another, driven mainly by the
 * frame callbacks. They write straight to transforms, materials or animators, and optional
 * references are tested before use, so an unset one turns that part off. What reaches beyond the
 * object itself is the pause flag in GameDataManager, the skybox and the shared materials.
 */
#include "match/world/deco/Decorations.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/device/Random.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Renderer.hpp"
#include "framework/GameDataManager.hpp"

namespace zk {

using engine::Time;
using engine::Vector3;

void FoamController::Start() {
    const auto* renderer = GetComponent<engine::Renderer>();
    // The shared material is changed, not a copy, so other renderers using it show the same foam.
    material = renderer ? renderer->GetSharedMaterial() : nullptr;
}

void FoamController::Update() {
    timer += Time::DeltaTime();
    oscillationValue = std::sin(timer / oscillationPeriod * 2 * std::numbers::pi_v<float>);
    // The sine's -1 to 1 becomes 0 to 1 and then minValue to maxValue. With a period of 4 s, 1 s
    // gives maxValue, 2 s the middle and 3 s minValue.
    mappedValue = minValue + (maxValue - minValue) * std::clamp((oscillationValue + 1) / 2, 0.0f, 1.0f);
    if (material) material->SetFloat("_FoamDir", mappedValue);
}

void AirplaneMove::Update() {
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + Vector3::Forward() * distance);
}

void Movement::Update() {
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + movementVector * Time::DeltaTime());
}

void MoveUp::Update() {
    engine::Transform& t = GetTransform();
    // Up() is the object's own axis, so a tilted object moves along its tilt.
    t.SetPosition(t.Position() + t.Up() * (speed * Time::DeltaTime()));
}

void RotateObject::Update() {
    GetTransform().Rotate(m_Up ? Vector3::Up() : Vector3::Up() * -1.0f, rotationSpeed * Time::DeltaTime());
}

void ObjectRotation::Update() {
    if (!centerObject) return;
    engine::Transform& t = GetTransform();
    const engine::Quaternion turn = engine::Quaternion::AngleAxis(rotationSpeed * Time::DeltaTime(), Vector3::Up());
    const Vector3 centre = centerObject->Position();
    // The offset from the centre is turned, which keeps its length, so the orbit neither widens
    // nor narrows. The same turn is applied to the rotation, so the object keeps one side toward
    // the centre.
    t.SetPosition(centre + turn * (t.Position() - centre));
    t.SetRotation(turn * t.Rotation());
}

void SCS::Update() {
    if (!Player) return;
    engine::Transform& t = GetTransform();
    // Following the position but not the rotation keeps the clouds centred on the player while
    // they turn at their own pace.
    t.SetPosition(Player->Position());
    t.Rotate(Vector3::Up(), CloudsSpeed * Time::DeltaTime());
}

void CloudMovement::Update() {
    const engine::MaterialPtr sky = engine::RenderSettings::Skybox();
    // The angle is read back from the material each frame, so the running total lives in the
    // skybox and not in this component.
    if (sky) sky->SetFloat("_Rotation", sky->GetFloat("_Rotation") + rotationSpeed * Time::DeltaTime());
}

void EmissiveAnimator::LateUpdate() {
    // Done in LateUpdate, so a colour or intensity changed in this frame's Update already counts.
    // Alpha is scaled along with the colour.
    const engine::Color lit{m_EmissiveColor.r * m_Intensity, m_EmissiveColor.g * m_Intensity,
                            m_EmissiveColor.b * m_Intensity, m_EmissiveColor.a * m_Intensity};
    for (const engine::Ref<engine::Renderer>& renderer : m_Renderers) {
        if (!renderer) continue;
        for (const engine::MaterialPtr& material : renderer->SharedMaterials())
            if (material) material->SetColor("_EmissionColor", lit);
    }
}

void ScaleOnTime::Update() {
    engine::Transform& t = GetTransform();
    // Growth starts from the actual x scale and stops once currentScale reaches maxScale, so the
    // end can lie up to one step beyond it. The x value is then used for all three axes.
    if (currentScale < maxScale) currentScale = t.LocalScale().x + Time::DeltaTime() * multiplier;
    t.SetLocalScale({currentScale, currentScale, currentScale});
}

void RandomScale::Awake() {
    // One draw serves all three axes, so the proportions stay even.
    const float s = engine::Random::Range(m_RandomScale.x, m_RandomScale.y);
    GetTransform().SetLocalScale({s, s, s});
}

void AnimatorChanger::Update() {
    if (m_Animator) m_Animator->SetInteger("WeaponIndex", m_Index);
}

void AnimatorDisabler::Awake() {
    RegisterMessage("DisableAnimator", [this] { DisableAnimator(); });
}

void AnimatorDisabler::DisableAnimator() const {
    if (m_Animator) m_Animator->SetEnabled(false);
}

void AnimatorLOD::Update() {
    // frameRate works as a speed factor here: at 0.5, a 0.02 s frame advances the animator by 0.01
    // s.
    const float step = Time::DeltaTime() * frameRate;
    engine::Log::Info("Time delta time: " + std::to_string(step));
    if (m_Animator) m_Animator->Update(step);
}

void Destroyer::DestroyObject(engine::Object* object) {
    if (object) engine::Destroy(object);
}

void HitOnCollision::DoHit() const {
    if (!hit.IsSet()) return;
    const engine::Transform& t = GetTransform();
    engine::GameObject* copy =
        engine::Engine::Current().GetTemplates().Instantiate(hit.key, t.Position(), t.Rotation());
    if (copy) engine::Destroy(copy, kLifetime);
}

void SpaceshipSpawner::Update() {
    timer += Time::DeltaTime();
    // The shot falls on the first frame at or past spawnRate: with a rate of 1 s and frames of 0.3
    // s, that is at 1.2 s.
    if (timer < spawnRate) return;
    Shoot();
    timer = 0;
}

void SpaceshipSpawner::Shoot() {
    // The first shot is from the left whatever lastWasLeft holds; after that the sides alternate.
    const bool left = shots == 0 || !lastWasLeft;
    const engine::Ref<engine::GameObject>& projectile = left ? leftProjectile : rightProjectile;
    lastWasLeft = left;
    ++shots;
    // The side and the count have already advanced, so an unset projectile uses up its turn and
    // the other side comes next.
    if (!projectile) return;
    engine::Transform* parent = projectile->GetTransform().Parent();
    engine::Instantiate(*projectile, parent ? &parent->GetGameObject() : nullptr, true);
}

void Player3DMakers::OnEnable() {
    // Taken again at each enabling, so the object keeps whatever distance it has at that moment.
    if (enemyPos) offset = GetTransform().Position() - enemyPos->Position();
}

void Player3DMakers::LateUpdate() {
    if (!enemyPos) return;
    engine::Transform& t = GetTransform();
    // LateUpdate runs after the frame's Update calls, so the position copied is the one the
    // followed object has already moved to.
    t.SetPosition(enemyPos->Position() + offset);
    if (m_Camera) t.LookAt(m_Camera->Position());
}

// The flag is static and outlives a scene, so a pause left from before is cleared here.
void PauseGame::Awake() { GameDataManager::paused = false; }

void Pauser::Pause() { GameDataManager::paused = true; }

void CombineMeshes::Start() {
    std::vector<engine::CombineInstance> parts;
    for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (!filter->SharedMesh()) continue;
        parts.push_back(engine::CombineInstance::Of(filter->SharedMesh(), filter->GetTransform()));
        // The search covers this object as well as its children, so its own filter can switch it
        // off here; the SetActive(true) at the end brings it back to show the combined mesh.
        filter->GetGameObject().SetActive(false);
    }
    auto* own = GetComponent<engine::MeshFilter>();
    if (!own) own = &GetGameObject().AddComponent<engine::MeshFilter>();
    engine::MeshPtr combined = engine::Mesh::Create(GetGameObject().Name() + " Combined");
    combined->CombineMeshes(parts, true);
    own->SetMesh(combined);
    GetGameObject().SetActive(true);
}

void CloudScrolling::Start() { mainCamera = engine::Camera::Main(); }

void CloudScrolling::Update() {
    if (engine::Time::GameTime() >= nextSpawn) {
        Spawn();
        nextSpawn = engine::Time::GameTime() + spawnInterval;
    }
    const Vector3 step = Vector3::Right() * (-scrollSpeed * Time::DeltaTime());
    for (engine::Transform* t : GetComponentsInChildren<engine::Transform>(true)) {
        // The search returns this object's own transform too; without the skip it would scroll
        // along and could destroy itself.
        if (t == &GetTransform()) continue;
        t->SetPosition(t->Position() + step);
        if (!mainCamera) continue;
        const Vector3 v = mainCamera->WorldToViewportPoint(t->Position());
        // A cloud goes as soon as its position leaves the view, even if part of it still shows.
        // Viewport coordinates run from 0 to 1, and the edges count as out.
        if (!(v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1)) engine::Destroy(&t->GetGameObject());
    }
}

void CloudScrolling::Spawn() {
    const engine::TemplateRef* cloud = engine::Random::Element(clouds);
    if (!cloud || !mainCamera) return;
    // A random point of the view is turned into a world position on the near plane; the spawn
    // below keeps its x and y but sets z to 0.
    const Vector3 at = mainCamera->ViewportToWorldPoint(
        {engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f), mainCamera->NearClipPlane()});
    engine::Log::Info("Spawn position: (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
                      std::to_string(at.z) + ")");
    engine::Engine::Current().GetTemplates().Instantiate(cloud->key, Vector3{at.x, at.y, 0},
                                                         engine::Quaternion::Identity(), &GetGameObject());
}

}  // namespace zk
