// Tags, layers, component lookups up and down the tree, sibling order, and template instances and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Layers.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Scene.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::LayerMask;
using engine::Scene;
using engine::Vector3;

// Adds nothing to its base, so lookups can only be told apart by the component's address.
class Marker : public engine::Behaviour {};

// Keeps the order of the input, so comparing the result with a list checks order, count and
// membership together.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (const GameObject* g : objects) out.push_back(g->Name());
    return out;
}

// Reads the children in sibling order, which is what the sibling tests compare.
std::vector<std::string> ChildNames(const GameObject& parent) {
    std::vector<std::string> out;
    for (const auto& child : parent.Children()) out.push_back(child->Name());
    return out;
}

class ObjectTest : public testsupport::EngineFixture {
protected:
    // Layer names are static and outlive a test. Without the reset, a run of RegisterLayers would
    // leave "Invisible" named, and the test that expects -1 for it would fail.
    void TearDown() override {
        EngineFixture::TearDown();
        LayerMask::ResetLayerNames();
    }
};

TEST_F(ObjectTest, FindByTagGoesOverTheLoadedScenesThenThePersistentOneActiveObjectsOnly) {
    // Bot2 is active itself but sits under an inactive parent, while Bot3 is just as deep under an
    // active one: the pair shows that the state of the ancestors decides, not the depth.
    LoadScene("Map", [](Scene& s) {
        s.CreateGameObject("Bot1").SetTag("Bot");
        auto& hidden = s.CreateGameObject("Hidden");
        hidden.SetActive(false);
        GameObject::Create("Bot2", &hidden).SetTag("Bot");
        auto& group = s.CreateGameObject("Group");
        GameObject::Create("Bot3", &group).SetTag("Bot");
        s.CreateGameObject("Player").SetTag("Player");
    });
    // Loaded additively, so the objects of "Map" stay and both scenes are searched.
    LoadScene(
        "Hud", [](Scene& s) { s.CreateGameObject("Bot4").SetTag("Bot"); }, engine::LoadSceneMode::Additive);
    auto& kept = GameObject::Create("Music");
    kept.SetTag("Music");
    // Moves the object out of its scene; the search by tag still has to reach it.
    engine::DontDestroyOnLoad(kept);

    // Scenes come in load order and objects in tree order within each, which puts Bot4 last. Bot2
    // is missing because of its inactive parent.
    EXPECT_EQ(Names(GameObject::FindGameObjectsWithTag("Bot")), (std::vector<std::string>{"Bot1", "Bot3", "Bot4"}));
    EXPECT_EQ(GameObject::FindWithTag("Bot")->Name(), "Bot1");
    EXPECT_EQ(GameObject::FindWithTag("Music"), &kept);
    EXPECT_EQ(GameObject::FindWithTag("MainCamera"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("VenomGas").empty());

    // No frame runs between the call and the next search, so Bot1 is only marked here and the
    // search itself has to skip it.
    engine::Destroy(GameObject::FindWithTag("Bot"));
    EXPECT_EQ(GameObject::FindWithTag("Bot")->Name(), "Bot3") << "an object being destroyed is not found";
}

TEST_F(ObjectTest, LayerNamesNumbersAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_TRUE(LayerMask::SetLayerName(25, "Protection"));
    EXPECT_TRUE(LayerMask::SetLayerName(29, "Enemy"));
    EXPECT_EQ(LayerMask::NameToLayer("Protection"), 25);
    EXPECT_EQ(LayerMask::LayerToName(29), "Enemy");
    // An unnamed layer and a number past 31 both give an empty name, and an unknown name gives -1.
    // Callers may probe this way without filling the error log.
    EXPECT_EQ(LayerMask::LayerToName(7), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
    EXPECT_TRUE(Errors().empty()) << "looking a name up is not an error";

    const int mask = LayerMask::GetMask("Default", "Enemy");
    // Layer n is bit n: layers 0 and 29 give 1 + 536870912 = 536870913.
    EXPECT_EQ(mask, (1 << 0) | (1 << 29));
    EXPECT_TRUE(LayerMask::Contains(mask, 29));
    EXPECT_FALSE(LayerMask::Contains(mask, 25));
    // NameToLayer's -1 can be passed straight on: it must answer false and not become a shift by a
    // negative count.
    EXPECT_FALSE(LayerMask::Contains(mask, -1));
    EXPECT_TRUE(LayerMask::Contains(LayerMask::Everything, 31));
    // Bit 31 is the sign bit of an int, so the mask is negative; the expected value is written as
    // unsigned and then cast.
    EXPECT_EQ(LayerMask::Bit(31), static_cast<int>(0x80000000u));
    // A mask converts from an int and back to one without changing its bits.
    const LayerMask designer = LayerMask::GetMask("Protection");
    EXPECT_TRUE(designer.Contains(25));
    EXPECT_EQ(static_cast<int>(designer), 1 << 25);

    // Bad input: a name no layer has, a number out of range, a name taken by another layer.
    EXPECT_EQ(LayerMask::GetMask("Enemy", "GreenTeam"), 1 << 29);
    EXPECT_TRUE(Logged("[layers] no layer is named 'GreenTeam'; it adds nothing to the mask"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));
    // A name belongs to one layer at a time. The refused call leaves "Enemy" on 29, as the next
    // check shows.
    EXPECT_FALSE(LayerMask::SetLayerName(26, "Enemy"));
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 29);
    // One error for each bad call: the unknown name in the mask, the number 32 and the name
    // already taken.
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(ObjectTest, TheDesignerTableNamesTheLayersTheGameRelies) {
    content::RegisterLayers();
    EXPECT_EQ(LayerMask::NameToLayer("Protection"), 25);
    EXPECT_EQ(LayerMask::LayerToName(8), "Character");
    EXPECT_EQ(LayerMask::LayerToName(29), "Enemy");
    // For these names only their presence matters, so any number from 0 up will do.
    for (const char* name : {"GreenTeam", "RedTeam", "Invisible"}) EXPECT_GE(LayerMask::NameToLayer(name), 0) << name;
    // Giving a layer the name it already has is accepted; only giving that name to a different
    // layer is an error.
    content::RegisterLayers();  // again: the same table
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, SetLayerRecursivelyReachesInactiveChildrenAndAnUnknownLayerChangesNothing) {
    EmptyScene();
    auto& figure = GameObject::Create("Figure");
    auto& body = GameObject::Create("Body", &figure);
    auto& cape = GameObject::Create("Cape", &body);
    // Cape is now inactive through its parent, so the call below has to pass through an inactive
    // object to reach it.
    body.SetActive(false);
    figure.SetLayerRecursively(21);
    EXPECT_EQ(figure.Layer(), 21);
    EXPECT_EQ(body.Layer(), 21);
    EXPECT_EQ(cape.Layer(), 21);

    // The number is checked before anything is changed, so the whole figure stays on layer 21.
    figure.SetLayerRecursively(LayerMask::NameToLayer("Invisible"));  // no such layer here: -1
    EXPECT_TRUE(Logged("[layers] cannot put 'Figure' on layer -1: layers are 0 to 31"));
    cape.SetLayer(40);
    EXPECT_EQ(figure.Layer(), 21);
    EXPECT_EQ(cape.Layer(), 21);
    // One error for each call, not for each object: the recursive call covers three objects but
    // logs once, and the call on Cape adds the second.
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(ObjectTest, ComponentLookupsUpAndDownWithOrWithoutInactiveObjects) {
    EmptyScene();
    auto& root = GameObject::Create("Root");
    auto& rootMarker = root.AddComponent<Marker>();
    auto& off = GameObject::Create("Off", &root);
    auto& offMarker = off.AddComponent<Marker>();
    off.SetActive(false);
    auto& leaf = GameObject::Create("Leaf", &off);
    auto& leafMarker = leaf.AddComponent<Marker>();
    auto& on = GameObject::Create("On", &root);
    auto& onMarker = on.AddComponent<Marker>();

    // Depth first, each parent before its children. The inactive Off cuts off its whole branch, so
    // Leaf is missing although its own switch is on.
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&rootMarker, &onMarker}));
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true),
              (std::vector<Marker*>{&rootMarker, &offMarker, &leafMarker, &onMarker}));
    // The search starts at the object itself, so an inactive start gives null unless inactive
    // objects are asked for.
    EXPECT_EQ(off.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(off.GetComponentInChildren<Marker>(true), &offMarker);

    // Up from an inactive leaf: only the active ancestors, unless inactive ones are asked for.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &rootMarker);
    // With inactive objects included, the search upwards also starts at the object itself, so
    // Leaf's own marker wins over Root's.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(true), &leafMarker);
    // The order is nearest first, from the object up to the root.
    EXPECT_EQ(leafMarker.GetComponentsInParent<Marker>(true),
              (std::vector<Marker*>{&leafMarker, &offMarker, &rootMarker}));
    EXPECT_EQ(onMarker.GetComponentsInParent<Marker>(), (std::vector<Marker*>{&onMarker, &rootMarker}));
}

