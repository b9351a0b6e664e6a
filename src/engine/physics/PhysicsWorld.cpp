/*
 * Keeps Bullet's broadphase in step with the game's colliders and turns what it finds into trigger
 * messages, collision messages and query results. A fixed step moves the bodies, places the
 * colliders, collects the touching pairs and hands them to the contact trackers, which work out
 * who entered, stayed or left. Queries share the same placement but use Bullet only to find
 * candidates; the exact test runs on the engine's own shapes. The lists of colliders and bodies
 * are sorted by instance id, which also orders pairs and breaks ties.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/ContactTracker.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace engine {

namespace detail {

// The world's record of a registered collider: its Bullet object and the shape last given to it.
struct ColliderSlot {
    Collider* collider = nullptr;
    // Decides which side of a pair is A and which of two equally distant colliders comes first.
    std::uint64_t id = 0;
    btCollisionObject object;
    // Owned here: the Bullet object holds only a bare pointer to it, so it must not be freed while
    // the object still uses it.
    std::unique_ptr<btCollisionShape> shape;
    // Ray and sphere queries test this shape, not the transform, so they see the collider where
    // Place last put it.
    ColliderShape placed;
    // Cleared by Remove(Rigidbody&), so that it does not outlive the body's registration.
    Rigidbody* body = nullptr;  // attached at the last placement
    bool inWorld = false;       // in Bullet's world: its pose and size are usable
    bool withBody = false;      // the broadphase group it was added with
    bool reportedBad = false;   // its non-finite pose was logged
};

}  // namespace detail

namespace {

using detail::ColliderSlot;
using detail::ContactPhase;

// Broadphase groups: colliders without a rigidbody never pair with each other.
constexpr int kBodyGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kAllGroups = -1;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Relies on the user pointer that Add sets before the object can enter Bullet's world.
ColliderSlot& SlotOf(const btCollisionObject* object) { return *static_cast<ColliderSlot*>(object->getUserPointer()); }

bool LayerIn(int mask, int layer) {
    // The range check comes first because shifting by a negative count or by 32 and more is
    // undefined; such layers are in no mask. Mask 5 holds layers 0 and 2: 5 >> 2 is 1, whose
    // lowest bit is set.
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> static_cast<unsigned>(layer)) & 1u) != 0;
}

bool SameSize(const ColliderShape& a, const ColliderShape& b) {
    // Centre and rotation are left out: a change in them needs only a new transform, not a new
    // Bullet shape.
    return a.kind == b.kind && a.radius == b.radius && a.halfSegment == b.halfSegment && a.axis == b.axis &&
           a.halfExtents == b.halfExtents;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ColliderShape::Kind::Capsule:
            // Bullet measures a capsule's height between the centres of its caps, which is twice
            // halfSegment.
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfSegment);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfSegment);
            return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfSegment);
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            // Bullet rounds a box's edges by its margin: keep it well inside thin boxes.
            float thinnest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            // A thinnest half extent of 0.02 allows a margin of at most 0.01.
            box->setMargin(std::min(box->getMargin(), thinnest * 0.5f));
            return box;
        }
    }
    return nullptr;
}

btTransform ToBt(const ColliderShape& s) {
    return btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w), ToBt(s.center));
}

// One point of a touching pair, in the pair's order (A has the lower instance id).
struct RawContact {
    Vector3 onA;
    Vector3 onB;
    Vector3 normalToA;  // from B towards A
    float separation = 0;
};

struct Contact3D {
    // References, because the tracker keeps pairs between steps and a handler may destroy a
    // collider or body before the exit is delivered.
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    // Trigger pairs leave this empty, as their messages carry only the other collider.
    std::vector<RawContact> points;  // collisions only
};

struct Contact2D {
    Ref<Collider2D> a, b;
};

// The trigger message of a phase, 3D or 2D by the collider's type.
using TriggerMessage = void (Behaviour::*)(Collider&);
using TriggerMessage2D = void (Behaviour::*)(Collider2D&);
// The second parameter is there only for its type: it picks the 3D or 2D overload, so that
// SendTrigger can serve both.
TriggerMessage MessageFor(ContactPhase phase, const Collider& /*other*/) {
    return phase == ContactPhase::Enter  ? &Behaviour::OnTriggerEnter
           : phase == ContactPhase::Stay ? &Behaviour::OnTriggerStay
                                         : &Behaviour::OnTriggerExit;
}
TriggerMessage2D MessageFor(ContactPhase phase, const Collider2D& /*other*/) {
    return phase == ContactPhase::Enter  ? &Behaviour::OnTriggerEnter2D
           : phase == ContactPhase::Stay ? &Behaviour::OnTriggerStay2D
                                         : &Behaviour::OnTriggerExit2D;
}

