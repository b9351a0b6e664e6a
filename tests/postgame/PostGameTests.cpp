// The post-game scene over real room clients and the local backend: a base-defense match whose base is shot
// to zero on the room server ends, every client's copy of the base goes down with it, and the "MVP" scene
// built after it claims that match once, shows the claimed position and prizes, and claims nothing when it
// is entered again outside a room. The share writes a PNG of the screen and keeps only the newest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/scenes/PostGameScenes.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/render/Screen.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/BoxRewards.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/flow/RoomController.hpp"
#include "match/postgame/PostGameClaim.hpp"
#include "match/postgame/PostGameResults.hpp"
#include "match/postgame/ShareMVPService.hpp"
#include "match/world/Turret.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace {

using namespace matchtest;
using localbackend::rooms::match::HitDamage;
using zk::payload::IntAt;

constexpr int kBaseDefense = 3;

// Counts inventory entries with this id, not an amount stored in an entry. A user without an
// inventory counts as 0. The tests compare the count before and after a claim, so they do not
// depend on what the user starts with.
std::size_t ItemsOf(const localbackend::GameState& state, const std::string& user, int itemId) {
    auto inventory = state.Inventory(user);
    if (!inventory) return 0;
    return static_cast<std::size_t>(std::count_if(inventory->items.begin(), inventory->items.end(),
                                                  [itemId](const auto& item) { return item.id == itemId; }));
}

// Plays a match through its stages with two clients, a on team 0 and b on team 1. The order
// matters: Play, then LoadMap so that the bases exist, ShootBaseDown, EndMatch, and for the claim
// tests LoadMvp. The remaining helpers read the resulting scene by object path or count what
// reached the backend.
class PostGameTest : public TwoPlayerFixture {
protected:
    void SetUp() override {
        TwoPlayerFixture::SetUp();
        // The item names outlive the scenes, as the loading scene's do.
        LoadScene("Boot", [](engine::Scene& boot) {
            engine::GameObject& names = boot.CreateGameObject("ItemNames");
            names.AddComponent<zk::Zentrik::ItemNames>();
            engine::DontDestroyOnLoad(names);
        });
        // RoomController receives a bare pointer to a's client, so TearDown clears it before the
        // base fixture is torn down.
        zk::RoomController::SetClient(&a->room.client);
        m_Listener = zk::NotificationBridge::Instance().Listen(zk::NotificationBridge::Listener(
            [this](const std::string& title, const std::string& message, std::optional<bool>,
                   const zk::NotificationActionPtr&) { notices.push_back(title + ": " + message); }));
    }
    void TearDown() override {
        // The listener captures this fixture and the bridge is a shared instance, so it has to be
        // removed before the fixture goes away.
        zk::NotificationBridge::Instance().Unlisten(m_Listener);
        zk::RoomController::SetClient(nullptr);
        TwoPlayerFixture::TearDown();
    }

    // Services both clients and steps a frame, until the condition holds.
    bool Run(const std::function<bool()>& condition) {
        // Both clients are serviced on each pass, since tests wait for events on a's side as well
        // as b's. The engine steps after them, so messages received in a pass are there before
        // that frame runs.
        return roomtest::PumpUntil(
            [this] {
                a->room.client.Service();
                b->room.client.Service();
                Engine().Step(kFrame);
            },
            condition);
    }

    // The map's part of a base-defense match: the match's event handler fed by a's client and both bases.
    void LoadMap() {
        LoadScene("Map", [this](engine::Scene& map) {
            engine::GameObject& events = map.CreateGameObject("Events");
            // The object is inactive while the handler is added, so the client is already set when
            // the object is activated.
            events.SetActive(false);
            events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
            events.SetActive(true);
            for (int team = 0; team < 2; ++team) {
                engine::GameObject& base = map.CreateGameObject(team == 0 ? "BaseA" : "BaseB");
                // Stored by team number, so bases[0] belongs to a's side and bases[1] to b's.
                bases[team] = &zk::AddTurretBase(base, team, 970 + team);
            }
        });
    }

