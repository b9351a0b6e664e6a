/*
 * Covers shader property ids, the values a Material stores under them, and how renderers share or
 * copy materials. A name and its id reach the same stored value, and a renderer uses the shared
 * material until its per-instance one is read, when a copy takes that slot. Later reads return the
 * same copy, so writes through it stay with one renderer. The closing tests cover the enabled
 * flag, component lookup, and line and trail renderers. Apart from the shader id test, they run in
 * an emptied scene, where the error count starts from the test's own calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::MaterialPtr;
using engine::MeshRenderer;
using engine::Renderer;
using engine::Shader;
using engine::SkinnedMeshRenderer;
using engine::Vector2;
using engine::Vector4;

class MaterialTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
};

// A plain TEST without the fixture, so ids and shader lookup are exercised with no scene set up by
// this test.
TEST(ShaderTest, IdsAreOnePerNameAndAgreeAcrossThreads) {
    const int cutoff = Shader::PropertyToID("_Cutoff");
    EXPECT_NE(cutoff, 0);
    EXPECT_EQ(Shader::PropertyToID("_Cutoff"), cutoff);
    EXPECT_NE(Shader::PropertyToID("_NoiseTex"), cutoff);

    // Ids taken on several threads at once are still one per name.
    std::vector<int> seen(8);
    // Each thread writes its own element and the vector is not resized meanwhile, so the results
    // need no lock. This test has not asked for the name before, so the threads may compete to
    // register it.
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Shader::PropertyToID("_EdgeColor"); });
    // The joins must come before the reads below, or those would race with the writes. Destroying
    // a thread that is still joinable would also end the program.
    for (auto& t : threads) t.join();
    for (int id : seen) EXPECT_EQ(id, seen.front());

    // Finding a shader twice gives the same one, which lets materials compare shaders by handle.
    EXPECT_EQ(Shader::Find("Flash"), Shader::Find("Flash"));
    EXPECT_NE(Shader::Find("Flash"), Shader::Find("Dissolve"));
    EXPECT_EQ(Shader::Find("Flash")->Name(), "Flash");
    EXPECT_NE(Shader::Find("Flash")->Id(), Shader::Find("Dissolve")->Id());
}

TEST_F(MaterialTest, PropertiesByNameAndIdAreOneProperty) {
    auto m = Material::Create("Skin", Shader::Find("Standard"));
    const int dissolve = Shader::PropertyToID("_Dissolve");
    // Written by id and read by name here, then the other way round for the colour, so both
    // directions are covered.
    m->SetFloat(dissolve, -2.45f);
    EXPECT_EQ(m->GetFloat("_Dissolve"), -2.45f);
    m->SetColor("_EmissionColor", {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(m->GetColor(Shader::PropertyToID("_EmissionColor")), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    m->SetVector("_PlayerPos", {1, 2, 3, 0});
    EXPECT_EQ(m->GetVector("_PlayerPos"), (Vector4{1, 2, 3, 0}));
    m->SetInt("_ZWrite", 1);
    EXPECT_EQ(m->GetInt("_ZWrite"), 1);
    // Ints and floats share storage: 1 set as an int reads back as 1.0f. Colours do not, as the
    // float read of _EmissionColor further down shows.
    EXPECT_EQ(m->GetFloat("_ZWrite"), 1.0f);
    // The main colour is no separate field but the property named _Color.
    m->SetMainColor(Color::Red());
    EXPECT_EQ(m->GetColor("_Color"), Color::Red());

    // One RGBA pixel, so 1 * 1 * 4 = 4 bytes. The check below expects the very same texture back,
    // not an equal one.
    auto noise = std::make_shared<const engine::Texture2D>(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    m->SetTexture("_NoiseTex", noise);
    m->SetTextureScale("_MainTex", {4, 1});
    EXPECT_EQ(m->GetTexture(Shader::PropertyToID("_NoiseTex")), noise);
    EXPECT_EQ(m->GetTextureScale("_MainTex"), (Vector2{4, 1}));

    // Never set: zero values, no property; each kind of value has its own table.
    EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m->GetColor("_Missing"), Color::Clear());
    EXPECT_EQ(m->GetTexture("_Missing"), nullptr);
    // An unset scale is the exception to zero: it reads as (1, 1), which leaves texture
    // coordinates unchanged.
    EXPECT_EQ(m->GetTextureScale("_Noise"), (Vector2{1, 1}));
    EXPECT_EQ(m->GetFloat("_EmissionColor"), 0.0f);
    EXPECT_TRUE(m->HasProperty("_Dissolve"));
    // Just a scale was set for _MainTex, with no texture, and that is enough for the property to
    // exist.
    EXPECT_TRUE(m->HasProperty("_MainTex"));
    // The reads of _Missing above must not have created it.
    EXPECT_FALSE(m->HasProperty("_Missing"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialTest, KeywordsTagsAndRenderQueue) {
    auto m = Material::Create("Map");
    EXPECT_EQ(m->RenderQueue(), Material::kDefaultRenderQueue);
    m->SetOverrideTag("RenderType", "Transparent");
    m->EnableKeyword("_ALPHABLEND_ON");
    m->EnableKeyword("_ALPHATEST_ON");
    m->DisableKeyword("_ALPHATEST_ON");
    m->DisableKeyword("_ALPHAPREMULTIPLY_ON");  // not enabled: nothing
    m->SetRenderQueue(3000);
    EXPECT_EQ(m->GetTag("RenderType"), "Transparent");
    EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
    // The list holds what is enabled now, so a keyword switched on and off again leaves no trace.
    EXPECT_EQ(m->ShaderKeywords(), (std::vector<std::string>{"_ALPHABLEND_ON"}));
    EXPECT_EQ(m->RenderQueue(), 3000);

    // Back to opaque: an empty tag removes the override; queue 0 is a queue of its own.
    m->SetOverrideTag("RenderType", "");
    m->SetRenderQueue(0);
    // With the override gone, GetTag falls back to the default passed in.
    EXPECT_EQ(m->GetTag("RenderType", "Opaque"), "Opaque");
    EXPECT_EQ(m->RenderQueue(), 0);
    // This constant gives up the material's own queue, which 0 does not do: the queue reads as the
    // default again.
    m->SetRenderQueue(Material::kShaderRenderQueue);
    EXPECT_EQ(m->RenderQueue(), Material::kDefaultRenderQueue);

    // 5001 and -2 are both refused with an error each, and the queue set before them stays.
    m->SetRenderQueue(5001);
    m->SetRenderQueue(-2);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("material 'Map': render queue 5001 ignored"));
    EXPECT_EQ(m->RenderQueue(), Material::kDefaultRenderQueue);
}

TEST_F(MaterialTest, CopyWithANameIsSeparate) {
    auto heal = Material::Create("Heal", Shader::Find("Fresnel"));
    heal->SetFloat("_FresnelPower", 2);
    heal->EnableKeyword("_EMISSION");
    heal->SetOverrideTag("RenderType", "Transparent");
    heal->SetRenderQueue(3000);
    // Everything set so far has to be carried over: shader, float, keyword, tag and queue. Just
    // the name differs.
    MaterialPtr copy = heal->Copy("17 - Heal");
    EXPECT_EQ(copy->Name(), "17 - Heal");
    EXPECT_EQ(copy->GetShader(), heal->GetShader());
    EXPECT_EQ(copy->GetFloat("_FresnelPower"), 2.0f);
    EXPECT_TRUE(copy->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(copy->GetTag("RenderType"), "Transparent");
    EXPECT_EQ(copy->RenderQueue(), 3000);

    // Changes made after copying must not flow back. The float checks the property tables, and the
    // shader checks that replacing it in one material leaves the other's alone.
    copy->SetFloat("_FresnelPower", 5);
    copy->SetShader(Shader::Find("Flash"));
    EXPECT_EQ(heal->GetFloat("_FresnelPower"), 2.0f);
    EXPECT_EQ(heal->GetShader()->Name(), "Fresnel");
}

TEST_F(MaterialTest, PerInstanceMaterialsAreCopiesMadeOnceAndSharedOnesStay) {
    auto skin = Material::Create("Skin");
    auto eyes = Material::Create("Eyes");
    auto& head = GameObject::Create("Head").AddComponent<MeshRenderer>();
    auto& body = GameObject::Create("Body").AddComponent<SkinnedMeshRenderer>();
    // Both renderers hold the same skin, so a copy made for the head can be seen not to affect the
    // body.
    head.SetSharedMaterials({skin, eyes});
    body.SetSharedMaterial(skin);

    // Reading the per-instance array makes this renderer's copies; the asset and the other renderer keep
    // the shared one.
    const std::vector<MaterialPtr> own = head.Materials();
    // Fatal, because the lines below index into the array.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], skin);
    EXPECT_EQ(own[0]->Name(), "Skin (Instance)");
    EXPECT_EQ(own[1]->Name(), "Eyes (Instance)");
    own[0]->SetMainColor(Color::Red());
    // The asset never had a main colour set, so it still reads as clear, not red.
    EXPECT_EQ(skin->MainColor(), Color::Clear());
    EXPECT_EQ(body.GetSharedMaterial(), skin);
    EXPECT_EQ(head.SharedMaterials(), own);  // the copies are what it uses now

    // Read again: the same copies, not new ones.
    EXPECT_EQ(head.Materials(), own);
    EXPECT_EQ(head.GetMaterial(), own[0]);

    // A material set into the array is shared until read per instance; another renderer's copy is copied.
    auto iced = Material::Create("Iced");
    std::vector<MaterialPtr> coated = own;
    coated.push_back(iced);
    head.SetMaterials(coated);
    EXPECT_EQ(head.SharedMaterials().back(), iced);
    const std::vector<MaterialPtr> again = head.Materials();
    // The head's own copies are recognised when handed back, so slot 0 is kept while the new
    // material in slot 2 is replaced by a copy. Copying all of them again would drop changes such
    // as the red colour.
    EXPECT_EQ(again[0], own[0]);
    EXPECT_NE(again[2], iced);
    body.SetSharedMaterials({own[0]});
    EXPECT_NE(body.GetMaterial(), own[0]);
    // The suffix is added to the source's name, here already "Skin (Instance)", so a copy of a
    // copy carries it twice.
    EXPECT_EQ(body.GetMaterial()->Name(), "Skin (Instance) (Instance)");

    // Only the first is copied by GetMaterial.
    auto& marker = GameObject::Create("Marker").AddComponent<MeshRenderer>();
    marker.SetSharedMaterials({skin, eyes});
    EXPECT_NE(marker.GetMaterial(), skin);
    EXPECT_EQ(marker.SharedMaterials()[1], eyes);
    // With no materials there is nothing to copy, and the answer is nullptr, not an error.
    EXPECT_EQ(GameObject::Create("Empty").AddComponent<MeshRenderer>().GetMaterial(), nullptr);
}

TEST_F(MaterialTest, RenderersHaveAnEnabledFlagAndFoundAlike) {
    GameObject& character = GameObject::Create("Character");
    GameObject& bodyObject = GameObject::Create("Body", &character);
    bodyObject.AddComponent<SkinnedMeshRenderer>();
    GameObject::Create("Weapon", &character).AddComponent<MeshRenderer>();
    auto& hidden = GameObject::Create("Hidden", &character).AddComponent<MeshRenderer>();
    hidden.GetGameObject().SetActive(false);

    // The search skips the inactive Hidden, leaving Body and Weapon; passing true brings it in as
    // the third. Asking for the base Renderer finds both mesh kinds.
    EXPECT_EQ(character.GetComponentsInChildren<Renderer>().size(), 2u);
    EXPECT_EQ(character.GetComponentsInChildren<Renderer>(true).size(), 3u);
    Renderer* body = bodyObject.GetComponent<Renderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->Enabled());
    body->SetEnabled(false);
    EXPECT_FALSE(body->Enabled());
}

TEST_F(MaterialTest, LineRendererPositionsAndWidths) {
    auto& line = GameObject::Create("Laser").AddComponent<engine::LineRenderer>();
    // The count comes first, because setting a position does not grow the line.
    line.SetPositionCount(2);
    line.SetPosition(0, {0, 1, 0});
    line.SetPosition(1, {0, 1, 25});
    line.SetStartWidth(0.25f);
    line.SetEndWidth(0.25f);
    EXPECT_EQ(line.GetPosition(1), (engine::Vector3{0, 1, 25}));
    EXPECT_EQ(line.StartWidth(), 0.25f);
    line.SetEnabled(false);
    EXPECT_FALSE(line.Enabled());

    // With two positions the valid indices are 0 and 1. Writing at 2 is dropped, reading at 5
    // gives zero, and each logs one error.
    line.SetPosition(2, {1, 1, 1});
    EXPECT_EQ(line.GetPosition(5), engine::Vector3::Zero());
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("line renderer 'Laser': position 2 is past its 2 positions"));
    EXPECT_EQ(line.PositionCount(), 2u);

    auto& trail = GameObject::Create("Trail").AddComponent<engine::TrailRenderer>();
    trail.SetEnabled(false);
    EXPECT_FALSE(trail.Enabled());
}

}  // namespace