const char* MessageName(ContactPhase phase, const Collider& /*other*/) {
    return phase == ContactPhase::Enter ? "OnTriggerEnter" : phase == ContactPhase::Stay ? "OnTriggerStay" : "OnTriggerExit";
}
const char* MessageName(ContactPhase phase, const Collider2D& /*other*/) {
    return phase == ContactPhase::Enter  ? "OnTriggerEnter2D"
           : phase == ContactPhase::Stay ? "OnTriggerStay2D"
                                         : "OnTriggerExit2D";
}

// Tells self's receivers (and those of its body's object) that other entered, stays or left.
template <typename C>
void SendTrigger(ContactPhase phase, C& self, C& other, GameObject* bodyObject) {
    const auto message = MessageFor(phase, other);
    detail::ForEachReceiver(self.GetGameObject(), bodyObject, MessageName(phase, other),
                            [&](Behaviour& b) { (b.*message)(other); });
}

using Tracker3D = detail::ContactTracker<Contact3D>;
using Tracker2D = detail::ContactTracker<Contact2D>;

struct Slot2D {
    Collider2D* collider = nullptr;
    std::uint64_t id = 0;
    ColliderShape2D shape;
    // The corners of the shape's box, refreshed by FindContacts2D on each step for its sweep.
    Vector2 min, max;
    // Limits the error to one line until the pose has been finite again.
    bool reportedBad = false;
};

}  // namespace

// ---- Bullet's pieces ----

namespace {

// Pair tests go through the world's rules; every step's manifolds start empty, so contacts depend only on
// where the colliders are now.
class Dispatcher final : public btCollisionDispatcher {
public:
    using Rule = bool (*)(void* world, const ColliderSlot&, const ColliderSlot&);
    Dispatcher(btCollisionConfiguration* config, void* world, Rule rule)
        : btCollisionDispatcher(config), m_World(world), m_Rule(rule) {
        // Bullet scales the contact threshold with each shape's size by default; one offset for all here.
        setDispatcherFlags(0);
        setNearCallback(&Near);
        // Boxes against boxes through the general convex test, which reports near contacts as the others do.
        registerCollisionCreateFunc(
            BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
            config->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    }

    // Replaces Bullet's own test altogether, so the world's rule alone decides.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return m_Rule(m_World, SlotOf(a), SlotOf(b));
    }

private:
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // Asked again on every step, because a pair stays in the broadphase cache while its boxes
        // overlap, and layers, bodies or ignored pairs may have changed since.
        if (!dispatcher.needsCollision(a, b)) return;
        btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        // The algorithm is chosen for the two shape types and then stays with the pair, together
        // with its contact manifold. This is why Place cleans a collider's pairs when it swaps the
        // shape.
        if (!pair.m_algorithm)
            pair.m_algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return;
        btManifoldResult result(&wa, &wb);
        // Lets points be reported between colliders that are slightly apart; FindContacts then
        // applies the exact limit.
        result.m_closestPointDistanceThreshold = PhysicsWorld::ContactOffset;
        pair.m_algorithm->processCollision(&wa, &wb, info, &result);
    }

    // Kept untyped because Impl is defined further down; it is only handed back to m_Rule.
    void* m_World;
    Rule m_Rule;
};

}  // namespace

struct PhysicsWorld::Impl {
    // The dispatcher only stores this pointer during construction and first uses it when pairs are
    // dispatched, by which time Impl is complete.
    Impl() : dispatcher(&config, this, &Impl::Touches), world(&dispatcher, &broadphase, &config) {
        // Place refreshes a collider's box when it moves, so Bullet need not recompute the boxes
        // of all objects.
        world.setForceUpdateAllAabbs(false);
    }

    // Declared before the world, so that they outlive it.
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    // Held by pointer so that a slot keeps its address when the list shifts: the collider's m_Slot
    // and the Bullet object's user pointer both refer to it.
    std::vector<std::unique_ptr<ColliderSlot>> slots;  // by instance id
    btCollisionWorld world;

    std::vector<Rigidbody*> bodies;  // by instance id
    // The one body used for each object, even when bodies lists several on it.
    std::unordered_map<const GameObject*, Rigidbody*> bodyAt;
    // Keys come from IgnoreKey. They hold ids, not slots, so an entry survives its colliders being
    // disabled and enabled.
    std::set<std::pair<std::uint64_t, std::uint64_t>> ignored;
    Tracker3D contacts{&Impl::Deliver3D};
    std::vector<Slot2D> slots2D;  // by instance id
    Tracker2D contacts2D{&Impl::Deliver2D};
    // Set to -1 when a body is added or removed, so that the next query places everything again.
    std::int64_t queriedFrame = -1;  // the frame whose first query placed the colliders
    // Kept between casts so that its memory is reused; WalkRay clears it before each tree.
    std::vector<std::pair<const btDbvtNode*, float>> rayStack;

    static bool Touches(void* self, const ColliderSlot& a, const ColliderSlot& b) {
        return static_cast<Impl*>(self)->MayTouch(a, b);
    }

