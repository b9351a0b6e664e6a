// Transforms between local and world space, against poses worked out by hand.
#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Space;
using engine::Transform;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Parent at (10, 0, 0), a quarter turn about up (its x axis points to world -z), scaled 2 along its own x;
// child at (1, 0, 0) in it, turned a quarter about up again; grandchild at (1, 0, 0) in the child.
class TransformTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        parent = &GameObject::Create("Parent").GetTransform();
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
        parent->SetLocalScale({2, 1, 1});
        child = &GameObject::Create("Child", &parent->GetGameObject()).GetTransform();
        child->SetLocalPosition({1, 0, 0});
        child->SetLocalRotation(Quaternion::Euler(0, 90, 0));
        grandchild = &GameObject::Create("Grandchild", &child->GetGameObject()).GetTransform();
        grandchild->SetLocalPosition({1, 0, 0});
    }
    Transform* parent = nullptr;
    Transform* child = nullptr;
    Transform* grandchild = nullptr;
};

TEST_F(TransformTest, WorldPositionsFollowEveryScaleAndRotationUpTheChain) {
    // Child: (10,0,0) + turn * (2, 0, 0) = (10, 0, -2).
    ExpectNear(child->Position(), {10, 0, -2});
    // Grandchild: in the parent's space it sits at (1,0,0) + turn * (1,0,0) = (1, 0, -1); the parent's scale
    // stretches only its x part: (2, 0, -1), turned: (-1, 0, -2), plus (10, 0, 0).
    ExpectNear(grandchild->Position(), {9, 0, -2});
    grandchild->SetPosition({9, 0, -2});
    ExpectNear(grandchild->LocalPosition(), {1, 0, 0});
    grandchild->SetPosition({0, 5, 0});
    ExpectNear(grandchild->Position(), {0, 5, 0});
}

TEST_F(TransformTest, PointsDirectionsAndVectorsBetweenLocalAndWorld) {
    ExpectNear(parent->TransformPoint({1, 0, 0}), {10, 0, -2});
    ExpectNear(parent->InverseTransformPoint({10, 0, -2}), {1, 0, 0});
    ExpectNear(parent->TransformDirection({1, 0, 0}), {0, 0, -1});  // rotation only
    ExpectNear(parent->InverseTransformDirection({0, 0, -1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({1, 0, 0}), {0, 0, -2});  // rotation and scale
    ExpectNear(parent->InverseTransformVector({0, 0, -2}), {1, 0, 0});
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}};
    for (Vector3 p : points) {
        ExpectNear(grandchild->InverseTransformPoint(grandchild->TransformPoint(p)), p);
        ExpectNear(grandchild->InverseTransformVector(grandchild->TransformVector(p)), p);
    }
    ExpectNear(grandchild->TransformPoint({0, 0, 0}), grandchild->Position());
}

TEST_F(TransformTest, AxesLookAtRotateAndTranslate) {
    ExpectNear(parent->Forward(), {1, 0, 0});
    ExpectNear(parent->Right(), {0, 0, -1});
    ExpectNear(parent->Up(), {0, 1, 0});

    Transform& eye = GameObject::Create("Eye").GetTransform();
    eye.SetPosition({0, 0, 5});
    eye.LookAt({0, 0, -5});
    ExpectNear(eye.Forward(), {0, 0, -1});
    ExpectNear(eye.Up(), {0, 1, 0});
    const Quaternion before = eye.Rotation();
    eye.LookAt(eye.Position());  // nowhere to look: unchanged
    EXPECT_EQ(eye.Rotation(), before);
    eye.LookAt(*parent);
    ExpectNear(eye.Forward(), Vector3{10, 0, -5}.Normalized());

    // Pitch down by a quarter about the object's own right axis, or about the world's x axis.
    Transform& self = GameObject::Create("Self").GetTransform();
    self.SetRotation(Quaternion::Euler(0, 90, 0));
    self.Rotate({90, 0, 0}, Space::Self);
    ExpectNear(self.Forward(), {0, -1, 0});
    Transform& world = GameObject::Create("World").GetTransform();
    world.SetRotation(Quaternion::Euler(0, 90, 0));
    world.Rotate({90, 0, 0}, Space::World);
    ExpectNear(world.Forward(), {1, 0, 0});
    Transform& spun = GameObject::Create("Spun").GetTransform();
    spun.Rotate(Vector3::Up(), 90, Space::World);
    ExpectNear(spun.Forward(), {1, 0, 0});

    Transform& mover = GameObject::Create("Mover", &parent->GetGameObject()).GetTransform();
    const Vector3 start = mover.Position();
    mover.Translate({0, 0, 1});  // along its own forward, unscaled: world +x
    ExpectNear(mover.Position(), start + Vector3{1, 0, 0});
    mover.Translate({0, 0, 1}, Space::World);
    ExpectNear(mover.Position(), start + Vector3{1, 0, 1});
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    child->SetLocalEulerAngles({0, 0, -90});
    EXPECT_NEAR(child->LocalEulerAngles().z, 270.0f, 1e-3f);
    child->SetEulerAngles({0, 45, 0});
    EXPECT_NEAR(child->EulerAngles().y, 45.0f, 1e-3f);
    ExpectNear(child->LocalEulerAngles(), {0, 315, 0}, 1e-3f);
    ExpectNear(grandchild->LossyScale(), {2, 1, 1});
}

}  // namespace
