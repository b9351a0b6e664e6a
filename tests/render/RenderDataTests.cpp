// Render data the scenes set: meshes and their combine, the frame's render pass with full-screen copies,
// the skybox, the outline, and the virtual camera rig, over whole frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Mesh;
using engine::MeshFilter;
using engine::Vector3;

// Steps whole engine frames and checks the render data they leave behind: mesh contents, the list
// of screen copies, the skybox, an outline's visibility and the pose a virtual camera gives the
// real one. The tests start from an empty scene and build their own objects, stepping with Frames
// where the result is produced by the frame itself. Mesh data is compared exactly, while camera
// poses go through a tolerance per component, since normalising and damping leave small
// differences.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class RenderDataTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // A unit quad in the x-z plane around the origin.
    static engine::MeshPtr Quad() {
        auto mesh = Mesh::Create("Quad");
        mesh->SetVertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
        // The two triangles share the diagonal from corner 0 to corner 2. EXPECT is used because
        // the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
        return mesh;
    }
};

// Copies its camera's picture to the screen through a material, as a full-screen effect does.
class SpeedLines final : public engine::Behaviour, public engine::IRenderImageHandler {
public:
    // Read at the moment of the copy, so a test can set it after AddComponent has built the
    // component.
    engine::MaterialPtr material;
    // With this component present the frame still lists a single copy, so the one made here stands
    // in for the camera's plain copy instead of adding to it.
    void OnRenderImage(const engine::RenderTexture& source, const engine::RenderTexture& destination) override {
        engine::Graphics::Blit(source, destination, material);
    }
};

TEST_F(RenderDataTest, MeshBoundsFollowTheVerticesAndBadTrianglesAreRefused) {
    auto quad = Quad();
    EXPECT_EQ(quad->GetBounds(), engine::Bounds::FromMinMax({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}));
    // Two indices do not make a whole triangle. The next call has three, but index 4 is past the
    // last vertex, 3.
    EXPECT_FALSE(quad->SetTriangles({0, 1}));
    EXPECT_FALSE(quad->SetTriangles({0, 1, 4}));
    EXPECT_EQ(quad->Triangles().size(), 6u) << "refused triangles leave the old ones";
    // One error is logged per refusal.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Mesh().GetBounds(), engine::Bounds{});
}

TEST_F(RenderDataTest, CombiningPlacesEachMeshInTheWorldAndKeepsItsTriangles) {
    GameObject& parent = GameObject::Create("Decor");
    auto shared = Quad();
    // Scaling by 2 turns the quad's half width of 0.5 into 1, so the tiles cover x from -1 to 1
    // and from 9 to 11.
    for (float x : {0.0f, 10.0f}) {
        GameObject& child = GameObject::Create("Tile", &parent);
        child.GetTransform().SetPosition({x, 1, 0});
        child.GetTransform().SetLocalScale({2, 2, 2});
        child.AddComponent<MeshFilter>().SetSharedMesh(shared);
    }
    Frames(1);
    std::vector<engine::CombineInstance> parts;
    // The parts are gathered before the parent gets a filter of its own, so its still empty mesh
    // cannot end up among them.
    for (MeshFilter* f : parent.GetComponentsInChildren<MeshFilter>())
        parts.push_back(engine::CombineInstance::Of(f->SharedMesh(), f->GetTransform()));
    auto& own = parent.AddComponent<MeshFilter>();
    // No mesh was set on this filter. GetMesh supplies one that the filter keeps, which is why
    // SharedMesh returns the same pointer at the end.
    engine::MeshPtr combined = own.GetMesh();
    combined->CombineMeshes(parts);

    EXPECT_EQ(combined->Vertices().size(), 8u);
    // The second quad's indices are moved up by the first one's four vertices: 0, 1, 2, 0, 2, 3
    // becomes 4, 5, 6, 4, 6, 7.
    EXPECT_EQ(combined->Triangles(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(combined->GetBounds(), engine::Bounds::FromMinMax({-1, 1, -1}, {11, 1, 1}));
    EXPECT_EQ(shared->Vertices().size(), 4u) << "the shared mesh is left as it was";
    EXPECT_EQ(own.SharedMesh(), combined);
}

TEST_F(RenderDataTest, EachFrameACameraCopiesItsPictureThroughItsEffect) {
    GameObject& eye = GameObject::Create("Main Camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.SetDepthTextureMode(engine::DepthTextureMode::DepthNormals);
    EXPECT_TRUE(engine::HasFlag(camera.GetDepthTextureMode(), engine::DepthTextureMode::DepthNormals));
    // DepthNormals is a separate flag and does not imply Depth.
    EXPECT_FALSE(engine::HasFlag(camera.GetDepthTextureMode(), engine::DepthTextureMode::Depth));

    Frames(1);
    auto blits = engine::Graphics::FrameBlits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].source, "Main Camera");
    EXPECT_EQ(blits[0].destination, "screen");
    EXPECT_EQ(blits[0].material, nullptr) << "without an effect, a plain copy";

    auto lines = engine::Material::Create("SpeedLines");
    auto& effect = eye.AddComponent<SpeedLines>();
    effect.material = lines;
    Frames(1);
    // Still one entry after a second frame: the list covers the latest frame and does not
    // accumulate.
    blits = engine::Graphics::FrameBlits();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].material, lines);

    effect.SetEnabled(false);
    camera.SetEnabled(false);
    const long long before = engine::Graphics::FramesRendered();
    Frames(2);
    // Frames are counted even when no camera draws, so an empty list of copies does not mean that
    // the frame was skipped.
    EXPECT_EQ(engine::Graphics::FramesRendered(), before + 2);
    EXPECT_TRUE(engine::Graphics::FrameBlits().empty()) << "a disabled camera draws nothing";
}