    // The pair rules: a rigidbody on one side at least, not the same one on both, no excluded layer, not ignored.
    bool MayTouch(const ColliderSlot& a, const ColliderSlot& b) const {
        // Two null bodies are equal as well, so this one test refuses both colliders of the same
        // body and two colliders without any.
        if (a.body == b.body) return false;
        const Collider& ca = *a.collider;
        const Collider& cb = *b.collider;
        // One side's mask is enough to refuse the pair.
        if (LayerIn(ca.ExcludeLayers(), cb.GetGameObject().Layer()) ||
            LayerIn(cb.ExcludeLayers(), ca.GetGameObject().Layer()))
            return false;
        return ignored.empty() || ignored.count(IgnoreKey(a.id, b.id)) == 0;
    }

    // Puts the lower id first, so that the order of the arguments does not matter: (7, 3) and (3,
    // 7) both give {3, 7}.
    static std::pair<std::uint64_t, std::uint64_t> IgnoreKey(std::uint64_t a, std::uint64_t b) {
        return {std::min(a, b), std::max(a, b)};
    }

    // ---- placement ----

    Rigidbody* BodyOf(const GameObject& object) const {
        // Saves the walk up the hierarchy for each collider in scenes without rigidbodies.
        if (bodyAt.empty()) return nullptr;
        // The walk starts at the object itself, so its own body wins over a parent's.
        for (const GameObject* g = &object; g; g = g->Parent())
            if (auto it = bodyAt.find(g); it != bodyAt.end()) return it->second;
        return nullptr;
    }

    // Takes the collider out of Bullet's world but keeps its slot and shape, so that a later Place
    // can bring it back. Does nothing when it is already out.
    void Leave(ColliderSlot& s) {
        if (!s.inWorld) return;
        world.removeCollisionObject(&s.object);
        s.inWorld = false;
    }

    // Brings one slot in line with its collider's pose, size and body, doing only the Bullet work
    // that the change since the last placement calls for. A shape that cannot be used leaves
    // Bullet's world, but its collider stays registered and is tried again at each placement.
    void Place(ColliderSlot& s) {
        const ColliderShape shape = s.collider->WorldShape();
        Rigidbody* body = BodyOf(s.collider->GetGameObject());
        // Stored before the early returns, so that a collider left out of the world does not keep
        // an old body.
        s.body = body;
        if (!shape.IsFinite()) {
            if (!s.reportedBad) {
                Log::Error("[physics] collider on '" + s.collider->GetGameObject().Path() +
                           "' has a non-finite pose; it takes no part until its pose is finite again");
                s.reportedBad = true;
            }
            Leave(s);
            return;
        }
        s.reportedBad = false;
        // A zero scale (an object scaled in from nothing) leaves the world quietly.
        if (!shape.HasVolume()) {
            Leave(s);
            return;
        }
        // Moving or turning keeps the Bullet shape; only the first placement or a new size builds
        // another.
        const bool reshape = !s.shape || !SameSize(s.placed, shape);
        if (reshape) {
            auto fresh = MakeShape(shape);
            // The object gets the new shape before the old one is freed below, so it does not
            // point at freed memory. Cached pairs are dropped in between, because their algorithms
            // were chosen for the old shape.
            s.object.setCollisionShape(fresh.get());
            if (s.inWorld)
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(s.object.getBroadphaseHandle(), &dispatcher);
            s.shape = std::move(fresh);
        }
        bool moved = reshape || !(s.placed.center == shape.center) || !(s.placed.rotation == shape.rotation);
        if (moved) s.object.setWorldTransform(ToBt(shape));
        s.placed = shape;
        const bool withBody = body != nullptr;
        // Bullet takes the group and mask only when an object is added, so gaining the first body
        // or losing the last one means leaving and joining again. Changing from one body to
        // another does not.
        if (s.inWorld && withBody != s.withBody) Leave(s);
        if (!s.inWorld) {
            // Without a body the mask is -1 & ~2 = -3, which lacks the static group's bit, so two
            // such colliders never pair. With a body the mask accepts both groups.
            world.addCollisionObject(&s.object, withBody ? kBodyGroup : kStaticGroup,
                                     withBody ? kAllGroups : kAllGroups & ~kStaticGroup);
            s.inWorld = true;
            s.withBody = withBody;
            // A collider that comes back at its old pose counts as moved, since its box in the new
            // broadphase entry must still be set.
            moved = true;
        }
        // The world widens each box by its contact threshold, so that near pairs are found.
        if (moved) world.updateSingleAabb(&s.object);
    }

    void PlaceAll() {
        for (auto& slot : slots) Place(*slot);
    }

    // Queries place everything once per frame, at the first query.
    void PlaceForQuery() {
        const std::int64_t frame = Engine::Current().GetTime().frameCount;
        // Objects moved after the frame's first query are not seen by later ones until something
        // places the colliders again or resets queriedFrame.
        if (queriedFrame == frame) return;
        queriedFrame = frame;
        PlaceAll();
    }

