// The scene's audio manager, its pools of effect and loop sources, and the PlayClip front end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/media/AudioSource.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "framework/SoundList.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using zk::GameAudioManager;
using zk::PlayClip;

// The lengths matter: a hit lasts 0.5 s, so a test can step 0.25 s and still find it playing,
// while the ambience and the music outlast every step taken here.
const AudioClip kHit{"hit", 0.5f};
const AudioClip kAmbience{"ambience", 30.0f};
const AudioClip kMusic{"music_lobby", 95.0f};

// Borrowed pointers into the built scene, which owns the components. They go stale when that scene
// is replaced or an object is destroyed.
struct AudioScene {
    GameAudioManager* manager = nullptr;
    AudioSource* music = nullptr;
    AudioSource* fx = nullptr;
};

// "Sound" holds the manager's object "Audio" (tagged "Music", with the music and effects sources); "Hero" and
// "Drop" are objects that carry parented effects. The music source does not play on awake; with musicLater it
// sits on a later object, so it is not enabled yet when the manager wakes.
void BuildAudioScene(engine::Scene& scene, AudioScene& out, bool musicLater = false) {
    GameObject& sound = scene.CreateGameObject("Sound");
    GameObject& audio = GameObject::Create("Audio", &sound);
    audio.SetTag(PlayClip::kManagerTag);
    out.fx = &audio.AddComponent<AudioSource>();
    out.fx->SetPlayOnAwake(false);
    if (!musicLater) out.music = &audio.AddComponent<AudioSource>();
    // The manager is added before m_Music and m_Fx are filled in, so both must be set before this
    // builder returns: the manager applies the stored volume to m_Music as soon as the scene is
    // up.
    out.manager = &audio.AddComponent<GameAudioManager>();
    if (musicLater) out.music = &scene.CreateGameObject("Music").AddComponent<AudioSource>();
    out.music->SetClip(kMusic);
    out.music->SetLoop(true);
    // With play on awake off, a music source found playing can only have been started by the
    // manager, which is what the creation tests rely on.
    out.music->SetPlayOnAwake(false);
    out.manager->m_Music = out.music;
    out.manager->m_Fx = out.fx;
    scene.CreateGameObject("Hero");
    scene.CreateGameObject("Drop");
}

class AudioTest : public testsupport::EngineFixture {
protected:
    // The callback fills the local struct by reference while the scene is built, so LoadScene has
    // to run it before returning. The tests get a copy of the three pointers.
    AudioScene Load(const std::string& name = "Lobby", bool musicLater = false) {
        AudioScene built;
        LoadScene(name, [&built, musicLater](engine::Scene& scene) { BuildAudioScene(scene, built, musicLater); });
        return built;
    }
    // Null stands for both a missing object and an object without a source, so a test asserts on
    // the result before using it where either could happen.
    static AudioSource* Source(const std::string& path) {
        GameObject* object = GameObject::Find(path);
        return object ? object->GetComponent<AudioSource>() : nullptr;
    }
    // Counts direct children only and leaves out those already marked for destruction, which can
    // still be listed until the frame ends. The parent must exist, since the result of Find is
    // used unchecked.
    static int ChildrenNamed(const std::string& parentPath, const std::string& name) {
        int count = 0;
        for (const auto& child : GameObject::Find(parentPath)->Children())
            if (child->Name() == name && !child->IsDestroying()) ++count;
        return count;
    }
};

// ---- music and effects volumes ----

struct StoredVolume {
    const char* name;
    // An empty optional leaves the preference unwritten, which is a different case from a stored
    // 0.
    std::optional<float> stored;
    float musicSource;
    // What the preference must hold after the load: 1 where the key was absent or unusable,
    // otherwise the stored number unchanged.
    float storedAfter;
};
void PrintTo(const StoredVolume& row, std::ostream* out) { *out << row.name; }

class StoredMusicVolumeTest : public AudioTest, public ::testing::WithParamInterface<StoredVolume> {};

