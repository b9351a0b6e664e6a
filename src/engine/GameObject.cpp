/*
 * Implements the object tree: poses worked out along the chain of parents, ownership of objects
 * and components, and the waking, sleeping and destruction of whole subtrees. An object owns its
 * components and children, while a root is owned by its scene, so a move detaches the owning
 * pointer from one list and adopts it into another. The movers compare IsLive before and after,
 * then run ActivateTree or DeactivateTree as needed. Hooks run from these walks can change the
 * tree, so the walks work on snapshots of Ref or recheck state after a call. Changes to the
 * component list call ForgetLookups.
 */
#include "engine/GameObject.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/Guard.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace engine {

namespace {

// A zero scale has no inverse, so that axis gives 0 instead of infinity or NaN: (6, 5, 3) divided
// by (2, 0, 1) is (3, 0, 3).
Vector3 SafeDivide(Vector3 a, Vector3 b) {
    auto div = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

// Depth first, the object before its children. An inactive or dying object hides its whole
// subtree, even active children.
GameObject* FindByName(GameObject& g, std::string_view name) {
    if (!g.ActiveSelf() || g.IsDestroying()) return nullptr;
    if (g.Name() == name) return &g;
    for (const auto& c : g.Children())
        if (GameObject* found = FindByName(*c, name)) return found;
    return nullptr;
}

}  // namespace

// The parts are views into the caller's text, which must outlive them. Empty parts are dropped:
// "/a//b/" gives "a" and "b", and "/" gives nothing.
std::vector<std::string_view> SplitObjectPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        // Needed for termination: npos + 1 wraps to 0, so the last part would otherwise be added
        // forever.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// ---- Transform ----

// Each step up the chain applies the local scale, then the local rotation, then the local position, so the
// world pose is exact for any chain of parents.
Vector3 Transform::TransformPoint(Vector3 point) const {
    Vector3 inParent = m_LocalPosition + m_LocalRotation * (m_LocalScale * point);
    Transform* p = Parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the outermost parent inwards: position, then rotation, then scale.
// With local position (1, 0, 0), scale 2 and no rotation or parent, the point (3, 0, 0) maps to
// (7, 0, 0) and back here to (3, 0, 0). A coordinate flattened by a zero scale comes back as 0.
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    Transform* p = Parent();
    Vector3 inParent = p ? p->InverseTransformPoint(point) : point;
    return SafeDivide(m_LocalRotation.Inverse() * (inParent - m_LocalPosition), m_LocalScale);
}

// The same chain as TransformPoint without the positions: a displacement is scaled and turned but
// not shifted.
Vector3 Transform::TransformVector(Vector3 vector) const {
    Vector3 inParent = m_LocalRotation * (m_LocalScale * vector);
    Transform* p = Parent();
    return p ? p->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    Transform* p = Parent();
    Vector3 inParent = p ? p->InverseTransformVector(vector) : vector;
    return SafeDivide(m_LocalRotation.Inverse() * inParent, m_LocalScale);
}

// The local position is already in the parent's space, so the walk starts at the parent; this
// object's own scale and rotation play no part.
Vector3 Transform::Position() const {
    Transform* p = Parent();
    return p ? p->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(Vector3 position) {
    Transform* p = Parent();
    m_LocalPosition = p ? p->InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const {
    Transform* p = Parent();
    return p ? p->Rotation() * m_LocalRotation : m_LocalRotation;
}

// Solves parent * local = rotation for the local part. The inverse must stand on the left, since
// quaternion products do not commute.
void Transform::SetRotation(Quaternion rotation) {
    Transform* p = Parent();
    m_LocalRotation = p ? p->Rotation().Inverse() * rotation : rotation;
}

// A plain product per axis that ignores rotations, so under a rotated parent with uneven scale it
// is only an approximation of the real stretch.
Vector3 Transform::LossyScale() const {
    Vector3 s = m_LocalScale;
    for (Transform* p = Parent(); p; p = p->Parent()) s = s * p->LocalScale();
    return s;
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 forward = worldPosition - Position();
    // The limit is on the squared length, so a target nearer than 1e-6 units gives no usable
    // direction and the rotation stays as it is.
    if (forward.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// The side of the product picks the axes: turn on the right rotates about the object's own axes,
// turn on the left about the world's. The world case goes through SetRotation to be converted back
// to a local rotation.
void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        m_LocalRotation = m_LocalRotation * turn;
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(Vector3 axis, float angleDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self)
        m_LocalRotation = m_LocalRotation * turn;
    else
        SetRotation(turn * Rotation());
}

// The step is added in world space in both cases; for Space::Self it first goes through
// TransformDirection. SetPosition then converts the sum to the parent's space.
void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

// The index in the parent's children, or in the scene's roots for a root; 0 for an object that is
// in neither.
int Transform::GetSiblingIndex() const {
    const GameObject& self = GetGameObject();
    const auto* list = self.SiblingList();
    if (!list) return 0;
    auto it = std::find_if(list->begin(), list->end(), [&self](const auto& o) { return o.get() == &self; });
    return static_cast<int>(it - list->begin());
}

// Out-of-range values are clamped: -1 moves to the front, anything past the end to the back. The
// other siblings keep their relative order.
void Transform::SetSiblingIndex(int index) {
    GameObject& self = GetGameObject();
    auto* list = self.SiblingList();
    // An empty list must leave here, as the clamp below would get an upper bound of -1, under its
    // lower one.
    if (!list || list->empty()) return;
    const auto from = static_cast<std::size_t>(GetSiblingIndex());
    const auto to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list->size()) - 1));
    if (from == to) return;
    // Rotating just the span between the two places shifts the rest by one. In a, b, c, d, moving
    // index 1 to 3 gives a, c, d, b; moving index 3 to 1 gives a, d, b, c.
    if (from < to)
        std::rotate(list->begin() + static_cast<std::ptrdiff_t>(from),
                    list->begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    list->begin() + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(list->begin() + static_cast<std::ptrdiff_t>(to), list->begin() + static_cast<std::ptrdiff_t>(from),
                    list->begin() + static_cast<std::ptrdiff_t>(from) + 1);
}

void Transform::SetAsLastSibling() {
    const auto* list = GetGameObject().SiblingList();
    if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

// The order matters: checks, world pose, sleep in the old place, move of ownership, pose in the
// new place, wake. A subtree that is live before and after the move gets neither sleep nor wake.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    GameObject* newParent = parent ? &parent->GetGameObject() : nullptr;
    if (newParent == self.Parent()) return;
    // Starts at the new parent itself, so parenting an object to itself is refused too. A cycle
    // would make the subtree own itself and the walks up the parents endless.
    for (GameObject* g = newParent; g; g = g->Parent()) {
        if (g == &self) {
            Log::Error("[engine] cannot parent '" + self.Name() + "' under its own descendant");
            return;
        }
    }
    // With no new parent the object becomes a root of the scene it is already in.
    Scene* newScene = newParent ? newParent->GetScene() : self.GetScene();
    if (!self.Parent() && !self.GetScene()) {
        Log::Error("[engine] cannot re-parent '" + self.Name() + "': it is not in a scene");
        return;
    }
    // Both are computed through the current parents, so they must be read before the move.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    bool wasLive = self.IsLive();
    // Predicts IsLive for the new place, so that DeactivateTree can run while the old parent and
    // scene are still attached.
    bool willBeLive =
        newScene && newScene->IsLoaded() && self.ActiveSelf() && (!newParent || newParent->ActiveInHierarchy());
    if (wasLive && !willBeLive) self.DeactivateTree();

    std::unique_ptr<GameObject> owned =
        self.Parent() ? self.Parent()->DetachChild(&self) : self.GetScene()->DetachRoot(&self);
    if (newParent)
        newParent->AdoptChild(std::move(owned));
    else
        newScene->AdoptRoot(std::move(owned));

    // Only position and rotation are kept. The local scale is untouched, so the world scale can
    // change with the parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // Last, so that Awake and the enable step see the final parent, scene and pose.
    if (!wasLive && self.IsLive()) self.ActivateTree();
}

std::size_t Transform::ChildCount() const { return GetGameObject().Children().size(); }

Transform* Transform::GetChild(std::size_t index) const {
    const auto& children = GetGameObject().Children();
    return index < children.size() ? &children[index]->GetTransform() : nullptr;
}

// Goes down one level per part, taking the first child of that name without backtracking: if two
// children are called "a" and only the second has a "b", "a/b" gives null. Inactive objects are
// found too, and an empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* g = &GetGameObject();
    for (std::string_view part : SplitObjectPath(path)) {
        const GameObject* next = nullptr;
        for (const auto& c : g->Children()) {
            if (c->Name() == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        g = next;
    }
    return const_cast<Transform*>(&g->GetTransform());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

Transform& Transform::Root() const {
    GameObject* g = &GetGameObject();
    while (g->Parent()) g = g->Parent();
    return g->GetTransform();
}

// ---- GameObject ----

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    // The transform is added by hand, not through Attach, and is the first component. m_Transform
    // is a plain pointer to it; m_Components owns it.
    auto transform = std::make_unique<Transform>();
    transform->m_GameObject = this;
    m_Transform = transform.get();
    m_Components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // First, so that events raised on this bus by the destructors below no longer reach its
    // handlers.
    EventBus::UnregisterAll(this);
    // Children go while this object's components still exist, since a child's destructor may reach
    // its parent.
    m_Children.clear();
    // Components in reverse order of addition; the transform last.
    while (!m_Components.empty()) {
        ForgetLookups();  // a destructor may look up the components that are left
        m_Components.pop_back();
    }
}

GameObject& GameObject::Create(std::string name, GameObject* parent) {
    if (parent) {
        auto owned = std::make_unique<GameObject>(std::move(name));
        GameObject& ref = *owned;
        parent->AdoptChild(std::move(owned));
        // Can be asked only after AdoptChild, which sets the parent and scene that IsLive reads.
        if (ref.IsLive()) ref.ActivateTree();
        return ref;
    }
    // The name is read here to pick the scene, before the next line moves it away.
    Scene& scene = Engine::Current().Scenes().SceneForNewRoot(name);
    return scene.CreateGameObject(std::move(name));
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* g = this; g; g = g->m_Parent)
        if (!g->m_ActiveSelf) return false;
    return true;
}

void GameObject::SetLayer(int layer) {
    if (!LayerMask::IsLayer(layer)) {
        Log::Error("[layers] cannot put '" + Path() + "' on layer " + std::to_string(layer) +
                   ": layers are 0 to 31 (an unknown layer name gives -1); it stays on layer " +
                   std::to_string(m_Layer));
        return;
    }
    m_Layer = layer;
}

// A bad layer is refused before the descent, so it logs one line and leaves the whole subtree
// unchanged.
void GameObject::SetLayerRecursively(int layer) {
    if (!LayerMask::IsLayer(layer)) {
        SetLayer(layer);  // the error line
        return;
    }
    m_Layer = layer;
    for (const auto& child : m_Children) child->SetLayerRecursively(layer);
}

// The vector that owns this object, or null when it has neither parent nor scene. Erasing an entry
// from it destroys that object; reordering is harmless.
std::vector<std::unique_ptr<GameObject>>* GameObject::SiblingList() const {
    if (m_Parent) return &m_Parent->m_Children;
    return m_Scene ? &m_Scene->m_Roots : nullptr;
}

// The condition for running behaviours: in a loaded scene, with this object and all its ancestors
// active.
bool GameObject::IsLive() const { return m_Scene && m_Scene->IsLoaded() && ActiveInHierarchy(); }

// Under an inactive parent this only records the flag; the subtree wakes when the parent does. The
// old state must be read before the flag changes, because IsLive depends on it.
void GameObject::SetActive(bool active) {
    if (active == m_ActiveSelf) return;
    bool wasLive = IsLive();
    m_ActiveSelf = active;
    if (wasLive && !active)
        DeactivateTree();
    else if (!wasLive && active && IsLive())
        ActivateTree();
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = this; g; g = g->m_Parent) chain.push_back(g);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->Name();
    }
    return path;
}