    // a's crossbow, at its fastest with a's largest extra damage, takes b's base (team 1) down.
    void ShootBaseDown() {
        // Taken from b's client and copied, so the weapon id and team used below stay the same
        // while events keep arriving. The check for team 0 matters because the shots are meant to
        // land on the base of team 1.
        const RoomArray aRecord = *Record(*b, a->userId);
        ASSERT_EQ(IntAt(aRecord, zk::CharacterSlot::Team), 0);
        // Sent before the first shot, because the damage per hit below is worked out with this
        // maximum. Without it the computed number of hits would be too small to bring the base
        // down.
        a->Send(zk::ExtraDamageEvent(a->userId, rules->amounts.maxExtraDamage));
        const auto* crossbow = rules->Weapon("03");
        const float perHit =
            HitDamage(*crossbow, 0.8f, 1, rules->amounts.maxExtraDamage, 0, rules->amounts.maxMultiplier);
        // Rounded up, because a partial hit cannot be fired: a base of 1000 at 300 a hit would
        // need 4 shots, not 3.33.
        const auto hits = static_cast<std::size_t>(std::ceil(rules->amounts.baseHealth / perHit));
        const auto volley = static_cast<std::size_t>(rules->fire.burstShots);
        // Shots go out in bursts of at most one volley. With 7 hits and a volley of 3, the rounds
        // send 3, 3 and 1. The inner loop raises both counters, so `sent` is the running total.
        for (std::size_t sent = 0; sent < hits;) {
            for (std::size_t i = 0; i < volley && sent < hits; ++i, ++sent)
                a->Send(zk::PlayerHitted(a->userId, "", WeaponId(aRecord, 1), 0.8f, 1.0f));
            // Waits until the server has confirmed as many hits as were sent in total. A refused
            // shot thus fails here, with the count in the message, and not later as a base that
            // never falls.
            ASSERT_TRUE(Run([&] { return a->Count(S2C::BaseDamaged) >= sent; })) << sent;
            // Moves the test clock past whichever is longer, the reload or the time the server's
            // rate allowance demands for a volley, plus a small margin. For a volley of 3 at 0.1 s
            // and an allowance of 1.5 the second is 0.2 s, so a reload of 1 s would decide.
            clock.Advance(std::max<double>(rules->fire.reloadSeconds, static_cast<double>(volley) * crossbow->fireRate /
                                                                          rules->fire.rateAllowance) +
                          0.01);
        }
    }

    void EndMatch() {
        ASSERT_TRUE(Run([&] { return a->Count(S2C::MatchEnding) >= 1 && b->Count(S2C::MatchEnding) >= 1; }));
        // Advanced only after both clients have heard that the match is ending, so that the
        // countdown has begun before the clock jumps over it.
        clock.Advance(rules->timing.decidedCountdown);
        ASSERT_TRUE(Run([&] { return a->Count(S2C::MatchEnded) >= 1 && b->Count(S2C::MatchEnded) >= 1; }));
    }