// A lookup's answer is remembered per type: each change of the components (one added, one marked for
// destruction, one removed, one of an interface's) must show in the next answer.
class Other : public engine::Behaviour {};
// Not a component type itself: it can only be found through a component that also derives from it.
struct Probe {
    virtual ~Probe() = default;
};
// Probe is the second base, so its part lies at another address than the Behaviour part. A lookup
// that only reinterpreted the pointer would return the wrong address.
class Probed : public engine::Behaviour, public Probe {};
// Looks up a component of its object from its own destructor, as teardown code does.
class LooksOnTeardown : public engine::Behaviour {
public:
    ~LooksOnTeardown() override { seen = GetGameObject().GetComponent<Marker>() != nullptr; }
    // Starts as true, so that false at the end proves that the destructor ran and found no marker.
    static inline bool seen = true;
};

TEST_F(ObjectTest, ComponentLookupsFollowEveryChangeOfTheComponents) {
    EmptyScene();
    auto& g = GameObject::Create("G");
    // The miss is asked for on purpose: it puts a "none" into the memory that the next
    // AddComponent has to clear.
    EXPECT_EQ(g.GetComponent<Marker>(), nullptr);
    auto& first = g.AddComponent<Marker>();
    EXPECT_EQ(g.GetComponent<Marker>(), &first);  // the remembered "none" is forgotten
    EXPECT_EQ(g.GetComponent<Other>(), nullptr);
    auto& second = g.AddComponent<Marker>();
    // With two of a type, the one added first is the answer.
    EXPECT_EQ(g.GetComponent<Marker>(), &first);

    engine::Destroy(&first);  // marked now, removed at the end of the frame
    // Asked before the frame ends: a marked component is skipped at once, although it is still
    // attached.
    EXPECT_EQ(g.GetComponent<Marker>(), &second);
    Engine().Step(1.0f / 60);
    // The removal must not disturb the answer: second is still there and still the only one left.
    EXPECT_EQ(g.GetComponent<Marker>(), &second);
    engine::Destroy(&second);
    Engine().Step(1.0f / 60);
    EXPECT_EQ(g.GetComponent<Marker>(), nullptr);

    // A base class at an offset comes back as that base.
    auto& probed = g.AddComponent<Probed>();
    EXPECT_EQ(g.GetComponent<Probe>(), static_cast<Probe*>(&probed));
    EXPECT_EQ(g.GetComponent<const Probe>(), static_cast<const Probe*>(&probed));

    // Components go last first: the one added before this one is gone by the time its destructor looks.
    auto& dying = GameObject::Create("Dying");
    // The order of these two calls matters: added second, the marker is destroyed first. Swapped,
    // it would still be there when the destructor looks.
    dying.AddComponent<LooksOnTeardown>();
    dying.AddComponent<Marker>();
    // Also makes the object remember the marker, so an answer not forgotten on removal would show
    // up as true in seen.
    EXPECT_NE(dying.GetComponent<Marker>(), nullptr);
    engine::Destroy(&dying);
    Engine().Step(1.0f / 60);
    EXPECT_FALSE(LooksOnTeardown::seen);
}