// Wakes this object's behaviours, then its active children. Awake runs once per behaviour, even if
// disabled; TurnOn runs only for enabled ones. A hook may put the object to sleep, so the walk
// ends as soon as IsLive fails. The object must outlive the hooks, as its members are read after
// each one.
void GameObject::ActivateTree() {
    // Components added meanwhile activate themselves in Attach; children created meanwhile likewise.
    std::size_t count = m_Components.size();
    // The fixed count leaves out components added by hooks; the second test keeps the index valid
    // when hooks remove some.
    for (std::size_t i = 0; i < count && i < m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_Components[i].get());
        if (!b || b->m_Destroyed) continue;
        if (!b->m_Awoken) {
            // Set before the call, so a hook that switches the object off and on again does not
            // get a second Awake.
            b->m_Awoken = true;
            // Awake may destroy the behaviour; the raw pointer may be used again only while this
            // watch still holds.
            Ref<Behaviour> ref(b);
            Guarded(b, "Awake", [b] { b->Awake(); });
            if (!IsLive()) return;
            if (!ref) continue;
        }
        if (b->m_Enabled) b->TurnOn();
        if (!IsLive()) return;
    }
    // A snapshot of the children: one that is re-parented or destroyed meanwhile is passed over.
    std::vector<Ref<GameObject>> children;
    children.reserve(m_Children.size());
    for (const auto& c : m_Children) children.emplace_back(c.get());
    for (const auto& ref : children) {
        GameObject* child = ref.Get();
        if (child && child->m_Parent == this && child->m_ActiveSelf) child->ActivateTree();
        if (!IsLive()) return;
    }
}

