// What the match logic writes and tells beside the match events, over real room clients: the room's mode
// ("gm") and size ("maxPlayers") in every room, also one a client made; each player's team ("PlayerTeam")
// before its character is made, and its debuff ("debuffStatus") from the debuff reports for their time;
// PlayerEntered (50) once a player's character is on every client; Feedback lines; an ultimatum that keeps
// its character standing at 1 health.
#include <gtest/gtest.h>

#include "MatchServerSupport.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using engine::rooms::RoomMap;
using zk::payload::IntAt;
using zk::payload::StringAt;

constexpr int kTeams = 2;  // 3 vs 3
constexpr int kDeathmatch = 7;
constexpr std::uint8_t kPlayerEntered = zk::ClientToClientServerCodes::PlayerEntered;

// A property as this client sees it: the room's (actor 0) or a player's; empty when it has none.
RoomValue PropertyOf(const Player& viewer, int actor, const std::string& key) {
    const engine::rooms::Room* room = viewer.room.client.CurrentRoom();
    if (!room) return {};
    const RoomMap* props = &room->customProperties;
    if (actor != 0) {
        const engine::rooms::Player* p = room->GetPlayer(actor);
        if (!p) return {};
        props = &p->customProperties;
    }
    auto it = props->find(key);
    return it == props->end() ? RoomValue{} : it->second;
}

class PropertyTest : public TwoPlayerFixture {
protected:
    void Start(int mode) {
        match = Play(mode, {a.get(), b.get()});
        aRecord = *Record(*b, a->userId);
        bRecord = *Record(*a, b->userId);
    }
    bool Debuff(const Player& viewer, const Player& of, std::int32_t value) {
        return Pump({a.get(), b.get()},
                    [&] { return PropertyOf(viewer, of.Actor(), "debuffStatus") == RoomValue{value}; });
    }

    std::string match;
    RoomArray aRecord;
    RoomArray bRecord;
};

TEST_F(PropertyTest, TheRoomsModeAndSizeAndEachPlayersTeamAreThereBeforeItsCharacter) {
    const std::string id = Queue(*a, kTeams);
    ASSERT_EQ(Queue(*b, kTeams), id);
    ASSERT_TRUE(Join(*a, id));
    ASSERT_TRUE(Join(*b, id));
    for (Player* p : {a.get(), b.get()}) {
        PlayerLoads(*p);
        ASSERT_TRUE(AwaitEvents({p}, S2C::InstantiatePlayerEvent));
        // The team arrived before the character it colours.
        const RoomArray own = p->Of(S2C::InstantiatePlayerEvent).front();
        EXPECT_EQ(PropertyOf(*p, p->Actor(), "PlayerTeam"), RoomValue{IntAt(own, zk::CharacterSlot::Team)});
        EXPECT_EQ(PropertyOf(*p, p->Actor(), "debuffStatus"), RoomValue{0});
    }
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return PropertyOf(*a, b->Actor(), "PlayerTeam") == RoomValue{1}; }));
    EXPECT_EQ(PropertyOf(*b, a->Actor(), "PlayerTeam"), RoomValue{0});
    for (Player* p : {a.get(), b.get()}) {
        EXPECT_EQ(PropertyOf(*p, 0, "gm"), RoomValue{rules->Mode(kTeams).gameMode});
        EXPECT_EQ(PropertyOf(*p, 0, "maxPlayers"), RoomValue{rules->Mode(kTeams).places});
    }
}