    // Splits the path at its first slash: for "Canvas/MVP/Nickname" the root Canvas is looked up
    // among the game objects and "MVP/Nickname" below its transform. A path without a slash names
    // a root. Returns null when either part is not found.
    static engine::GameObject* Find(const std::string& path) {
        const std::size_t slash = path.find('/');
        engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        engine::Transform* found = root->GetTransform().Find(path.substr(slash + 1));
        return found ? &found->GetGameObject() : nullptr;
    }
    // A missing object and a hidden one both give false. A parent that is switched off hides the
    // object too, since the whole hierarchy is asked.
    static bool Shown(const std::string& path) {
        engine::GameObject* object = Find(path);
        return object && object->ActiveInHierarchy();
    }
    static std::string Text(const std::string& path) {
        engine::GameObject* object = Find(path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : std::string("<none>");
    }
    // The texts of the reward copies shown, "name amount".
    static std::vector<std::string> ShownRewards() {
        std::vector<std::string> out;
        engine::GameObject* list = Find("Canvas/Rewards");
        if (!list) return out;
        for (std::size_t i = 0; i < list->GetTransform().ChildCount(); ++i) {
            engine::GameObject& row = list->GetTransform().GetChild(i)->GetGameObject();
            // Tests the row's own flag, not the hierarchy's, so the rows are listed even if a
            // parent of the list is hidden.
            if (!row.ActiveSelf()) continue;
            auto text = [&](const char* name) {
                engine::Transform* t = row.GetTransform().Find(name);
                auto* label = t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
                return label ? label->GetText() : std::string("?");
            };
            out.push_back(text("Name") + " " + text("Amount"));
        }
        return out;
    }
    std::size_t ClaimRequests() const {
        std::size_t n = 0;
        // The comparison adds 1 for each matching request and 0 for the others. Refused or failed
        // claims would count as well, because requests are counted and not answers.
        for (const localbackend::Request& r : GameRequests()) n += r.path == "/match/claimv2";
        return n;
    }
    // Looked up on each call, because every LoadMvp builds a new scene with its own Services. Null
    // until that object exists, so waiting conditions test the pointer first.
    zk::ClaimMatchService* Claim() {
        engine::GameObject* services = engine::GameObject::Find("Services");
        return services ? services->GetComponent<zk::ClaimMatchService>() : nullptr;
    }
    void LoadMvp() { LoadScene("MVP", content::BuildMvpScene); }

    // Null until LoadMap fills them. They point into the Map scene, so they are for use only until
    // another scene is loaded.
    std::array<zk::TurretController*, 2> bases{};
    std::vector<std::string> notices;

private:
    zk::NotificationBridge::ListenerId m_Listener = 0;
};

TEST_F(PostGameTest, ABaseShotToZeroEndsTheMatchAndEveryCopyOfTheBaseGoesDown) {
    Play(kBaseDefense, {a.get(), b.get()});
    LoadMap();
    // Taken before the shooting, while the weapon still exists. The reference tests false once its
    // object is destroyed, which the wait below uses.
    engine::Ref<engine::GameObject> gun(&bases[1]->weapon->GetGameObject());
    ShootBaseDown();
    EndMatch();
    // Waits for the base's copy in the scene, which follows the server's events and need not be up
    // to date as soon as the match has ended.
    ASSERT_TRUE(Run([&] { return bases[1]->m_Health == 0 && !gun; }));
    EXPECT_EQ(bases[0]->m_Health, zk::Base::kFullHealth);  // the shooter's own base took nothing
    EXPECT_FALSE(bases[1]->Alive());
    // The first value of the event differs by receiver: it is that player's own place counted from
    // 0, so the winner a reads 0 and b reads 1.
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnded), 0), 0);
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnded), 0), 1);
}

TEST_F(PostGameTest, BaseEventsForAnUnknownTeamAreALogLineAndChangeNoBase) {
    Play(kBaseDefense, {a.get(), b.get()});
    LoadMap();
    engine::GameObject* events = engine::GameObject::Find("Events");
    ASSERT_TRUE(events);
    // The event goes straight into the handler without passing through the server. Its fourth
    // value is the team, and only teams 0 and 1 have bases. The damage is not zero, so a handler
    // that fell back to one of the bases would show up in the health checks.
    events->GetComponent<zk::NetworkEventHandler>()->OnEvent(
        S2C::BaseDamaged,
        RoomValue{RoomArray{RoomValue{500.0f}, RoomValue{1.0f}, RoomValue{a->userId}, RoomValue{std::int32_t{7}},
                            RoomValue{std::string("500")}}},
        0);
    Frames(2);
    EXPECT_EQ(bases[0]->m_Health, zk::Base::kFullHealth);
    EXPECT_EQ(bases[1]->m_Health, zk::Base::kFullHealth);
    EXPECT_TRUE(Logged("names team 7, which has no base"));
}