// Turns off every behaviour below this object. Unlike ActivateTree it does not stop midway, and it
// also enters children that are themselves inactive.
void GameObject::DeactivateTree() {
    std::vector<Behaviour*> behaviours;
    for (const auto& c : m_Components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    // TurnOff can run code that removes components, so the loop goes over watches instead of the
    // live list; destroyed ones read as null.
    std::vector<Ref<Behaviour>> refs(behaviours.begin(), behaviours.end());
    for (auto& ref : refs) {
        if (Behaviour* b = ref.Get()) {
            b->TurnOff();
            b->StopAllRoutines();
        }
    }
    std::vector<Ref<GameObject>> children;
    for (const auto& c : m_Children) children.emplace_back(c.get());
    for (auto& child : children)
        if (GameObject* g = child.Get()) g->DeactivateTree();
}

// Marks the subtree and runs OnDestroy, parents before children, but frees nothing. A behaviour
// that never had Awake gets no OnDestroy.
void GameObject::NotifyDestroyTree() {
    // A repeated call, also one from inside an OnDestroy hook, ends here, so the subtree is
    // notified once.
    if (m_Doomed) return;
    m_Doomed = true;
    MarkDestroying();
    std::vector<Ref<Behaviour>> behaviours;
    ForgetLookups();
    // All components are marked before the first hook runs, so each OnDestroy already sees its
    // neighbours as being destroyed.
    for (const auto& c : m_Components) {
        c->MarkDestroying();
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    }
    for (const auto& ref : behaviours) {
        Behaviour* b = ref.Get();
        if (!b || b->m_Destroyed) continue;
        b->m_Destroyed = true;
        if (b->m_Awoken) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
    }
    std::vector<Ref<GameObject>> children;
    children.reserve(m_Children.size());
    for (const auto& c : m_Children) children.emplace_back(c.get());
    // A child that a hook moved to another parent is spared.
    for (const auto& ref : children)
        if (GameObject* child = ref.Get(); child && child->m_Parent == this) child->NotifyDestroyTree();
}

// Moves each marked object to its own slot in the graveyard and closes the gaps in one pass,
// keeping the order. With a, b, c, d, where b has slot 1 and d slot 0, the graveyard gets d, b and
// the list keeps a, c. The graveyard must already be large enough for every slot.
void GameObject::TakeMarked(std::vector<std::unique_ptr<GameObject>>& list,
                            std::vector<std::unique_ptr<GameObject>>& graveyard) {
    std::size_t kept = 0;
    for (auto& owned : list) {
        if (owned->m_GraveSlot >= 0) {
            const auto slot = static_cast<std::size_t>(owned->m_GraveSlot);
            owned->m_GraveSlot = -1;
            owned->m_Parent = nullptr;
            graveyard[slot] = std::move(owned);
        } else {
            // Before the first marked entry this assigns a pointer to itself, which unique_ptr
            // leaves intact.
            list[kept++] = std::move(owned);
        }
    }
    // The entries cut off were all moved from, so no object dies here.
    list.resize(kept);
}

// The caller becomes the only owner: dropping the result destroys the object. The scene pointer
// stays as it was until the object is adopted; null means it was not a child of this one.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    auto it = std::find_if(m_Children.begin(), m_Children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == m_Children.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    m_Children.erase(it);
    owned->m_Parent = nullptr;
    return owned;
}