    // ---- contacts ----

    std::vector<Tracker3D::Pair> FindContacts() {
        // Near skips a pair that the rules now refuse and leaves its manifold alone. Without this,
        // the points of an earlier step would keep such a pair touching.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            dispatcher.getManifoldByIndexInternal(i)->clearManifold();
        // Boxes were already refreshed by Place, so this only updates the list of overlapping
        // pairs; the next call then runs Near on each of them.
        broadphase.calculateOverlappingPairs(&dispatcher);
        dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(),
                                             &dispatcher);

        std::vector<Tracker3D::Pair> found;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            // The boxes overlap but the shapes are not near each other.
            if (m.getNumContacts() == 0) continue;
            const ColliderSlot* a = &SlotOf(m.getBody0());
            const ColliderSlot* b = &SlotOf(m.getBody1());
            const bool swapped = a->id > b->id;
            // The tracker's keys need the lower id first, while Bullet's order of the two objects
            // is arbitrary.
            if (swapped) std::swap(a, b);
            Tracker3D::Pair pair;
            pair.idA = a->id;
            pair.idB = b->id;
            pair.trigger = a->collider->IsTrigger() || b->collider->IsTrigger();
            bool touching = false;
            for (int p = 0; p < m.getNumContacts(); ++p) {
                const btManifoldPoint& point = m.getContactPoint(p);
                // Bullet may report points farther apart than the offset; they do not count as
                // touching.
                if (point.getDistance() > ContactOffset) continue;
                touching = true;
                // One point proves the overlap, and trigger messages carry no points.
                if (pair.trigger) break;
                // Bullet's normal points from its second object to its first.
                Vector3 on0 = FromBt(point.getPositionWorldOnA());
                Vector3 on1 = FromBt(point.getPositionWorldOnB());
                Vector3 normal = FromBt(point.m_normalWorldOnB).Normalized();
                // When Bullet's first object has id 9 and its second id 4, A is the second one.
                // The two points change places and the normal is negated, so that it still runs
                // from B towards A.
                pair.data.points.push_back(swapped ? RawContact{on1, on0, -normal, point.getDistance()}
                                                   : RawContact{on0, on1, normal, point.getDistance()});
            }
            if (!touching) continue;
            pair.data.a = a->collider;
            pair.data.b = b->collider;
            pair.data.bodyA = a->body;
            pair.data.bodyB = b->body;
            found.push_back(std::move(pair));
        }
        return found;
    }

    // Sends one message to one side of a pair, described from that side. The data is from the last
    // step in which the pair was found, so an exit names the bodies the colliders had then.
    static void Deliver3D(ContactPhase phase, const Tracker3D::Pair& pair, bool sideA) {
        Collider* self = (sideA ? pair.data.a : pair.data.b).Get();
        Collider* other = (sideA ? pair.data.b : pair.data.a).Get();
        // When either collider has been destroyed meanwhile, the other side gets no message
        // either.
        if (!self || !other) return;
        Rigidbody* selfBody = (sideA ? pair.data.bodyA : pair.data.bodyB).Get();
        Rigidbody* otherBody = (sideA ? pair.data.bodyB : pair.data.bodyA).Get();
        GameObject* bodyObject = selfBody ? &selfBody->GetGameObject() : nullptr;
        if (pair.trigger) {
            SendTrigger(phase, *self, *other, bodyObject);
            return;
        }
        Collision collision;
        collision.collider = other;
        collision.rigidbody = otherBody;
        collision.gameObject = otherBody ? &otherBody->GetGameObject() : &other->GetGameObject();
        collision.transform = &collision.gameObject->GetTransform();
        if (phase == ContactPhase::Enter) {
            // Each side gets the point on the other's surface and a normal towards itself: with
            // normalToA (0, 1, 0), A receives (0, 1, 0) and B receives (0, -1, 0).
            for (const RawContact& c : pair.data.points)
                collision.contacts.push_back(
                    {sideA ? c.onB : c.onA, sideA ? c.normalToA : -c.normalToA, c.separation, self, other});
        }
        const char* hook = phase == ContactPhase::Enter ? "OnCollisionEnter" : "OnCollisionExit";
        detail::ForEachReceiver(self->GetGameObject(), bodyObject, hook, [&](Behaviour& b) {
            // Only these two phases occur for solid pairs, because the tracker sends stays for
            // trigger pairs alone.
            if (phase == ContactPhase::Enter)
                b.OnCollisionEnter(collision);
            else
                b.OnCollisionExit(collision);
        });
    }

    // ---- 2D ----

    std::vector<Tracker2D::Pair> FindContacts2D() {
        // Holds pointers into slots2D, so that list must not change while this function runs.
        std::vector<Slot2D*> usable;
        for (Slot2D& s : slots2D) {
            // Read afresh on each step; 2D colliders have no stored placement and are not in
            // Bullet's world.
            s.shape = s.collider->WorldShape();
            if (!s.shape.IsFinite()) {
                if (!s.reportedBad)
                    Log::Error("[physics] 2D collider on '" + s.collider->GetGameObject().Path() +
                               "' has a non-finite pose; it takes no part until its pose is finite again");
                s.reportedBad = true;
                continue;
            }
            s.reportedBad = false;
            if (!s.shape.HasArea()) continue;
            s.min = s.shape.Min();
            s.max = s.shape.Max();
            usable.push_back(&s);
        }
        // Sweep along x: only boxes whose x ranges overlap are compared.
        std::sort(usable.begin(), usable.end(), [](const Slot2D* a, const Slot2D* b) {
            // The id settles equal left edges, so the order does not depend on the sort.
            return a->min.x != b->min.x ? a->min.x < b->min.x : a->id < b->id;
        });
        std::vector<Tracker2D::Pair> found;
        for (std::size_t i = 0; i < usable.size(); ++i) {
            const Slot2D& a = *usable[i];
            // The list is sorted by left edge, so the first box that starts beyond a's right edge
            // ends the search for a. If a spans 0 to 2, a box starting at 2 is still compared and
            // one starting at 2.1 stops the loop.
            for (std::size_t j = i + 1; j < usable.size() && usable[j]->min.x <= a.max.x; ++j) {
                const Slot2D& b = *usable[j];
                // Two solid 2D colliders report nothing to each other.
                if (!a.collider->IsTrigger() && !b.collider->IsTrigger()) continue;
                // The cheap test of the y ranges runs before the exact one.
                if (b.min.y > a.max.y || b.max.y < a.min.y || !a.shape.Overlaps(b.shape)) continue;
                const Slot2D& lo = a.id < b.id ? a : b;
                const Slot2D& hi = a.id < b.id ? b : a;
                Tracker2D::Pair pair;
                pair.idA = lo.id;
                pair.idB = hi.id;
                // Set even when only one side is a trigger, so that the tracker sends stays for
                // the pair.
                pair.trigger = true;
                pair.data = {lo.collider, hi.collider};
                found.push_back(std::move(pair));
            }
        }
        return found;
    }

    static void Deliver2D(ContactPhase phase, const Tracker2D::Pair& pair, bool sideA) {
        Collider2D* self = (sideA ? pair.data.a : pair.data.b).Get();
        Collider2D* other = (sideA ? pair.data.b : pair.data.a).Get();
        // No body object is passed, so only behaviours on the collider's own object hear the
        // message.
        if (self && other) SendTrigger(phase, *self, *other, nullptr);
    }
};

