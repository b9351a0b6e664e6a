// The minimap stand-in: a view that follows a target and the entities it shows or hides.
#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "engine/ui/Minimap.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::MinimapEntity;
using engine::MinimapView;

class MinimapTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        GameObject& hud = GameObject::Create("Hud");
        canvas = &hud.AddComponent<engine::Canvas>();
        view = &GameObject::Create("Map", &hud).AddComponent<MinimapView>();
        view->SetCanvas(canvas);
        view->SetRange(30);
        player = &GameObject::Create("Player");
    }

    MinimapEntity& Entity(const char* name, engine::Vector3 at) {
        GameObject& g = GameObject::Create(name);
        g.GetTransform().SetPosition(at);
        auto& e = g.AddComponent<MinimapEntity>();
        e.SetIconSize(20);
        e.SetOffscreenIconSize(10);
        return e;
    }

    engine::Canvas* canvas = nullptr;
    MinimapView* view = nullptr;
    GameObject* player = nullptr;
};

TEST_F(MinimapTest, EntitiesShowOnTheMapOrAtItsEdgeAndHideWhenTheirSizeIsZero) {
    auto& near = Entity("Near", {10, 5, 10});
    auto& far = Entity("Far", {100, 0, 0});
    EXPECT_TRUE(view->Markers().empty()) << "no target yet";

    view->SetTarget(player);
    Frames(1);
    auto markers = view->Markers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].entity.Get(), &near);
    EXPECT_EQ(markers[0].offset, (engine::Vector2{10, 10})) << "x and z of the world, the target at the centre";
    EXPECT_FALSE(markers[0].offscreen);
    EXPECT_FLOAT_EQ(markers[0].size, 20);
    EXPECT_TRUE(far.IsOffscreen());
    EXPECT_FLOAT_EQ(markers[1].size, 10);

    // An enemy hidden as the map's users hide it: both sizes 0; its icon switch; the entity disabled.
    far.SetIconSize(0);
    far.SetOffscreenIconSize(0);
    EXPECT_TRUE(far.IsHidden());
    EXPECT_EQ(view->Markers().size(), 1u);
    // The target walks up to it: on the map now, still hidden at size 0; a ping restores the size.
    player->GetTransform().SetPosition({90, 0, 0});
    Frames(1);
    EXPECT_FALSE(far.IsOffscreen());
    far.SetIconSize(20);
    EXPECT_FALSE(far.IsHidden());
    near.SetShowIcon(false);
    EXPECT_TRUE(near.IsHidden());
    ASSERT_EQ(view->Markers().size(), 1u);
    EXPECT_EQ(view->Markers()[0].entity.Get(), &far);

    far.SetEnabled(false);
    EXPECT_TRUE(view->Markers().empty());
    far.SetEnabled(true);
    canvas->SetEnabled(false);
    EXPECT_TRUE(view->Markers().empty()) << "the map's canvas is off";
}

}  // namespace