// Takes a non-null, already detached child and puts it last. Waking or sleeping is left to the
// caller.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->m_Parent = this;
    child->SetSceneRecursive(m_Scene);
    m_Children.push_back(std::move(child));
}

// Each object keeps its own scene pointer, so the whole subtree must follow for IsLive to be right
// below the top.
void GameObject::SetSceneRecursive(Scene* scene) {
    m_Scene = scene;
    for (const auto& c : m_Children) c->SetSceneRecursive(scene);
}

// On a live object a behaviour wakes at once; otherwise ActivateTree wakes it later.
void GameObject::Attach(std::unique_ptr<Component> component) {
    component->m_GameObject = this;
    Component* raw = component.get();
    m_Components.push_back(std::move(component));
    // Before Awake, so that lookups made in the hook can find the new component.
    ForgetLookups();
    auto* b = dynamic_cast<Behaviour*>(raw);
    if (!b || !IsLive() || IsDestroying()) return;
    Ref<Behaviour> ref(b);
    b->m_Awoken = true;
    Guarded(b, "Awake", [b] { b->Awake(); });
    // The watch is tested first, since Awake may have destroyed the behaviour; it may also have
    // disabled it or put the object to sleep.
    if (ref && b->m_Enabled && IsLive()) b->TurnOn();
}