namespace {

// Whether a query with this mask and trigger rule looks at the collider.
bool Matches(const ColliderSlot& s, int layerMask, bool hitTriggers) {
    // Layer and trigger flag are read as they are now, while the tested shape is the one from the
    // last placement.
    return s.inWorld && LayerIn(layerMask, s.collider->GetGameObject().Layer()) &&
           (hitTriggers || !s.collider->IsTrigger());
}

// A hit before it becomes a RaycastHit. It keeps the slot, because equal distances are settled by
// the slot's id.
struct RayHitRecord {
    ColliderSlot* slot = nullptr;
    float distance = 0;
    Vector3 normal;
};

// 1 / v, infinite for 0 (a ray parallel to a slab).
float Reciprocal(float v) {
    if (v == 0) return Mathf::Infinity;
    return 1.0f / v;
}

// Where a ray enters a box (slabs), or infinity when it misses it within maxT.
float EnterBox(const btDbvtVolume& box, const btVector3& origin, const btVector3& inverse, float maxT) {
    // Starting at 0 lets a ray that begins inside the box enter it at once. A ray from x = -2
    // along +x meets a box from -1 to 1 at t0 = 1 and t1 = 3, so enter becomes 1.
    float enter = 0, leave = maxT;
    for (int i = 0; i < 3; ++i) {
        float t0 = (box.Mins()[i] - origin[i]) * inverse[i];
        float t1 = (box.Maxs()[i] - origin[i]) * inverse[i];
        // A ray that runs in the negative direction meets the far face's coordinate first, so the
        // two are put in order.
        if (t0 > t1) std::swap(t0, t1);
        // A NaN (a zero direction on a face) counts as no limit.
        if (t0 > enter) enter = t0;
        if (t1 < leave) leave = t1;
        if (enter > leave) return Mathf::Infinity;
    }
    return enter;
}

// Walks Bullet's broadphase trees along a ray, nearer boxes first, calling test(slot, limit) on each collider
// whose box the ray crosses within limit; test returns the new limit (lower once a nearer hit is found).
template <typename Test>
void WalkRay(btDbvtBroadphase& broadphase, std::vector<std::pair<const btDbvtNode*, float>>& stack, Vector3 origin,
             Vector3 direction, float maxDistance, Test&& test) {
    const btVector3 o = ToBt(origin);
    const btVector3 inverse(Reciprocal(direction.x), Reciprocal(direction.y), Reciprocal(direction.z));
    float limit = maxDistance;
    // The limit carries over from one tree to the next, so a hit in the first shortens the search
    // in the second.
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root) continue;
        stack.clear();
        if (float t = EnterBox(tree.m_root->volume, o, inverse, limit); t <= limit) stack.emplace_back(tree.m_root, t);
        while (!stack.empty()) {
            // Copied out, because pop_back ends the life of the entry.
            auto [node, enter] = stack.back();
            stack.pop_back();
            // A hit found since this node was pushed may have lowered the limit: a box entered at
            // 5 is skipped once something was hit at 3.
            if (enter > limit) continue;
            if (node->isleaf()) {
                auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
                // The limit returned here applies to everything still on the stack.
                limit = test(SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), limit);
                continue;
            }
            float t0 = EnterBox(node->childs[0]->volume, o, inverse, limit);
            float t1 = EnterBox(node->childs[1]->volume, o, inverse, limit);
            // The nearer child goes on top.
            const bool firstNearer = t0 <= t1;
            const auto& farther =
                firstNearer ? std::make_pair(node->childs[1], t1) : std::make_pair(node->childs[0], t0);
            const auto& nearer =
                firstNearer ? std::make_pair(node->childs[0], t0) : std::make_pair(node->childs[1], t1);
            // Pushed first so that the nearer child is visited before it and may lower the limit
            // enough to skip it.
            if (farther.second <= limit) stack.emplace_back(farther.first, farther.second);
            if (nearer.second <= limit) stack.emplace_back(nearer.first, nearer.second);
        }
    }
}