TEST_F(PostGameTest, TheClaimPaysOnceShowsThePositionAndPrizesAndIsNotMadeAgainOutsideTheRoom) {
    const std::string match = Play(kBaseDefense, {a.get(), b.get()});
    LoadMap();
    ShootBaseDown();
    EndMatch();
    As(*a);
    // The teams the map's recorder keeps at the match's end from the characters (not built here): those of
    // the records the server sent.
    for (const RoomArray& r : a->Of(S2C::PlayerReceived))
        zk::PostGameTeamsRecorder::LastTeams[RecordUser(r)] = IntAt(r, zk::CharacterSlot::Team);
    // Counted before the scene loads, because loading it is what starts the claim.
    const std::size_t boxes = ItemsOf(*state, a->userId, 7);
    LoadMvp();
    EXPECT_EQ(zk::PostGameService::RoomId, match);
    // The claim is answered asynchronously, and Finished says only that it is over. Whether it
    // succeeded is asked separately with Claimed.
    ASSERT_TRUE(UntilIo([&] { return Claim() && Claim()->Finished(); }));
    ASSERT_TRUE(Claim()->Claimed());
    EXPECT_FALSE(a->room.client.InRoom());  // the scene left the match's room
    // a's side won: the first place's medal and the victory, and the winner's prizes.
    EXPECT_TRUE(Shown("Canvas/Position/Medal0"));
    EXPECT_FALSE(Shown("Canvas/Position/Medal1"));
    EXPECT_TRUE(Shown("Canvas/Position/Victory"));
    EXPECT_FALSE(Shown("Canvas/Position/Defeat"));
    EXPECT_FALSE(Shown("Canvas/Position/Tie"));
    std::vector<std::string> expected;
    for (const auto& prize : rules->prizes.winner) {
        char amount[32];
        // The %g format drops trailing zeros, so an amount of 1 reads "1" and 2.5 reads "2.5",
        // matching the labels on screen.
        std::snprintf(amount, sizeof amount, "%g", static_cast<double>(prize.amount));
        expected.push_back(zk::Zentrik::ItemNames::GetFromSingleton(prize.itemId).I18Label() + " " + amount);
    }
    EXPECT_EQ(ShownRewards(), expected);
    // The backend's own inventory has to grow by exactly one, so the prize was paid there and not
    // merely displayed.
    EXPECT_EQ(ItemsOf(*state, a->userId, 7), boxes + 1);
    auto pooled = zk::SharedData<zk::Zentrik::PooledPrizes>::Instance().GetStored(zk::SharedDataKeys::PooledPrizes);
    ASSERT_TRUE(pooled);
    EXPECT_EQ(pooled->size(), rules->prizes.winner.size());
    EXPECT_EQ(ClaimRequests(), 1u);

    // The podium shows a's team with a on the main place, and the best player's card.
    auto* results = engine::GameObject::Find("Services")->GetComponent<zk::GetMatchResultsService>();
    // The podium and the best player's card are waited for together, since either may be ready
    // first.
    ASSERT_TRUE(UntilIo([&] { return results->Placed() && Shown("Canvas/MVP"); }));
    // The expected values are read from the backend's store, so the checks hold whatever
    // statistics the match produced.
    const std::optional<zk::MatchPlayerData> card = store->Card(match, a->userId);
    const std::optional<zk::MatchPlayerData> best = store->Mvp(match);
    ASSERT_TRUE(card && best);
    EXPECT_EQ(results->GetCurrentTeam(), 0);
    EXPECT_EQ(results->GetTeamCount(), 2);
    EXPECT_EQ(Text("Canvas/Podium/Main/Nickname"), card->nickname);
    EXPECT_EQ(Text("Canvas/Podium/Main/Damage"), std::to_string(card->damage));
    // The label counts from 1 while the team number counts from 0, so team 0 is shown as "Team 1".
    EXPECT_EQ(Text("Canvas/Podium/Team"), "Team 1");
    EXPECT_EQ(Text("Canvas/MVP/Nickname"), best->nickname);
    EXPECT_EQ(Text("Canvas/MVP/Kills"), std::to_string(best->kills));
    // The other team, then round again to the first.
    results->NextTeam();
    // The team number is part of the condition, so a podium still placed for the former team does
    // not end the wait.
    ASSERT_TRUE(UntilIo([&] { return results->Placed() && results->GetCurrentTeam() == 1; }));
    EXPECT_EQ(Text("Canvas/Podium/Team"), "Team 2");
    results->NextTeam();
    ASSERT_TRUE(UntilIo([&] { return results->Placed() && results->GetCurrentTeam() == 0; }));
    EXPECT_EQ(Text("Canvas/Podium/Main/Nickname"), card->nickname);

    // A player past its first match who leads no team may start the next one from here.
    EXPECT_TRUE(Shown("Canvas/Play"));
    EXPECT_TRUE(Find("Canvas/Play")->GetComponent<engine::Button>()->IsInteractable());

    // Entered again outside a room: nothing is claimed, and the player is told. (Marked new again, the
    // player is not offered the next match.)
    state->EditProfile(a->userId, [](zk::ProfileHttpResponseData& p) { p.profile.isNew = true; });
    // Emptied so that the single notice expected below can come only from the second visit.
    notices.clear();
    LoadMvp();
    // The Play button disappears once the edited profile has taken effect, which makes it a usable
    // sign that the new scene has done its reading.
    EXPECT_TRUE(UntilIo([&] { return !Shown("Canvas/Play"); }));
    ASSERT_TRUE(Claim());
    EXPECT_TRUE(Claim()->Finished());
    // A few more frames give a late claim or a second notice time to appear before the counts are
    // checked.
    Frames(5);
    EXPECT_EQ(ClaimRequests(), 1u);
    EXPECT_EQ(ItemsOf(*state, a->userId, 7), boxes + 1);
    EXPECT_TRUE(ShownRewards().empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("nothing was claimed"), std::string::npos);
}