TEST_F(PropertyTest, ARoomAClientMadeGetsItsModeAndSizeToo) {
    struct Case {
        const char* name;
        RoomMap props;
        int capacity;
        std::int32_t gm;
        std::int32_t maxPlayers;
    };
    const std::vector<Case> cases = {
        {"a deathmatch room for two", {{"gm_id", RoomValue{kDeathmatch}}}, 2, 7, 2},
        {"a 3 vs 3 room of any size", {{"gm_id", RoomValue{kTeams}}}, 0, 3, 6},
        {"a room without a mode plays the fallback", {}, 0, 7, 4},
        {"a room whose \"gm\" is wrong", {{"gm_id", RoomValue{kTeams}}, {"gm", RoomValue{7}}}, 10, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::rooms::RoomOptions options;
        options.customProperties = c.props;
        options.maxPlayers = c.capacity;
        const std::string name = std::string("made-") + std::to_string(&c - cases.data());
        ASSERT_TRUE(a->room.client.CreateRoom(name, options));
        ASSERT_TRUE(Pump({a.get()}, [&] {
            return PropertyOf(*a, 0, "gm") == RoomValue{c.gm} &&
                   PropertyOf(*a, 0, "maxPlayers") == RoomValue{c.maxPlayers};
        }));
        const std::size_t lefts = static_cast<std::size_t>(std::count(a->room.log.begin(), a->room.log.end(), "left"));
        a->room.client.LeaveRoom();
        ASSERT_TRUE(Pump({a.get()}, [&] {
            return static_cast<std::size_t>(std::count(a->room.log.begin(), a->room.log.end(), "left")) > lefts &&
                   a->room.client.IsConnectedAndReady();
        }));
    }
}

TEST_F(PropertyTest, EachPlayersCharacterIsAnnouncedToTheOthersOnceItIsOperative) {
    Start(kDeathmatch);
    for (auto [to, about] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}}) {
        std::vector<RoomArray> entered = to->Of(kPlayerEntered);
        ASSERT_EQ(entered.size(), 1u);
        ASSERT_TRUE(zk::ReadPlayerEntered(RoomValue{entered[0]}));
        EXPECT_EQ(StringAt(entered[0], 1), about->userId);
    }
}

TEST_F(PropertyTest, DeathsAndDeparturesAreToldInTheFeedbackList) {
    Start(kDeathmatch);
    for (int i = 0; i < 3; ++i) a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::Feedback));
    const std::string aNick = StringAt(aRecord, zk::CharacterSlot::Nickname);
    const std::string bNick = StringAt(bRecord, zk::CharacterSlot::Nickname);
    EXPECT_EQ(StringAt(b->Last(S2C::Feedback), 0), aNick + " eliminated " + bNick);
    const std::string bot = Bots(*a).front();
    a->Send(zk::PlayerDeath(bot));  // a death zone: the world's kill
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::Feedback, 2));
    EXPECT_EQ(StringAt(b->Last(S2C::Feedback), 0),
              StringAt(*Record(*b, bot), zk::CharacterSlot::Nickname) + " was eliminated");
    b->room.client.LeaveRoom();
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::Feedback, 3));
    EXPECT_EQ(StringAt(a->Last(S2C::Feedback), 0), bNick + " left the match");
    EXPECT_FALSE(serverLog.Has("refused"));
}