// Collects the colliders whose broadphase boxes overlap a box.
class BoxCollector final : public btBroadphaseAabbCallback {
public:
    // Gathers candidates only: a box can overlap the searched one while its volume does not, so
    // OverlapSphere measures each again. Returning true keeps the search going.
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(&SlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        return true;
    }
    std::vector<ColliderSlot*> found;
};

// The direction must be the unit vector used for the cast, since the point is found by going
// distance along it.
RaycastHit MakeHit(const RayHitRecord& record, Vector3 origin, Vector3 direction) {
    RaycastHit hit;
    hit.distance = record.distance;
    hit.point = origin + direction * record.distance;
    hit.normal = record.normal;
    hit.collider = record.slot->collider;
    hit.rigidbody = record.slot->body;
    hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &hit.collider->GetTransform();
    return hit;
}

// Checks a ray's input; false (after an error line for bad input) when there is nothing to cast.
bool ValidRay(Vector3 origin, Vector3 direction, float maxDistance) {
    // An infinite length is fine and means no limit; only NaN is refused.
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) {
        Log::Error("[physics] raycast ignored: its origin, direction and length must be numbers");
        return false;
    }
    if (direction.Normalized() == Vector3::Zero()) {
        Log::Error("[physics] raycast ignored: its direction is zero");
        return false;
    }
    // A length of zero or less finds nothing and is not reported as an error.
    return maxDistance > 0;
}

}  // namespace

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : m_Impl(std::make_unique<Impl>()) {}

// Colliders may outlive the world, so their links to it are cleared and a later disable or
// destruction finds nothing to undo. Each slot leaves Bullet's world while that world still
// exists. No exits are sent.
PhysicsWorld::~PhysicsWorld() {
    for (auto& slot : m_Impl->slots) {
        m_Impl->Leave(*slot);
        slot->collider->m_Slot = nullptr;
    }
    for (Slot2D& s : m_Impl->slots2D) s.collider->m_Registered = false;
}

void PhysicsWorld::OnFixedStep(float fixedDelta) {
    Impl& w = *m_Impl;
    // The list must not change during this loop, so Integrate must not add or remove bodies.
    for (Rigidbody* body : w.bodies) body->Integrate(fixedDelta);
    // Comes after the bodies have moved, so that contacts are found at the new poses. It leaves
    // queriedFrame alone, so the frame's first query places everything again.
    w.PlaceAll();
    // All pairs are collected before the first handler runs, so handlers may add or remove
    // colliders freely.
    w.contacts.Advance(w.FindContacts());
    // Runs after the 3D messages, so 2D shapes already reflect what those handlers changed.
    w.contacts2D.Advance(w.FindContacts2D());
}

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const {
    return triggers == QueryTriggerInteraction::UseGlobal ? m_QueriesHitTriggers
                                                          : triggers == QueryTriggerInteraction::Collide;
}

