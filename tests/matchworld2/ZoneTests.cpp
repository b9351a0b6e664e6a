// The map's zones over the real collision world, the spectating switch, the waypoint scatter, the music
// swap, and the world objects the match maps carry.
#include <gtest/gtest.h>

#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "content/scenes/MatchWorldObjects.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "kit/KitFixture.hpp"
#include "match/cameras/InGameSettingsManager.hpp"
#include "match/world/TriggerCollisionEvent.hpp"
#include "match/world/pads/JumpPlatform.hpp"
#include "match/world/zones/CharacterZone.hpp"
#include "match/world/zones/DisableOnObserving.hpp"
#include "match/world/zones/GetRandomPos.hpp"
#include "match/world/zones/MusicFadeOut.hpp"
#include "match/world/zones/MusicInGameManager.hpp"

namespace {

using namespace kittest;

class ZoneTest : public KitTest {
protected:
    // A character for the zones: its root carries the hub.
    Character Walker(const std::string& name, Vector3 feet) {
        // The CharacterManager goes on the same object as the locomotion. Characters in these
        // tests have to be made through here for a zone to count them.
        return MakeCharacter(name, feet, [](kit::CharacterLocomotion& locomotion) {
            locomotion.GetGameObject().AddComponent<zk::CharacterManager>();
        });
    }
    // A zone of either kind whose reactions count into entered and left.
    enum class Kind { Zone, Relay };
    // Builds a trigger box 2 units wide. At {0, 1, 0} it reaches from x = -1 to 1 and from y = 0
    // to 2, so a character at x = 0 stands in it and one at x = 6 is well clear. The listeners
    // hold both counters by reference, so the integers have to be alive whenever an event can
    // still fire.
    static GameObject& Zone(Vector3 at, int& entered, int& left, Kind kind = Kind::Zone) {
        GameObject& g = GameObject::Create("Zone");
        g.GetTransform().SetPosition(at);
        auto& box = g.AddComponent<engine::BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        g.AddComponent<engine::Rigidbody>();
        // The two components name their events differently. Wiring both to the same counters lets
        // one test body check either kind.
        if (kind == Kind::Zone) {
            auto& zone = g.AddComponent<zk::CharacterZone>();
            zone.m_EnterEvents.AddListener([&entered] { ++entered; });
            zone.m_ExitEvents.AddListener([&left] { ++left; });
        } else {
            auto& relay = g.AddComponent<zk::TriggerCollisionEvent>();
            relay.m_OnEnter.AddListener([&entered] { ++entered; });
            relay.m_OnExit.AddListener([&left] { ++left; });
        }
        return g;
    }
};

TEST_F(ZoneTest, ACharacterComingInRunsTheEnterReactionsOnceAndLeavingTheExitOnesOnce) {
    Floor();
    // Both kinds go through the same visits, each with its own counters, zone and characters.
    for (const Kind kind : {Kind::Zone, Kind::Relay}) {
        SCOPED_TRACE(kind == Kind::Zone ? "zone" : "relay");
        int entered = 0;
        int left = 0;
        GameObject& zone = Zone({0, 1, 0}, entered, left, kind);
        Character c = Walker("Walker", {6, 0, 0});
        // A second collider of the character (its weapon) comes in with it.
        GameObject& weapon = GameObject::Create("Weapon", c.object);
        // The weapon box spans x = 0.2 to 0.4 from the character's root, so it enters and leaves
        // together with the body. If the reactions counted colliders instead of characters, each
        // visit would add two.
        weapon.GetTransform().SetLocalPosition({0.3f, 1, 0});
        weapon.AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.6f});
        Step(3);
        for (int visit = 1; visit <= 2; ++visit) {
            SCOPED_TRACE(visit);
            // The character is set down inside in one jump, without walking through the zone's
            // side, and the overlap alone has to count as coming in.
            c.object->GetTransform().SetPosition({0, 0, 0});
            Step(10);  // many physics steps inside
            // On the first visit this expects 1 entry and 0 exits, on the second 2 and 1. A
            // reaction repeated in each physics step would overshoot during the ten steps inside.
            EXPECT_EQ(entered, visit);
            EXPECT_EQ(left, visit - 1);
            c.object->GetTransform().SetPosition({6, 0, 0});
            Step(3);
            EXPECT_EQ(entered, visit);
            EXPECT_EQ(left, visit);
        }
        // Two characters: each coming in and each leaving counts for itself.
        Character d = Walker("Other", {-6, 0, 0});
        Step(3);
        // The two visits above have left both counters at 2. Two characters coming in together
        // bring the entries to 4, and one going out again brings the exits to 3.
        c.object->GetTransform().SetPosition({0, 0, 0});
        // The offset of 0.5 keeps the second character inside the box without putting it exactly
        // on top of the first.
        d.object->GetTransform().SetPosition({0.5f, 0, 0.5f});
        Step(10);
        EXPECT_EQ(entered, 4);
        c.object->GetTransform().SetPosition({6, 0, 0});
        Step(10);  // the other stays inside: no new entry
        EXPECT_EQ(entered, 4);
        EXPECT_EQ(left, 3);
        engine::Destroy(c.object);
        engine::Destroy(d.object);
        // The next kind needs an empty world. The steps that follow run while this pass's counters
        // are still in scope, because the listeners refer to them.
        engine::Destroy(&zone);
        Step(3);
    }
}