// How the backend answers the claims: how many server errors (500) come first, whether the answer after
// them is a refusal that no retry mends (400) or an answer that does not read, how many requests the client makes and
// whether it shows the claim or tells the player it failed.
struct FlakyClaim {
    const char* name;
    int serverErrors;
    bool thenRefused;
    bool thenUnreadable;
    // The total number of requests, the first included. Three lasting server errors give 3, so the
    // client stops after its third try; a refusal or an unreadable answer gives 1, as neither is
    // tried again.
    int requests;
    bool claimed;
};

// GoogleTest picks this up by argument lookup and prints the case's name in failures in place of
// the struct's raw bytes.
void PrintTo(const FlakyClaim& c, std::ostream* os) { *os << c.name; }

class PostGameClaimFaultTest : public PostGameTest, public ::testing::WithParamInterface<FlakyClaim> {};

TEST_P(PostGameClaimFaultTest, APassingFailureIsTriedAgainAndALastingOneIsTold) {
    const FlakyClaim c = GetParam();
    const std::string match = Play(kBaseDefense, {a.get(), b.get()});
    LoadMap();
    ShootBaseDown();
    EndMatch();
    As(*a);
    int answered = 0;
    backend.Script("POST", "/match/claimv2", [&answered, &match, c, this](const localbackend::Request&) {
        // The counter is compared before it is raised. With one server error, the first request
        // sees 0 < 1 and gets the 500, while the second sees 1 < 1 and falls through to the
        // answers below.
        if (answered++ < c.serverErrors)
            return localbackend::Response::Json(500, R"({"statusCode":500,"success":false,"message":"busy"})");
        if (c.thenRefused)
            return localbackend::Response::Json(400, R"({"statusCode":400,"success":false,"message":"claimed"})");
        // The outer brace is never closed, so the body is not valid JSON although the status says
        // 200. This covers a failure that the status alone does not reveal.
        if (c.thenUnreadable) return localbackend::Response::Json(200, R"({"statusCode":200,"data":{"prizes":7})");
        // Pays through the real store, so the inventory check below also holds for a claim that
        // succeeds on its second try.
        return localbackend::RecordResponse(store->Claim(match, a->userId).data);
    });
    const std::size_t boxes = ItemsOf(*state, a->userId, 7);
    LoadMvp();
    // Uses a larger limit than the other waits, which leaves room for the repeated requests.
    ASSERT_TRUE(UntilIo([&] { return Claim() && Claim()->Finished(); }, 20000));
    EXPECT_EQ(answered, c.requests);
    EXPECT_EQ(static_cast<bool>(Claim()->Claimed()), c.claimed);
    EXPECT_EQ(Shown("Canvas/Position/Victory"), c.claimed);
    EXPECT_EQ(ItemsOf(*state, a->userId, 7), boxes + (c.claimed ? 1 : 0));
    if (c.claimed) {
        EXPECT_TRUE(notices.empty());
    } else {
        EXPECT_TRUE(Logged("[postgame] the claim of match " + match + " failed"));
        // One notice is expected even after three failed requests: the player hears of the final
        // outcome, not of each try.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("could not be claimed"), std::string::npos);
    }
}

// The columns follow the struct: server errors first, then refused, unreadable, requests made and
// claimed. The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Answers, PostGameClaimFaultTest,
                         ::testing::Values(FlakyClaim{"OneServerError", 1, false, false, 2, true},
                                           FlakyClaim{"ServerErrorsThatLast", 3, false, false, 3, false},
                                           FlakyClaim{"ARefusal", 0, true, false, 1, false},
                                           FlakyClaim{"AnAnswerThatDoesNotRead", 0, false, true, 1, false}),
                         [](const ::testing::TestParamInfo<FlakyClaim>& p) { return p.param.name; });