TEST_F(RenderDataTest, TheSkyboxOutlivesASceneLoadAndTheOutlineFollowsItsObject) {
    auto sky = engine::Material::Create("Sky");
    engine::RenderSettings::SetSkybox(sky);
    // Set after the material was handed over. The settings hold the same material, so the value is
    // seen through them after the load.
    sky->SetFloat("_Rotation", 12);
    LoadScene("Other", [](engine::Scene&) {});
    EXPECT_EQ(engine::RenderSettings::Skybox(), sky);
    EXPECT_FLOAT_EQ(engine::RenderSettings::Skybox()->GetFloat("_Rotation"), 12);

    GameObject& enemy = GameObject::Create("Enemy");
    auto& outline = enemy.AddComponent<engine::OutlineEffect>();
    EXPECT_TRUE(outline.IsShown());
    outline.SetEnabled(false);
    EXPECT_FALSE(outline.IsShown());
    // Shown again first, so that the inactive object alone accounts for the outline being hidden
    // below.
    outline.SetEnabled(true);
    enemy.SetActive(false);
    EXPECT_FALSE(outline.IsShown());
}

TEST_F(RenderDataTest, TheBrainTakesTheLiveVirtualCamerasFollowAndLook) {
    GameObject& target = GameObject::Create("Hero");
    GameObject& other = GameObject::Create("Flag");
    other.GetTransform().SetPosition({20, 0, 0});
    GameObject& rigObject = GameObject::Create("Follow Cam");
    auto& rig = rigObject.AddComponent<engine::VirtualCamera>();
    rig.SetFollow(&target.GetTransform());
    rig.SetLookAt(&target.GetTransform());
    rig.SetFollowOffset({0, 5, -10});
    GameObject& eye = GameObject::Create("Main Camera");
    eye.AddComponent<engine::Camera>();
    eye.AddComponent<engine::CameraBrain>();

    Frames(1);
    ExpectNear(eye.GetTransform().Position(), {0, 5, -10});
    // The camera looks from (0, 5, -10) to the target at the origin, which gives the direction (0,
    // -5, 10).
    ExpectNear(eye.GetTransform().Forward(), Vector3{0, -5, 10}.Normalized());

    // A damped follow closes in on the moving target without jumping.
    rig.SetDamping(0.5f);
    target.GetTransform().SetPosition({10, 0, 0});
    Frames(1);
    const float x = eye.GetTransform().Position().x;
    // The target moved 10 units, so one damped frame has to cover more than 1% and less than 10%
    // of the way.
    EXPECT_GT(x, 0.1f);
    EXPECT_LT(x, 1.0f);
    Seconds(5);
    ExpectNear(eye.GetTransform().Position(), {10, 5, -10}, 0.01f);

    // A new look-at target turns the camera; a higher-priority camera takes over.
    rig.SetLookAt(&other.GetTransform());
    Frames(1);
    // From (10, 5, -10) to the flag at (20, 0, 0) is (10, -5, 10). One frame is enough, so the
    // damping set above does not slow the turn.
    ExpectNear(eye.GetTransform().Forward(), Vector3{10, -5, 10}.Normalized());
    GameObject& overview = GameObject::Create("Overview");
    overview.GetTransform().SetPosition({0, 50, 0});
    // This camera has no follow target, so the brain takes the position of its own object.
    overview.AddComponent<engine::VirtualCamera>().SetPriority(20);
    Frames(1);
    ExpectNear(eye.GetTransform().Position(), {0, 50, 0});
    overview.SetActive(false);
    Frames(1);
    EXPECT_EQ(engine::VirtualCamera::Live(), &rig);

    engine::Destroy(&other);
    Frames(2);
    EXPECT_EQ(rig.LookAt(), nullptr) << "a destroyed target reads as none";
}

}  // namespace