TEST_F(ZoneTest, SomethingThatIsNoCharacterRunsNoZoneReactions) {
    Floor();
    int entered = 0;
    int left = 0;
    Zone({0, 1, 0}, entered, left);
    // The zone gets a step of its own first, so the crate turns up in a zone that is already in
    // the world.
    Step(1);
    GameObject& crate = Box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Step(5);
    // Destroying the crate while it is inside covers the exit side as well, so neither reaction
    // may run for it.
    engine::Destroy(&crate);
    Step(3);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(ZoneTest, TheBannerHidesWhileSpectatingAndShowsInTheFirstFrameAfter) {
    GameObject& banner = GameObject::Create("Banner");
    // The banner starts hidden, so the first check proves that enabling the component shows it
    // when nobody is spectating.
    banner.SetActive(false);
    GameObject& holder = GameObject::Create("Holder");
    // The holder stays inactive until m_ToDisable is set, so the component is not enabled without
    // its target.
    holder.SetActive(false);
    holder.AddComponent<zk::DisableOnObserving>().m_ToDisable = &banner;
    holder.SetActive(true);
    EXPECT_TRUE(banner.ActiveSelf());
    // The flag is static and outlives the objects of this test. It has to be false again at the
    // end, which the second half of the test sees to.
    zk::InGameSettingsManager::m_Observing = true;
    Step();
    EXPECT_FALSE(banner.ActiveSelf());
    zk::InGameSettingsManager::m_Observing = false;
    Step();
    EXPECT_TRUE(banner.ActiveSelf());
}

TEST_F(ZoneTest, WaypointsAreScatteredOverTheMeshAreaAtTheSetHeightEachEnabling) {
    GameObject& area = GameObject::Create("Area");
    // The scatter runs on enabling, so the mesh, the height and the waypoint list have to be in
    // place before the object is switched on.
    area.SetActive(false);
    area.GetTransform().SetPosition({100, 0, 0});
    engine::MeshPtr mesh = engine::Mesh::Create("Area");
    // Two opposite corners are enough, as only the bounds matter: x from -5 to 5 and z from -2 to
    // 2. With the area at x = 100, a waypoint may land between x = 95 and 105.
    mesh->SetVertices({{-5, 0, -2}, {5, 0, 2}});
    mesh->RecalculateBounds();
    area.AddComponent<engine::MeshFilter>().SetSharedMesh(mesh);
    auto& scatter = area.AddComponent<zk::GetRandomPos>();
    scatter.y_amount = 2;
    GameObject& point = GameObject::Create("Point");
    scatter.m_WayPoints.emplace_back(&point.GetTransform());
    area.SetActive(true);
    const Vector3 first = point.GetTransform().Position();
    EXPECT_GE(first.x, 95.0f);
    EXPECT_LE(first.x, 105.0f);
    EXPECT_GE(first.z, -2.0f);
    EXPECT_LE(first.z, 2.0f);
    EXPECT_FLOAT_EQ(first.y, 2.0f);
    area.SetActive(false);
    area.SetActive(true);
    // Enabling again has to draw a new place. Comparing x is enough, since two draws from a range
    // 10 wide hardly ever give the same float.
    EXPECT_NE(point.GetTransform().Position().x, first.x);
}

class MusicTest : public KitTest {
protected:
    // The scene's audio manager with its music player playing the menu music at the volume.
    engine::AudioSource& MenuMusic(float volume) {
        // The source sits on a child of the manager object, so destroying the root removes the
        // whole set. The returned reference is good only until then.
        GameObject& manager = GameObject::Create("AudioManager");
        manager.SetTag(zk::PlayClip::kManagerTag);
        GameObject& music = GameObject::Create("Music", &manager);
        auto& source = music.AddComponent<engine::AudioSource>();
        source.SetClip({"menu", 100});
        source.SetVolume(volume);
        source.SetLoop(true);
        source.Play();
        manager.AddComponent<zk::GameAudioManager>().m_Music = &source;
        return source;
    }
    // Frames of 0.01 s while the fade runs, after its first.
    template <typename Fader>
    int FadeFrames(const Fader& fader) {
        // The first frame is left out of the count, and the fade has to be under way once it has
        // run.
        Frames(1, 0.01f);
        EXPECT_TRUE(fader.Fading());
        int frames = 0;
        // The limit keeps a fade that never ends from hanging the test. The 100 frames returned
        // then fail the caller's upper bound of 11.
        while (fader.Fading() && frames < 100) {
            Frames(1, 0.01f);
            ++frames;
        }
        return frames;
    }
};

TEST_F(MusicTest, TheMusicFadesOutInAboutATenthOfASecondWhateverItsVolumeAndComesBackAfterTheMap) {
    // A fade that lowered the volume by a fixed amount per frame would take 10 frames from 1.0 but
    // only 3 from 0.3. Both volumes have to take 9 to 11 frames of 0.01 s.
    for (const float volume : {1.0f, 0.3f}) {
        SCOPED_TRACE(volume);
        engine::AudioSource& menu = MenuMusic(volume);
        GameObject& swap = GameObject::Create("Swap");
        auto& music = swap.AddComponent<zk::MusicInGameManager>();
        music.m_AmbienceAudio = {"ambience", 60};
        const int frames = FadeFrames(music);
        EXPECT_GE(frames, 9);
        EXPECT_LE(frames, 11);
        EXPECT_FALSE(menu.IsPlaying());
        EXPECT_FLOAT_EQ(menu.Volume(), volume);  // kept for later
        // The swap object's life is the map's life: destroying it has to bring the menu clip back
        // and set it playing.
        engine::Destroy(&swap);
        Frames(1);
        EXPECT_EQ(menu.Clip().id, "menu");
        EXPECT_TRUE(menu.IsPlaying());
        // Removes the manager with its music child, so the next pass does not run with two tagged
        // managers.
        engine::Destroy(&menu.GetGameObject().GetTransform().Root().GetGameObject());
        Frames(1);
    }
}

TEST_F(MusicTest, AFadeOutSilencesTheMusicWhileItLivesAndTheMusicStartsOverAfterIt) {
    engine::AudioSource& menu = MenuMusic(0.6f);
    // Plays 0.3 s of the menu music first, so that a time below 0.05 s at the end can only mean a
    // restart and not a resume.
    Frames(30, 0.01f);
    GameObject& pause = GameObject::Create("Pause");
    const int frames = FadeFrames(pause.AddComponent<zk::MusicFadeOut>());
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_FALSE(menu.IsPlaying());
    EXPECT_FLOAT_EQ(menu.Volume(), 0.6f);
    engine::Destroy(&pause);
    Frames(1, 0.01f);
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_LT(menu.Time(), 0.05f);  // from the beginning

    // Gone before the fade ends: the music goes on at its own volume.
    GameObject& brief = GameObject::Create("Brief");
    brief.AddComponent<zk::MusicFadeOut>();
    // Three frames are about a third of the fade: the volume is already lowered but the source has
    // not been stopped yet.
    Frames(3, 0.01f);
    EXPECT_LT(menu.Volume(), 0.6f);
    engine::Destroy(&brief);
    Frames(1, 0.01f);
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_FLOAT_EQ(menu.Volume(), 0.6f);
}

TEST_F(ZoneTest, AMatchMapCarriesItsWorldObjectsAndItsPadsThrowAWalkerShownOnTheHud) {
    Floor();
    content::MatchMapLayout layout;
    // The key becomes part of the ambience clip's name, checked at the end as "ambience_Test".
    layout.key = "Test";
    layout.width = 30;
    layout.depth = 30;
    GameObject& hud = GameObject::Create("Hud");
    content::AddMatchWorldObjects(*hud.GetScene(), layout, hud);
    for (const char* path : {"World/LaunchPads/PadWest", "World/LaunchPads/PadEast", "World/Zones/KillZone",
                             "World/Zones/Centre", "World/Music", "World/Audio/Music", "World/Spinners/Fan0",
                             "World/Spinners/Beacon1", "World/Deco/Banner", "World/Waypoints/Point0"})
        EXPECT_NE(GameObject::Find(path), nullptr) << path;
    // The walker starts at x = 20, twice as far out as the east pad, so nothing is launched before
    // it is moved.
    Character c = MakeCharacter("Walker", {20, 0, 0}, [](kit::CharacterLocomotion& l) { l.AddAbility<kit::Jump>(); });
    Step(2);
    // Onto the east pad, at x = 10: it throws the walker once its 0.6 s animation ends.
    c.object->GetTransform().SetPosition({10, 0, 0});
    // The counter text is created under the hud object handed in, while the pads themselves are
    // found under World.
    auto* pads = GameObject::Find("Hud/World/Pads")->GetComponent<engine::Text>();
    auto* east = GameObject::Find("World/LaunchPads/PadEast")->GetComponent<zk::JumpPlatform>();
    ASSERT_TRUE(Until([&] { return pads->GetText() == "Launch pads: 2, launches 1"; }, 200));
    // The text gives only the total for both pads. This shows that the launch came from the pad
    // the walker stood on.
    EXPECT_EQ(east->Launches(), 1);
    // By now the map's ambience has taken over from the music.
    GameObject* audio = GameObject::Find("World/Audio");
    EXPECT_FALSE(audio->GetTransform().Find("Music")->GetGameObject().GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_TRUE(audio->GetComponent<zk::GameAudioManager>()->m_AudioSources.contains("ambience_Test"));
}

}  // namespace
