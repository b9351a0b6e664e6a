/*
 * Runs the fuses of two kinds of sticky bomb and replaces each bomb with an explosion. Both end in
 * Burst, which must run before the bomb is destroyed because it takes the place and rotation from
 * it. StickyBomb's fuse starts with Configure, SpawnedStickyBomb's with being enabled.
 */
#include "characters/projectiles/StickyBomb.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/ObjectPool.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/kit/weapons/HitEvents.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
// A copy of the explosion at the bomb, exploded for the originator with no kit damage or push.
void Burst(engine::GameObject& bomb, const engine::TemplateRef& ref, engine::GameObject* originator,
           engine::GameObject* parent) {
    const engine::Transform& t = bomb.GetTransform();
    engine::GameObject* copy = kit::SpawnCopy(bomb, ref, "the explosion", t.Position(), t.Rotation(), parent);
    if (!copy) return;
    if (auto* blast = copy->GetComponent<kit::Explosion>()) {
        blast->SetOriginator(originator);
        blast->Explode(0, 0, 0, originator);
    }
}
}  // namespace

void StickyBomb::Configure(engine::GameObject* o) {
    originator = o;
    // Drops a fuse that is already running, so a second Configure restarts the wait instead of
    // leaving two explosions booked.
    CancelInvoke();
    Invoke([this] { Explode(); }, kFuse);
}

void StickyBomb::Explode() {
    engine::GameObject* parent = GetGameObject().Parent();
    Burst(GetGameObject(), explosion, originator.Get(), parent);
    kit::ObjectPool::Destroy(&GetGameObject());
}

void SpawnedStickyBomb::SetTarget(engine::GameObject* target) {
    if (!target) return;
    GetTransform().SetParent(&target->GetTransform());
}

void SpawnedStickyBomb::OnEnable() {
    Invoke([this] { Explode(); }, m_ExplodeOnSeconds);
}

// A bomb disabled early must not burst later; enabling it again starts a full fuse.
void SpawnedStickyBomb::OnDisable() { CancelInvoke(); }

void SpawnedStickyBomb::Explode() {
    // No parent: unlike StickyBomb's, this explosion does not follow the object the bomb was stuck
    // to.
    Burst(GetGameObject(), m_Explosion, m_Originator.Get(), nullptr);
    kit::ObjectPool::Destroy(&GetGameObject());
}

}  // namespace zk