TEST_F(PropertyTest, ADebuffStaysInTheVictimsStatusForItsTimeOrUntilItIsCleared) {
    Start(kDeathmatch);
    // A weapon ultimate's hit names the victim by its character's view: b's client made b's character (its
    // client layer's creation, cached by the room).
    const std::int32_t bView = b->Actor() * engine::rooms::kViewIdsPerActor + 1;
    engine::rooms::RoomClientTestAccess::Raise(
        b->room.client, engine::rooms::EventCode::Instantiation,
        RoomValue{RoomMap{{engine::rooms::NetParam::Key, RoomValue{"Character"}},
                          {engine::rooms::NetParam::Views, RoomValue{RoomArray{RoomValue{bView}}}},
                          {engine::rooms::NetParam::Data, RoomValue{bRecord}}}},
        {engine::rooms::ReceiverGroup::Others, {}, engine::rooms::EventCaching::AddToRoomCache});
    ASSERT_TRUE(Handled(*b, {a.get()}));
    a->Send(zk::DebuffPlayerEvent("", bView, 1));  // poison, from the attacker's client
    ASSERT_TRUE(Debuff(*a, *b, 1));
    ASSERT_TRUE(Debuff(*b, *b, 1));
    clock.Advance(rules->timing.debuffSeconds[1] - 0.5);
    Settle({a.get(), b.get()});
    EXPECT_EQ(PropertyOf(*b, b->Actor(), "debuffStatus"), RoomValue{1});
    clock.Advance(0.5);
    ASSERT_TRUE(Debuff(*b, *b, 0));

    // A fire zone: b's own client reports it by user id while b stands in it, and clears it on the way out.
    b->Send(zk::DebuffPlayerEvent(b->userId, bView, 2));
    ASSERT_TRUE(Debuff(*a, *b, 2));
    b->Send(zk::DebuffPlayerEvent(b->userId, bView, 0));
    ASSERT_TRUE(Debuff(*a, *b, 0));
    // A newer debuff is not cut short by an older one's end.
    b->Send(zk::DebuffPlayerEvent(b->userId, bView, 2));
    ASSERT_TRUE(Debuff(*a, *b, 2));
    clock.Advance(rules->timing.debuffSeconds[2] - 1);
    a->Send(zk::DebuffPlayerEvent(b->userId, bView, 4));  // a rail gun ultimate of a's names b
    ASSERT_TRUE(Debuff(*b, *b, 4));
    clock.Advance(1);
    Settle({a.get(), b.get()});
    EXPECT_EQ(PropertyOf(*b, b->Actor(), "debuffStatus"), RoomValue{4});

    b->Send(zk::DebuffPlayerEvent(a->userId, 0, 9));
    b->Send(zk::DebuffPlayerEvent("", 4242, 1));
    a->Send(zk::DebuffPlayerEvent(Bots(*a).front(), 0, 1));  // a bot has no status to show: nothing
    ASSERT_TRUE(Handled(*b, {a.get()}));
    ASSERT_TRUE(Handled(*a, {b.get()}));
    const std::string prefix =
        "[match] room " + match + ": actor " + std::to_string(b->Actor()) + ": DebuffPlayerEvent (127) refused: ";
    EXPECT_TRUE(serverLog.Has(prefix + "debuff 9 is not one of 0 to 6"));
    EXPECT_TRUE(serverLog.Has(prefix + "view 4242 is no character's"));
    EXPECT_EQ(serverLog.Count("refused"), 2u);
    EXPECT_EQ(PropertyOf(*a, a->Actor(), "debuffStatus"), RoomValue{0});
}

TEST_F(PropertyTest, AnUltimatumKeepsItsCharacterStandingAtOneHealthUntilItEnds) {
    Start(kDeathmatch);
    const std::string crossbow = WeaponId(aRecord, 1);
    auto bDamages = [&] {
        std::vector<zk::PlayerDamaged::Payload> out;
        for (const RoomArray& d : b->Of(S2C::PlayerDamaged))
            if (StringAt(d, 3) == b->userId) out.push_back(*zk::PlayerDamaged::Read(d));
        return out;
    };
    // Two critical crossbow hits take b's shield and all but 1 of its health.
    for (int i = 0; i < 2; ++i) a->Send(zk::PlayerHitted(a->userId, b->userId, crossbow, 0.8f, 1.0f));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return bDamages().size() == 2; }));
    EXPECT_EQ(bDamages().back().m_FormattedHealth, "1");
    b->Send(zk::UltimatumPlayer(b->userId, true));
    ASSERT_TRUE(Handled(*b, {a.get()}));
    a->Send(zk::PlayerHitted(a->userId, b->userId, crossbow, 0.8f, 1.0f));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return bDamages().size() == 3; }));
    EXPECT_EQ(bDamages().back().m_AppliedDamage, 0.0f);
    EXPECT_EQ(bDamages().back().m_FormattedHealth, "1");
    EXPECT_EQ(b->Count(S2C::PlayerDied), 0u);
    // Its end (false) lets the next hit kill.
    b->Send(zk::UltimatumPlayer(b->userId, false));
    ASSERT_TRUE(Handled(*b, {a.get()}));
    clock.Advance(rules->fire.reloadSeconds + 1);
    a->Send(zk::PlayerHitted(a->userId, b->userId, crossbow, 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDied));

    // An ultimatum whose end never comes ends by itself. (The bot is a's: a's client reports for it.)
    const std::string bot = Bots(*a).front();
    a->Send(zk::UltimatumPlayer(bot, true));
    ASSERT_TRUE(Handled(*a, {b.get()}));
    clock.Advance(rules->timing.ultimatumSeconds);
    for (int i = 0; i < 3; ++i) a->Send(zk::PlayerHitted(a->userId, bot, crossbow, 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::PlayerDied, 2));
    EXPECT_EQ(StringAt(a->Last(S2C::PlayerDied), 1), bot);
    EXPECT_FALSE(serverLog.Has("refused"));
}

}  // namespace