std::vector<RaycastHit> PhysicsWorld::Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers, bool nearestOnly) {
    std::vector<RaycastHit> hits;
    // The input is checked first, so that a bad ray is logged even when there are no colliders.
    if (!ValidRay(origin, direction, maxDistance) || m_Impl->slots.empty()) return hits;
    Impl& w = *m_Impl;
    w.PlaceForQuery();
    const Vector3 dir = direction.Normalized();
    const bool hitTriggers = HitsTriggers(triggers);
    std::vector<RayHitRecord> found;
    // Runs for each collider whose broadphase box lies along the ray. What it returns is how far
    // the walk goes on looking.
    WalkRay(w.broadphase, w.rayStack, origin, dir, maxDistance, [&](ColliderSlot& slot, float limit) {
        RayHitRecord hit{&slot, 0, {}};
        if (!Matches(slot, layerMask, hitTriggers) ||
            !slot.placed.Raycast(origin, dir, limit, hit.distance, hit.normal))
            return limit;
        // When every hit is wanted the limit stays as it was, so farther colliders are still
        // visited.
        if (!nearestOnly) {
            found.push_back(hit);
            return limit;
        }
        // Keep the nearest (the earlier collider of two equally near); keep looking as far as it.
        if (found.empty())
            found.push_back(hit);
        else if (hit.distance < found[0].distance || (hit.distance == found[0].distance && slot.id < found[0].slot->id))
            found[0] = hit;
        // Boxes entered at exactly this distance are still visited, which the rule for equally
        // near colliders needs.
        return found[0].distance;
    });
    std::sort(found.begin(), found.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.slot->id < b.slot->id;
    });
    hits.reserve(found.size());
    for (const RayHitRecord& record : found) hits.push_back(MakeHit(record, origin, dir));
    return hits;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits = Cast(origin, direction, maxDistance, layerMask, triggers, true);
    // On a miss the caller's hit is left unchanged.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    return Cast(origin, direction, maxDistance, layerMask, triggers, false);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // A radius of 0 is allowed and finds the colliders that contain the point or have it on their
    // surface.
    if (!position.IsFinite() || !std::isfinite(radius) || radius < 0) {
        Log::Error(
            "[physics] sphere overlap ignored: its centre must be finite and its radius finite and not negative");
        return out;
    }
    if (m_Impl->slots.empty()) return out;
    Impl& w = *m_Impl;
    w.PlaceForQuery();
    const bool hitTriggers = HitsTriggers(triggers);
    BoxCollector candidates;
    // Searches with the cube around the sphere, which also brings in colliders near its corners
    // that the distance test drops.
    w.broadphase.aabbTest(ToBt(position - Vector3{radius, radius, radius}),
                          ToBt(position + Vector3{radius, radius, radius}), candidates);
    // The distance from the centre to each volume: 0 when the centre is inside.
    std::vector<std::pair<float, ColliderSlot*>> found;
    for (ColliderSlot* slot : candidates.found) {
        if (!Matches(*slot, layerMask, hitTriggers)) continue;
        // For a sphere collider of radius 1 whose centre is 3 away, the nearest point is 2 away: a
        // query radius of 2 finds it, 1.9 does not.
        const float d = Vector3::Distance(position, slot->placed.ClosestPoint(position));
        if (d <= radius) found.emplace_back(d, slot);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    out.reserve(found.size());
    for (const auto& [d, slot] : found) out.push_back(slot->collider);
    return out;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    if (&a == &b) return;
    // Needs only the ids, so the colliders need not be registered at the time.
    auto key = Impl::IgnoreKey(a.InstanceId(), b.InstanceId());
    if (ignore)
        m_Impl->ignored.insert(key);
    else
        m_Impl->ignored.erase(key);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return m_Impl->ignored.count(Impl::IgnoreKey(a.InstanceId(), b.InstanceId())) != 0;
}

void PhysicsWorld::SyncTransforms() {
    m_Impl->PlaceAll();
    // Marks this frame as placed, so that its first query does not repeat the work.
    m_Impl->queriedFrame = Engine::Current().GetTime().frameCount;
}

std::size_t PhysicsWorld::ColliderCount() const {
    // Counts only colliders in Bullet's world; registered ones with a non-finite pose or no volume
    // are left out. Collider2DCount counts all that are registered.
    return static_cast<std::size_t>(
        std::count_if(m_Impl->slots.begin(), m_Impl->slots.end(), [](const auto& s) { return s->inWorld; }));
}

std::size_t PhysicsWorld::Collider2DCount() const { return m_Impl->slots2D.size(); }

std::size_t PhysicsWorld::RigidbodyCount() const { return m_Impl->bodies.size(); }

void PhysicsWorld::Add(Collider& collider) {
    if (collider.m_Slot) return;
    Impl& w = *m_Impl;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &collider;
    slot->id = collider.InstanceId();
    // Must come before Place, which may put the object into Bullet's world, where SlotOf needs the
    // pointer.
    slot->object.setUserPointer(slot.get());
    collider.m_Slot = slot.get();
    // Placed at once, so that a query later in the same frame finds it even if that frame's
    // placement is already done.
    w.Place(*slot);
    // An older collider that is enabled again goes back to its place by id, not to the end.
    auto at = std::lower_bound(w.slots.begin(), w.slots.end(), slot->id,
                               [](const auto& s, std::uint64_t id) { return s->id < id; });
    w.slots.insert(at, std::move(slot));
}