std::unique_ptr<Component> GameObject::DetachComponent(Component* component) {
    auto it = std::find_if(m_Components.begin(), m_Components.end(),
                           [component](const auto& c) { return c.get() == component; });
    if (it == m_Components.end()) return nullptr;
    std::unique_ptr<Component> owned = std::move(*it);
    m_Components.erase(it);
    ForgetLookups();
    return owned;
}

// A single name matches at any depth; a path of several parts must start at an active root with
// the first name.
GameObject* GameObject::Find(std::string_view path) {
    auto parts = SplitObjectPath(path);
    if (parts.empty()) return nullptr;
    for (Scene* scene : Engine::Current().Scenes().AllScenes()) {
        for (GameObject* root : scene->RootObjects()) {
            if (parts.size() == 1) {
                if (GameObject* found = FindByName(*root, parts[0])) return found;
                continue;
            }
            if (root->Name() != parts[0] || !root->ActiveSelf()) continue;
            Transform* t = root->GetTransform().Find(path.substr(path.find(parts[1])));
            // Transform::Find ignores the active state, so it is checked here up the whole chain.
            // An inactive match does not end the search; the next root is tried.
            if (t && t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
        }
    }
    return nullptr;
}

namespace {
// Active objects with the tag below g, depth first; stops at the first when `first` is set.
void CollectTagged(GameObject& g, std::string_view tag, bool first, std::vector<GameObject*>& out) {
    if (!g.ActiveSelf() || g.IsDestroying()) return;
    if (g.CompareTag(tag)) {
        out.push_back(&g);
        if (first) return;
    }
    for (const auto& child : g.Children()) {
        CollectTagged(*child, tag, first, out);
        // Ends every level of the recursion once the first match is stored.
        if (first && !out.empty()) return;
    }
}

std::vector<GameObject*> FindTagged(std::string_view tag, bool first) {
    std::vector<GameObject*> out;
    for (Scene* scene : Engine::Current().Scenes().AllScenes()) {
        for (GameObject* root : scene->RootObjects()) {
            CollectTagged(*root, tag, first, out);
            if (first && !out.empty()) return out;
        }
    }
    return out;
}
}  // namespace

// Scenes, roots and children are walked in the same order as in FindGameObjectsWithTag, so this is
// the first entry of that list.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto found = FindTagged(tag, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) { return FindTagged(tag, false); }

void Destroy(Object* object, float delay) {
    if (!object) return;
    Engine::Current().QueueDestroy(object, delay);
}

// Acts on the root, so passing a child keeps its whole tree, siblings included.
void DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->Parent()) root = root->Parent();
    Scene* scene = root->GetScene();
    SceneManager& scenes = Engine::Current().Scenes();
    if (!scene || scene == &scenes.PersistentScene()) return;
    if (root->IsDestroying()) {
        Log::Error("[engine] cannot keep '" + root->Name() + "' across loads: it is being destroyed");
        return;
    }
    const bool wasLive = root->IsLive();
    scenes.PersistentScene().AdoptRoot(scene->DetachRoot(root));
    // A tree that was live moves without being turned off and on. One that is still not live, such
    // as an inactive root, stays asleep.
    if (wasLive || !root->IsLive()) return;
    // Moved out of a scene that is still being built: it wakes when that scene does.
    if (scenes.IsBeingLoaded(*scene))
        scene->WakeWithScene(*root);
    else
        root->ActivateTree();
}