// The source plays at 0.45 times the stored volume: a stored 0.5 gives 0.225, and an absent or NaN
// value counts as 1 and gives 0.45. GetMusicVolume reports the scaled figure, not the stored one.
TEST_P(StoredMusicVolumeTest, CreationAppliesTheStoredMusicVolumeAndStartsTheMusic) {
    // Has to come before Load, because the manager reads the preference while the scene comes up.
    if (GetParam().stored) engine::Preferences::SetFloat("music.volume", *GetParam().stored);
    AudioScene scene = Load();
    EXPECT_FLOAT_EQ(scene.music->Volume(), GetParam().musicSource);
    EXPECT_FLOAT_EQ(scene.manager->GetMusicVolume(), GetParam().musicSource);
    // The default of -1 is no expected volume, so a key that was never written back shows up as a
    // failure in the Absent row.
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("music.volume", -1), GetParam().storedAfter);
    EXPECT_TRUE(scene.music->IsPlaying());
    // An absent value becomes 0 here, so the log line is demanded for the NaN row and forbidden
    // for the other two.
    EXPECT_EQ(Logged("[audio] the stored music volume is not a number"), std::isnan(GetParam().stored.value_or(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, StoredMusicVolumeTest,
    ::testing::Values(StoredVolume{"Absent", std::nullopt, 0.45f, 1.0f}, StoredVolume{"Half", 0.5f, 0.225f, 0.5f},
                      StoredVolume{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.45f, 1.0f}),
    [](const ::testing::TestParamInfo<StoredVolume>& row) { return row.param.name; });

// The manager wakes before this source is enabled, so a play request made only at that moment
// could be lost. The music must still be running once the load is done.
TEST_F(AudioTest, AMusicSourceLaterInTheSceneStillStarts) {
    AudioScene scene = Load("Lobby", true);
    EXPECT_TRUE(scene.music->IsPlaying());
}

TEST_F(AudioTest, MusicVolumeIsScaledAndStoredAndTheEffectsVolumeIsOnlyApplied) {
    AudioScene scene = Load();
    scene.manager->SetMusicVolume(1);
    EXPECT_FLOAT_EQ(scene.manager->GetMusicVolume(), 0.45f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("music.volume", -1), 1.0f);
    // The preference keeps the caller's 0.2 while the source gets 0.2 * 0.45 = 0.09. Storing the
    // scaled value instead would shrink the volume again at each load.
    scene.manager->SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(scene.music->Volume(), 0.09f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("music.volume", -1), 0.2f);

    // Effects have no 0.45 factor: 0.3 reaches the source as it is. The music preference must
    // still read 0.2 afterwards, so the two setters do not share a key.
    scene.manager->SetFxVolume(0.3f);
    EXPECT_FLOAT_EQ(scene.fx->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(scene.manager->GetFxVolume(), 0.3f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("music.volume", -1), 0.2f);
}

// ---- pooled effects ----

TEST_F(AudioTest, ASecondPlayOfAnEffectRestartsItsOneSourceInsteadOfLayering) {
    AudioScene scene = Load();
    scene.manager->PlayFX(kHit, false);
    AudioSource* hit = Source("Sound/hit");
    ASSERT_NE(hit, nullptr);  // beside the manager, under its parent
    EXPECT_TRUE(hit->IsPlaying());
    EXPECT_FALSE(hit->PlayOnAwake());
    EXPECT_EQ(hit->Clip(), kHit);
    // Half of the 0.5 s clip: far enough for the play time to be clearly above zero, yet before
    // the clip ends. The bound of 0.2 leaves room for frame rounding.
    Seconds(0.25f);
    EXPECT_GT(hit->Time(), 0.2f);

    // The restart shows in three ways: the same source pointer, a play time back at exactly 0, and
    // still a single child called "hit".
    scene.manager->PlayFX(kHit, false);
    EXPECT_EQ(Source("Sound/hit"), hit);
    EXPECT_EQ(hit->Time(), 0.0f);
    EXPECT_TRUE(hit->IsPlaying());
    EXPECT_EQ(ChildrenNamed("Sound", "hit"), 1);
}

// The volume counts only when the pooled source is made. The later request for 0.9 replays it at
// 0.5, and so does the overload that takes no volume.
TEST_F(AudioTest, APooledSourceKeepsTheVolumeItWasCreatedWith) {
    AudioScene scene = Load();
    scene.manager->PlayFX(kHit, 0.5f, false);
    scene.manager->PlayFX(kHit, 0.9f, false);
    EXPECT_FLOAT_EQ(Source("Sound/hit")->Volume(), 0.5f);
    scene.manager->PlayFX(kHit, false);
    EXPECT_FLOAT_EQ(Source("Sound/hit")->Volume(), 0.5f);
}

struct Placement {
    const char* name;
    // Called after the scene has loaded, so a row can look up an object such as "Hero" that does
    // not exist when the table is built.
    std::function<void(GameAudioManager&)> play;
    const char* path;
    float spatialBlend;
    float maxDistance;
};
void PrintTo(const Placement& row, std::ostream* out) { *out << row.name; }

class AudioPlacementTest : public AudioTest, public ::testing::WithParamInterface<Placement> {};

// A spatial blend of 1 is fully three-dimensional and 0 is flat. The minimum distance is 1 in each
// row, so only the blend and the maximum distance vary.
TEST_P(AudioPlacementTest, ThreeDimensionalPlaysGetTheirDistances) {
    AudioScene scene = Load();
    GetParam().play(*scene.manager);
    AudioSource* source = Source(GetParam().path);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->SpatialBlend(), GetParam().spatialBlend);
    EXPECT_EQ(source->MinDistance(), 1.0f);
    EXPECT_EQ(source->MaxDistance(), GetParam().maxDistance);
}

// The maximum distance depends on the overload: a 3D effect given a volume gets 25, while an
// effect without one and a loop have 500. A parented source is named clip plus parent, as in
// "hitHero". The static front end passes true in its row and still gets a blend of 0.
INSTANTIATE_TEST_SUITE_P(
    Plays, AudioPlacementTest,
    ::testing::Values(
        Placement{"Effect3d", [](GameAudioManager& m) { m.PlayFX(kHit, true); }, "Sound/hit", 1, 500},
        Placement{"Effect2d", [](GameAudioManager& m) { m.PlayFX(kHit, false); }, "Sound/hit", 0, 500},
        Placement{"EffectWithVolume3d", [](GameAudioManager& m) { m.PlayFX(kHit, 0.5f, true); }, "Sound/hit", 1, 25},
        Placement{"Parented3d", [](GameAudioManager& m) { m.PlayFX(kHit, 0.5f, GameObject::Find("Hero"), true); },
                  "Hero/hitHero", 1, 25},
        Placement{"Loop3d", [](GameAudioManager& m) { m.PlayLoop(kAmbience, 0.5f, true); }, "Sound/ambience", 1, 500},
        Placement{"FrontEndIsAlways2d", [](GameAudioManager&) { PlayClip::PlayFX(kHit, true); }, "Sound/hit", 0, 500}),
    [](const ::testing::TestParamInfo<Placement>& row) { return row.param.name; });

TEST_F(AudioTest, OneClipOnTwoParentsPlaysFromASourceUnderEach) {
    AudioScene scene = Load();
    GameObject* hero = GameObject::Find("Hero");
    GameObject* drop = GameObject::Find("Drop");
    // Moved off the origin before the play, so the checks below can tell a source that sits on its
    // parent (local 0, world 5) from one left at the world origin.
    hero->GetTransform().SetPosition({5, 0, 0});
    scene.manager->PlayFX(kHit, 0.7f, hero, false);
    scene.manager->PlayFX(kHit, 0.7f, drop, false);
    AudioSource* onHero = Source("Hero/hitHero");
    AudioSource* onDrop = Source("Drop/hitDrop");
    ASSERT_NE(onHero, nullptr);
    ASSERT_NE(onDrop, nullptr);
    EXPECT_NE(onHero, onDrop);
    EXPECT_TRUE(onHero->IsPlaying() && onDrop->IsPlaying());
    EXPECT_EQ(onHero->GetTransform().LocalPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(onHero->GetTransform().Position(), (engine::Vector3{5, 0, 0}));
    // One clip, two pool entries: the pool tells parented effects apart by parent, so the hero's
    // sound does not cut off the drop's.
    EXPECT_EQ(scene.manager->m_AudioSources2.size(), 2u);
}

TEST_F(AudioTest, APooledSourceDestroyedElsewherePlaysNothingOnceAndIsThenMadeAgain) {
    AudioScene scene = Load();
    scene.manager->PlayFX(kHit, false);
    engine::Destroy(GameObject::Find("Sound/hit"));
    // The destruction takes effect within this frame. The manager is not told, so its pool still
    // has an entry for the lost source.
    Frames(1);
    // This play finds the dead entry, removes it and stays silent. Only the next play finds no
    // entry and builds a new source, so a caller loses exactly one sound.
    scene.manager->PlayFX(kHit, false);
    EXPECT_EQ(GameObject::Find("Sound/hit"), nullptr);
    EXPECT_EQ(scene.manager->m_AudioSources2.count("hit"), 0u);

    scene.manager->PlayFX(kHit, false);
    ASSERT_NE(Source("Sound/hit"), nullptr);
    EXPECT_TRUE(Source("Sound/hit")->IsPlaying());
}

// The caller's source is configured in place: clip, volume, blend and the 25 limit of a 3D effect
// with a volume. Nothing is pooled, so the source stays the caller's to manage.
TEST_F(AudioTest, PlayingOnTheCallersOwnSourceSetsItUpWithoutPooling) {
    AudioScene scene = Load();
    AudioSource& own = GameObject::Create("Turret").AddComponent<AudioSource>();
    scene.manager->PlayFX(kHit, 0.6f, &own, true);
    EXPECT_EQ(own.Clip(), kHit);
    EXPECT_FLOAT_EQ(own.Volume(), 0.6f);
    EXPECT_FALSE(own.PlayOnAwake());
    EXPECT_EQ(own.SpatialBlend(), 1.0f);
    EXPECT_EQ(own.MaxDistance(), 25.0f);
    EXPECT_TRUE(own.IsPlaying());
    EXPECT_TRUE(scene.manager->m_AudioSources2.empty());
}

// ---- loops ----

TEST_F(AudioTest, ALoopIsOneObjectPerClipThatStopClipStopsAndDestroys) {
    AudioScene scene = Load();
    scene.manager->PlayLoop(kAmbience, 0.4f, false);
    AudioSource* loop = Source("Sound/ambience");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->Loop());
    EXPECT_FLOAT_EQ(loop->Volume(), 0.4f);
    EXPECT_TRUE(loop->IsPlaying());
    Seconds(1);
    // Unlike a pooled effect, a running loop takes the new volume: 0.4 becomes 0.8 on the same
    // source, and it starts again from 0.
    scene.manager->PlayLoop(kAmbience, 0.8f, false);
    EXPECT_EQ(Source("Sound/ambience"), loop);
    EXPECT_FLOAT_EQ(loop->Volume(), 0.8f);
    EXPECT_EQ(loop->Time(), 0.0f);

    scene.manager->PlayFX(kHit, false);
    // StopClip searches the loop pool alone, so an effect of the given clip plays on.
    scene.manager->StopClip(kHit);  // effects are not loops
    EXPECT_TRUE(Source("Sound/hit")->IsPlaying());

    // The pool entry goes at once but the object lasts until the frame ends. That is why the loop
    // pointer can still be read on the next line, and must not be used after Frames(1).
    scene.manager->StopClip(kAmbience);
    EXPECT_FALSE(loop->IsPlaying());
    EXPECT_TRUE(scene.manager->m_AudioSources.empty());
    Frames(1);
    EXPECT_EQ(GameObject::Find("Sound/ambience"), nullptr);
}

TEST_F(AudioTest, ASceneLoadForgetsThePoolsButLeavesTheirSourcesPlaying) {
    AudioScene scene = Load();
    scene.manager->PlayLoop(kAmbience, 0.5f, false);
    scene.manager->PlayFX(kHit, false);
    // Additive, so the first scene and its sources stay alive. A load that replaced the scene
    // would destroy them and prove nothing about the pools.
    LoadScene(
        "Hud", [](engine::Scene&) {}, engine::LoadSceneMode::Additive);

    // The pool was emptied by the load, so this finds no loop to stop and the ambience keeps
    // playing out of the manager's reach.
    scene.manager->StopClip(kAmbience);
    Frames(1);
    ASSERT_NE(Source("Sound/ambience"), nullptr);
    EXPECT_TRUE(Source("Sound/ambience")->IsPlaying());

    scene.manager->PlayLoop(kAmbience, 0.5f, false);
    scene.manager->PlayFX(kHit, false);
    // Two of each: the source the manager forgot and the one it has just made, since an empty pool
    // leads to a new object even beside one of the same name.
    EXPECT_EQ(ChildrenNamed("Sound", "ambience"), 2);
    EXPECT_EQ(ChildrenNamed("Sound", "hit"), 2);
}

// ---- the front end ----

TEST_F(AudioTest, TheFrontEndFindsTheManagerByTagAndTheNextScenesManagerOnceTheOldOneIsGone) {
    AudioScene lobby = Load("Lobby");
    EXPECT_EQ(PlayClip::GetAudioManager(), lobby.manager);
    PlayClip::PlayFX(kHit, 0.5f, false);
    EXPECT_EQ(lobby.manager->m_AudioSources2.count("hit"), 1u);

    // Replaces the lobby, so the lobby pointers are dead from here on. The front end must look the
    // manager up again rather than return the one it found earlier.
    AudioScene match = Load("Match");
    EXPECT_EQ(PlayClip::GetAudioManager(), match.manager);
    // PlayLarge starts a loop: its entry appears in m_AudioSources, whereas the effect above went
    // into m_AudioSources2. That is also why StopClip can end it.
    PlayClip::PlayLarge(kAmbience, 0.3f, false);
    EXPECT_EQ(match.manager->m_AudioSources.count("ambience"), 1u);
    PlayClip::StopClip(kAmbience);
    EXPECT_TRUE(match.manager->m_AudioSources.empty());
}

TEST_F(AudioTest, WithoutAManagerTheFrontEndDoesNothing) {
    // The tag is present but the object carries no manager, so the lookup by tag succeeds and the
    // component lookup must still end in null.
    LoadScene("Blank", [](engine::Scene& scene) { scene.CreateGameObject("Music").SetTag(PlayClip::kManagerTag); });
    EXPECT_EQ(PlayClip::GetAudioManager(), nullptr);
    PlayClip::PlayFX(kHit, false);
    PlayClip::PlayLarge(kAmbience, 1, true);
    PlayClip::StopClip(kAmbience);
    EXPECT_EQ(GameObject::Find("hit"), nullptr);
    EXPECT_EQ(GameObject::Find("ambience"), nullptr);
    EXPECT_TRUE(Errors().empty());
}

// The component supplies only the volume. The sound itself goes through the scene's manager into
// the same "Sound/hit" source, played flat.
TEST_F(AudioTest, TheInstanceFormPlaysAnEffectAtItsDesignerSetVolume) {
    Load();
    auto& button = GameObject::Create("Button").AddComponent<PlayClip>();
    button.m_Volume = 0.35f;
    button.Play(kHit);
    ASSERT_NE(Source("Sound/hit"), nullptr);
    EXPECT_FLOAT_EQ(Source("Sound/hit")->Volume(), 0.35f);
    EXPECT_EQ(Source("Sound/hit")->SpatialBlend(), 0.0f);
}

struct MissingClip {
    const char* name;
    std::function<void(GameAudioManager&)> call;
};
void PrintTo(const MissingClip& row, std::ostream* out) { *out << row.name; }

// Each row reaches the manager's missing-clip check by another way in, directly or through the
// static front end.
class MissingClipTest : public AudioTest, public ::testing::WithParamInterface<MissingClip> {};

TEST_P(MissingClipTest, AMissingClipIsLoggedAndSkipped) {
    AudioScene scene = Load();
    GetParam().call(*scene.manager);
    EXPECT_TRUE(Logged("without a clip: nothing played"));
    EXPECT_TRUE(scene.manager->m_AudioSources.empty());
    EXPECT_TRUE(scene.manager->m_AudioSources2.empty());
    // The one child is "Audio" itself, so no source object was left behind by the refused call.
    EXPECT_EQ(GameObject::Find("Sound")->Children().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MissingClipTest,
    ::testing::Values(MissingClip{"ManagerFx", [](GameAudioManager& m) { m.PlayFX({}, true); }},
                      MissingClip{"ManagerLoop", [](GameAudioManager& m) { m.PlayLoop({}, 1, false); }},
                      MissingClip{"FrontEndFx", [](GameAudioManager&) { PlayClip::PlayFX({}, 0.5f, false); }},
                      MissingClip{
                          "FrontEndParented",
                          [](GameAudioManager&) { PlayClip::PlayFX({}, 0.5f, GameObject::Find("Hero"), false); }},
                      MissingClip{"FrontEndLarge", [](GameAudioManager&) { PlayClip::PlayLarge({}, 0.5f, false); }},
                      MissingClip{"UnknownSound",
                                  [](GameAudioManager&) {
                                      // A lookup that matches nothing gives an invalid clip
                                      // instead of failing, so an unknown id ends in the same log
                                      // line as an empty clip.
                                      auto& voices =
                                          GameObject::Create("Voices").AddComponent<zk::HeroSelectedSounds>();
                                      PlayClip::PlayFX(voices.FindById("hero_07"), false);
                                  }}),
    [](const ::testing::TestParamInfo<MissingClip>& row) { return row.param.name; });

TEST_F(AudioTest, SoundListsFindTheFirstClipOfAName) {
    EmptyScene();
    auto& reloads = GameObject::Create("Reloads").AddComponent<zk::WeaponReloadSounds>();
    // The name "reload_ak" appears twice with different lengths. The search stops at the first
    // match, so the 1.2 s clip is returned and the 3.0 s one cannot be reached by name.
    reloads.m_Sounds = {{"reload_ak", 1.2f}, {"reload_smg", 0.8f}, {"reload_ak", 3.0f}};
    EXPECT_EQ(reloads.FindById("reload_ak"), (AudioClip{"reload_ak", 1.2f}));
    EXPECT_FALSE(reloads.FindById("reload_bow").IsValid());
}

}  // namespace