void PhysicsWorld::Remove(Collider& collider) {
    Impl& w = *m_Impl;
    ColliderSlot* slot = collider.m_Slot;
    if (!slot) return;
    // Bullet must let go of the object before the slot that contains it is freed.
    w.Leave(*slot);
    collider.m_Slot = nullptr;
    // Copied because the next line frees the slot.
    const std::uint64_t id = slot->id;
    std::erase_if(w.slots, [slot](const auto& s) { return s.get() == slot; });
    // Comes last because it may run exit handlers, which must find the collider already gone from
    // the world and free to be added again.
    w.contacts.Drop(id);
}

void PhysicsWorld::Forget(const Collider& collider) {
    Impl& w = *m_Impl;
    const std::uint64_t id = collider.InstanceId();
    // Done even for a collider that is not registered, since ignored pairs outlast being disabled.
    std::erase_if(w.ignored, [id](const auto& key) { return key.first == id || key.second == id; });
    if (ColliderSlot* slot = collider.m_Slot) {
        // Freed without leaving first: nobody can be told any more.
        w.Leave(*slot);
        std::erase_if(w.slots, [slot](const auto& s) { return s.get() == slot; });
        w.contacts.Discard(id);
    }
}

void PhysicsWorld::Add(Rigidbody& body) {
    Impl& w = *m_Impl;
    if (std::find(w.bodies.begin(), w.bodies.end(), &body) != w.bodies.end()) return;
    auto at = std::lower_bound(w.bodies.begin(), w.bodies.end(), body.InstanceId(),
                               [](const Rigidbody* b, std::uint64_t id) { return b->InstanceId() < id; });
    w.bodies.insert(at, &body);
    // emplace leaves an existing entry alone, so the body that was added first stays in use.
    w.bodyAt.emplace(&body.GetGameObject(), &body);  // a second body on one object is not used
    // Colliders below this object must pick up the new body, so the next query places them again.
    w.queriedFrame = -1;
}

void PhysicsWorld::Remove(Rigidbody& body) {
    Impl& w = *m_Impl;
    std::erase(w.bodies, &body);
    // Only the body in use gives up the entry; removing a spare one on the same object leaves it
    // alone.
    if (auto it = w.bodyAt.find(&body.GetGameObject()); it != w.bodyAt.end() && it->second == &body) {
        w.bodyAt.erase(it);
        // Another enabled body on the same object takes over.
        for (Rigidbody* other : w.bodies)
            if (&other->GetGameObject() == &body.GetGameObject()) {
                // The body is already off the list here, so this is the remaining one with the
                // lowest id.
                w.bodyAt.emplace(&other->GetGameObject(), other);
                break;
            }
    }
    // Cleared at once because the body may be freed before the next placement. Until then these
    // colliders have no body, even when a parent or a second body would supply one.
    for (auto& slot : w.slots)
        if (slot->body == &body) slot->body = nullptr;
    // Makes the next query place everything, which gives those colliders the body that now
    // applies.
    w.queriedFrame = -1;
}

void PhysicsWorld::Add(Collider2D& collider) {
    if (collider.m_Registered) return;
    Impl& w = *m_Impl;
    Slot2D slot;
    slot.collider = &collider;
    slot.id = collider.InstanceId();
    auto at = std::lower_bound(w.slots2D.begin(), w.slots2D.end(), slot.id,
                               [](const Slot2D& s, std::uint64_t id) { return s.id < id; });
    // Stored by value and moved about as the list changes, so the collider keeps only a flag and
    // is found again by id.
    w.slots2D.insert(at, slot);
    collider.m_Registered = true;
}

// Called when the collider is destroyed, so its pairs end without any exit messages.
void PhysicsWorld::Forget(const Collider2D& collider) {
    if (!collider.m_Registered) return;
    const std::uint64_t id = collider.InstanceId();
    std::erase_if(m_Impl->slots2D, [id](const Slot2D& s) { return s.id == id; });
    m_Impl->contacts2D.Discard(id);
}

void PhysicsWorld::Remove(Collider2D& collider) {
    if (!collider.m_Registered) return;
    Impl& w = *m_Impl;
    // The flag is cleared and the slot erased before Drop runs exit handlers, so that a handler
    // enabling the collider again registers it anew.
    collider.m_Registered = false;
    const std::uint64_t id = collider.InstanceId();
    std::erase_if(w.slots2D, [id](const Slot2D& s) { return s.id == id; });
    w.contacts2D.Drop(id);
}

}  // namespace engine