TEST_F(ObjectTest, SiblingIndexAmongChildrenAndAmongTheRootsOfAScene) {
    Scene& scene = EmptyScene();
    auto& row = GameObject::Create("Row");
    for (const char* name : {"0", "1", "2", "3"}) GameObject::Create(name, &row);
    auto& card = row.GetTransform().GetChild(1)->GetGameObject();
    EXPECT_EQ(card.GetTransform().GetSiblingIndex(), 1);
    // The index is the place after the move: the card is taken out of 0 1 2 3, leaving 0 2 3, and
    // then put in at 3.
    card.GetTransform().SetSiblingIndex(3);
    EXPECT_EQ(ChildNames(row), (std::vector<std::string>{"0", "2", "3", "1"}));
    // The card is at 3 here, so this asks for 3 - 2 = 1, its first place.
    card.GetTransform().SetSiblingIndex(card.GetTransform().GetSiblingIndex() - 2);
    EXPECT_EQ(ChildNames(row), (std::vector<std::string>{"0", "1", "2", "3"}));
    card.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(ChildNames(row), (std::vector<std::string>{"1", "0", "2", "3"}));
    card.GetTransform().SetAsLastSibling();
    EXPECT_EQ(ChildNames(row), (std::vector<std::string>{"0", "2", "3", "1"}));
    card.GetTransform().SetSiblingIndex(-5);  // clamped
    EXPECT_EQ(card.GetTransform().GetSiblingIndex(), 0);
    card.GetTransform().SetSiblingIndex(99);
    // 99 is cut to the last index of four children, 3.
    EXPECT_EQ(card.GetTransform().GetSiblingIndex(), 3);

    auto& other = GameObject::Create("Other");
    // An object without a parent is counted among the roots of its scene: Row is 0, Other is 1.
    EXPECT_EQ(other.GetTransform().GetSiblingIndex(), 1);
    other.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(Names(scene.RootObjects()), (std::vector<std::string>{"Other", "Row"}));
}