// Reaches this object's components only, not its children. Returns how many ReceiveMessage calls
// reported true, so a receiver that answers false is not counted.
int GameObject::SendMessage(std::string_view name, const MessageArg& arg, bool requireReceiver) {
    // The receivers are chosen before any is called. The first needs no watch, as nothing has run yet; the
    // others are watched, since an earlier handler may destroy them. Most messages have one receiver.
    Behaviour* first = nullptr;
    std::vector<Ref<Behaviour>> others;
    for (const auto& c : m_Components) {
        // The transform is no behaviour: skipped without a load from it.
        if (c.get() == m_Transform) continue;
        Behaviour* b = c->AsBehaviour();
        if (!b || b->IsDestroying() || !b->IsActiveAndEnabled() || !b->HasMessage(name)) continue;
        if (first)
            others.emplace_back(b);
        else
            first = b;
    }
    int count = first && first->ReceiveMessage(name, arg) ? 1 : 0;
    // A receiver destroyed by an earlier handler is skipped; one merely disabled since the
    // selection is still called, as that is not checked again here.
    for (auto& ref : others) {
        if (Behaviour* b = ref.Get(); b && b->ReceiveMessage(name, arg)) ++count;
    }
    if (count == 0 && requireReceiver)
        Log::Error("[engine] message '" + std::string(name) + "' has no receiver on '" + Path() + "'");
    return count;
}

}  // namespace engine