TEST_F(PostGameTest, AResultsListNamingPlayersTheMatchDidNotHaveShowsTheRest) {
    const std::string match = Play(kBaseDefense, {a.get(), b.get()});
    LoadMap();
    ShootBaseDown();
    EndMatch();
    As(*a);
    for (const RoomArray& r : a->Of(S2C::PlayerReceived))
        zk::PostGameTeamsRecorder::LastTeams[RecordUser(r)] = IntAt(r, zk::CharacterSlot::Team);
    // The backend's list of team 0 names a stranger first, then the real players.
    backend.Script("GET", "/match/results/:matchId/:team", [&match, this](const localbackend::Request& request) {
        std::vector<zk::MatchPlayerData> team = *store->Team(match, std::stoi(request.params.at("team")));
        // Copied from a real entry so that all other fields are plausible and only the identity is
        // unknown. Put in front, it would take the main place if the client simply used the first
        // entry.
        zk::MatchPlayerData stranger = team.front();
        stranger.userId = "stranger";
        stranger.nickname = "Stranger";
        team.insert(team.begin(), stranger);
        return localbackend::RecordResponse(zk::MatchResultData{team});
    });
    LoadMvp();
    auto* results = engine::GameObject::Find("Services")->GetComponent<zk::GetMatchResultsService>();
    ASSERT_TRUE(UntilIo([&] { return results->Placed() && Shown("Canvas/Podium/Main"); }));
    EXPECT_EQ(Text("Canvas/Podium/Main/Nickname"), store->Card(match, a->userId)->nickname);
    for (int i = 0; i < 4; ++i) {
        const std::string card = "Canvas/Podium/Card" + std::to_string(i);
        // Only the cards on show are checked, since a small team need not fill all four.
        if (Shown(card)) {
            EXPECT_NE(Text(card + "/Nickname"), "Stranger");
        }
    }
    EXPECT_TRUE(Logged("name stranger, who did not play it"));
}

TEST_F(PostGameTest, TheShareWritesAPngOfTheScreenAndRemovesEarlierShares) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zk-share-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Application::SetPersistentDataPath(folder.string());
    // This name has the form of an earlier share and must be gone afterwards, while keep.txt does
    // not and must survive.
    std::ofstream(folder / "screenshot2020-01-01_00-00-00.png") << "old";
    std::ofstream(folder / "keep.txt") << "not a share";
    // The test keeps its own pointer to the sheet, so it can read what was shared after the
    // service has used it.
    auto sheet = std::make_shared<engine::StandInShareSheet>();
    engine::Sdk::Install(sheet);
    engine::Screen::SetResolution(64, 48);
    EmptyScene();
    auto& share = engine::GameObject::Create("Share").AddComponent<zk::ShareMVPService>();
    share.message = "look";
    share.TakeScreenshot();
    ASSERT_TRUE(Until([&] { return share.Shared() == 1; }));
    const std::vector<std::filesystem::path> files = zk::ShareMVPService::ShareFiles(folder);
    // Exactly one file means both that the new picture was written and that the old one was
    // removed.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "keep.txt"));
    ASSERT_EQ(sheet->Shared().size(), 1u);
    EXPECT_EQ(sheet->Shared()[0].subject, "I am the Zentrik MVP!");
    EXPECT_EQ(sheet->Shared()[0].text, "look");
    EXPECT_EQ(std::filesystem::path(sheet->Shared()[0].filePath), files[0]);
    // A real PNG of the screen's size: the signature, then IHDR's width and height.
    std::ifstream in(files[0], std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The reads below go up to index 23, so this check has to come first.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes[0], 0x89);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // PNG stores its numbers with the highest byte first: the bytes 0, 0, 0, 64 give 64. The width
    // starts at 16, after 8 bytes of signature, 4 of chunk length and 4 of chunk type, and the
    // height follows at 20.
    auto be32 = [&](std::size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 64);
    EXPECT_EQ(be32(20), 48);
    std::filesystem::remove_all(folder);
    // The null pointer is typed so that it addresses the share sheet, and installing it takes this
    // test's sheet out again.
    engine::Sdk::Install(std::shared_ptr<engine::ShareSheet>());
}

}  // namespace