TEST_F(ObjectTest, TemplatesAtAPoseUnderAParentOrAtTheirOwnPose) {
    EmptyScene();
    // The builder runs on the new root of each instance, so the pose it sets is the template's
    // own.
    Engine().GetTemplates().Register("UI/Card", [](GameObject& root) {
        root.GetTransform().SetLocalPosition({1, 2, 3});
        GameObject::Create("Label", &root).AddComponent<Marker>();
    });
    auto& container = GameObject::Create("Container");
    container.GetTransform().SetPosition({10, 0, 0});

    // Without a pose or parent, the builder's pose is kept as it is.
    GameObject* own = Engine().GetTemplates().Instantiate("UI/Card");
    EXPECT_EQ(own->GetTransform().Position(), (Vector3{1, 2, 3}));
    GameObject* posed = Engine().GetTemplates().Instantiate("UI/Card", Vector3{5, 0, 0},
                                                            engine::Quaternion::Euler(0, 90, 0), &container);
    // A given pose is in world space and replaces the builder's: under the container at x = 10,
    // world x = 5 becomes local x = 5 - 10 = -5.
    EXPECT_EQ(posed->Parent(), &container);
    EXPECT_EQ(posed->GetTransform().Position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(posed->GetTransform().LocalPosition(), (Vector3{-5, 0, 0}));
    GameObject* local = Engine().GetTemplates().Instantiate("UI/Card", &container);
    // With only a parent given, the builder's pose is kept as the local one, so world x is 10 + 1
    // = 11.
    EXPECT_EQ(local->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(local->GetTransform().Position(), (Vector3{11, 2, 3}));
    EXPECT_NE(local->GetComponentInChildren<Marker>(), nullptr);
}

TEST_F(ObjectTest, ACopyOfASceneTemplateObjectIsBuiltAgainAtItsPoseUnderItsParent) {
    Engine().GetTemplates().Register(
        "UI/RewardRow", [](GameObject& root) { GameObject::Create("Icon", &root).AddComponent<Marker>(); });
    LoadScene("Rewards", [this](Scene& s) {
        auto& list = s.CreateGameObject("List");
        GameObject* row = Engine().GetTemplates().Instantiate("UI/RewardRow", &list);
        // These changes are made after the builder has run, so a copy that only ran the builder
        // again would lose them.
        row->SetName("RowTemplate");
        row->GetTransform().SetLocalPosition({0, -40, 0});
        row->GetTransform().SetLocalScale({2, 2, 2});
        row->SetLayer(5);
        row->SetActive(false);  // the designer's template, copied at run time
        auto& other = s.CreateGameObject("Other");
        other.GetTransform().SetPosition({100, 0, 0});
    });
    GameObject* list = GameObject::Find("List");
    const GameObject& original = list->GetTransform().GetChild(0)->GetGameObject();

    // The child with its marker comes from the builder, while name, pose, scale, layer and active
    // state come from the original.
    GameObject* copy = engine::Instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), list);
    EXPECT_EQ(copy->Name(), "RowTemplate");
    EXPECT_EQ(copy->GetTransform().LocalPosition(), (Vector3{0, -40, 0}));
    EXPECT_EQ(copy->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(copy->Layer(), 5);
    EXPECT_FALSE(copy->ActiveSelf()) << "a copy is as active as its original";
    copy->SetActive(true);
    EXPECT_TRUE(copy->GetComponentInChildren<Marker>()->IsActiveAndEnabled());

    GameObject* elsewhere = engine::Instantiate(original, GameObject::Find("Other"));
    // By default the world position is kept: List is at the origin, so the copy stays at (0, -40,
    // 0) although its new parent is at x = 100.
    EXPECT_EQ(elsewhere->GetTransform().Position(), original.GetTransform().Position());
    GameObject* local = engine::Instantiate(original, GameObject::Find("Other"), false);
    // With false the local position is kept instead, so the parent's offset is added: 100 + 0 =
    // 100.
    EXPECT_EQ(local->GetTransform().Position(), (Vector3{100, -40, 0}));

    // Other was created directly in the scene, so there is no builder to run again: the result is
    // null and an error is logged.
    EXPECT_EQ(engine::Instantiate(*GameObject::Find("Other")), nullptr);
    EXPECT_TRUE(Logged("[templates] cannot copy 'Other': it was not made from a template"));
}

}  // namespace
