// A whole deathmatch against the local backend: two players queue through the REST side, join the room the
// queue names, meet two bots, and play to the end on the room server (arrival, hits, a death and a respawn,
// a heal and a pick-up, scores, the ending countdown, each one's position, CloseRoom); then both claim
// through "/match/claimv2" and get their prizes once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MatchServerSupport.hpp"
#include "backend/HttpException.hpp"
#include "match/PayloadValues.hpp"
#include "match/ServerToClientEvents.hpp"

namespace {

using namespace matchtest;
using localbackend::rooms::match::FormatVital;
using localbackend::rooms::match::HitDamage;
using zk::payload::FloatAt;
using zk::payload::IntAt;
using zk::payload::StringAt;
namespace Slot = zk::CharacterSlot;

constexpr int kDeathmatch = 7;

// Every server event a player received fits the clients' table.
void ExpectReadable(const Player& p) {
    for (const roomtest::ReceivedEvent& e : p.room.events) {
        const zk::PayloadShape* shape = zk::ServerToClientPayloads::Find(e.code);
        if (!shape || e.sender != 0) continue;
        const RoomArray* payload = e.data.Get<RoomArray>();
        ASSERT_TRUE(payload) << shape->name;
        EXPECT_EQ(zk::PayloadFault(*shape, *payload), std::nullopt) << shape->name;
    }
}

std::size_t ItemsOf(const localbackend::GameState& state, const std::string& user, int itemId) {
    auto inventory = state.Inventory(user);
    if (!inventory) return 0;
    return static_cast<std::size_t>(std::count_if(inventory->items.begin(), inventory->items.end(),
                                                  [itemId](const auto& item) { return item.id == itemId; }));
}

class DeathmatchTest : public MatchServerFixture {};

TEST_F(DeathmatchTest, TwoPlayersAndTwoBotsPlayToTheEndAndClaimTheirPrizesOnce) {
    rules->equipFromDrops = false;  // no client places drops here: the pick-up below stands alone
    std::unique_ptr<Player> a = NewPlayer();
    std::unique_ptr<Player> b = NewPlayer();
    zk::APIMatchRepository& matches = Repository();
    matches.SetRoomClient(a->room.client);

    // ---- The queue names one match for both; its room is open on the room server.
    As(*a);
    zk::MatchQueuePtr first = Await(matches.GetMatchQueue(kDeathmatch, nullptr));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Players().empty());
    As(*b);
    zk::MatchQueuePtr second = Await(matches.GetMatchQueue(kDeathmatch, nullptr));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->MatchId(), first->MatchId());
    ASSERT_EQ(second->Players().size(), 1u);  // the players already queued: a
    EXPECT_EQ(second->Players()[0]->UserId(), a->userId);
    EXPECT_EQ(second->Players()[0]->Asset(), "01");  // the model code of the starter character (asset 0 + 1)
    EXPECT_EQ(second->Players()[0]->Skin(), "SX");
    const std::string match = first->MatchId();
    ASSERT_TRUE(Join(*a, match));
    ASSERT_TRUE(Join(*b, match));

    // ---- Arrival: each character's record goes to every client before its InstantiatePlayerEvent.
    PlayerLoads(*a);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::InstantiatePlayerEvent));
    PlayerLoads(*b);
    ASSERT_TRUE(AwaitEvents({b.get()}, S2C::InstantiatePlayerEvent));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return Record(*a, b->userId).has_value(); }));
    EXPECT_TRUE(Bots(*a).empty());  // two of four places taken: the bots wait for the others
    clock.Advance(rules->timing.waitForPlayers);
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return a->Count(S2C::InstantiatePlayerEvent) == 3 && Bots(*b).size() == 2; }));
    const std::vector<std::string> bots = Bots(*a);
    ASSERT_EQ(bots.size(), 2u);

    // A player's own InstantiatePlayerEvent goes to it alone, a bot's to the master client (a); slot 61 names
    // the creator.
    for (Player* p : {a.get(), b.get()}) {
        std::vector<RoomArray> mine = p->Of(S2C::InstantiatePlayerEvent);
        std::set<std::string> created;
        for (const RoomArray& r : mine) created.insert(RecordUser(r));
        std::set<std::string> expected{p->userId};
        if (p == a.get()) expected.insert(bots.begin(), bots.end());
        EXPECT_EQ(created, expected);
        for (const RoomArray& r : mine) {
            EXPECT_EQ(IntAt(r, Slot::ActorNumber), a->Actor() * (RecordIsBot(r) ? 1 : 0) + p->Actor() * (RecordIsBot(r) ? 0 : 1));
            // The record as the client decodes it.
            zk::CharacterPtr c = zk::Character::fromObject(r);
            EXPECT_EQ(c->UserId(), RecordUser(r));
            EXPECT_EQ(c->Health(), c->MaxHealth());
        }
    }
    for (const std::string& who : {a->userId, b->userId, bots[0], bots[1]}) {
        for (Player* p : {a.get(), b.get()}) {
            int received = p->IndexOf(S2C::PlayerReceived, [&](const RoomArray& r) { return RecordUser(r) == who; });
            EXPECT_GE(received, 0) << who;
            int created = p->IndexOf(S2C::InstantiatePlayerEvent, [&](const RoomArray& r) { return RecordUser(r) == who; });
            if (created >= 0) {
                EXPECT_LT(received, created) << who;
            }
        }
    }
    const RoomArray aRecord = *Record(*b, a->userId);
    const RoomArray bRecord = *Record(*a, b->userId);
    EXPECT_EQ(StringAt(aRecord, Slot::CharacterAsset), "00");
    EXPECT_EQ(StringAt(aRecord, Slot::CharacterAssetObject), "01");
    EXPECT_EQ(StringAt(aRecord, Slot::CharacterSkin), "SX");
    EXPECT_EQ(FloatAt(aRecord, Slot::Health), 100.0f);
    EXPECT_EQ(FloatAt(aRecord, Slot::Shield), 50.0f);
    EXPECT_EQ(StringAt(aRecord, Slot::Weapon(1, Slot::WeaponAsset)), "03");  // the starter secondary: the crossbow
    EXPECT_EQ(IntAt(aRecord, Slot::DefinitionId + 1), 3);
    std::set<std::int32_t> teams;
    for (const RoomArray& r : a->Of(S2C::PlayerReceived)) teams.insert(IntAt(r, Slot::Team));
    EXPECT_EQ(teams.size(), 4u);  // everyone against everyone

    // ---- StartMatch after both are operative on the waiting map; AllPlayersReady after both have the map;
    // AllPlayersOperative after both are operative on it; play after the start countdown.
    a->Send(zk::PlayerOperative(a->userId));
    Settle({a.get(), b.get()});
    EXPECT_EQ(a->Count(S2C::StartMatch), 0u);
    b->Send(zk::PlayerOperative(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::StartMatch));
    a->Send(zk::PlayerReady(a->userId));
    Settle({a.get(), b.get()});
    EXPECT_EQ(a->Count(S2C::AllPlayersReady), 0u);
    b->Send(zk::PlayerReady(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::AllPlayersReady));
    for (Player* p : {a.get(), b.get()}) p->Send(zk::PlayerOperative(p->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::AllPlayersOperative));
    EXPECT_EQ(a->Count(S2C::MatchTimeChanged), 0u);
    clock.Advance(rules->timing.startCountdown);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchTimeChanged));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchTimeChanged), 0), 300);
    EXPECT_EQ(StringAt(a->Last(S2C::MatchTimeChanged), 1), "05:00");
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::DropsSpawned));  // to the master client
    EXPECT_EQ(b->Count(S2C::DropsSpawned), 0u);

    // ---- Hits: a bot's (reported by the master client), then a's crossbow off and on the critical point.
    const auto* crossbow = rules->Weapon("03");
    const auto* smg = rules->Weapon("17");
    const std::string botWeapon = WeaponId(*Record(*a, bots[0]), 0);
    a->Send(zk::PlayerHitted(bots[0], b->userId, botWeapon, 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, 1));
    EXPECT_EQ(FloatAt(b->Last(S2C::PlayerDamaged), 0), HitDamage(*smg, 0, 1, 0, 0, 0.8f));
    EXPECT_EQ(StringAt(b->Last(S2C::PlayerDamaged), 8), FormatVital(50 - smg->damage));  // the shield took it

    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), zk::HitMultiplier(0.5f), 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, 2));
    zk::PlayerDamaged::Payload hit = *zk::PlayerDamaged::Read(b->Last(S2C::PlayerDamaged));
    EXPECT_EQ(hit.m_AppliedDamage, HitDamage(*crossbow, 0.4f, 1, 0, 0, 0.8f));
    EXPECT_EQ(hit.m_AppliedDamage, 72.0f);
    EXPECT_EQ(hit.m_Multiplier, 0.4f);
    EXPECT_EQ(hit.m_FinalDamageText, "72");
    EXPECT_EQ(hit.m_FormattedHealth, "100");  // a positive shield takes a whole hit
    EXPECT_EQ(hit.m_FormattedShield, "0");
    EXPECT_EQ(hit.m_AttackerHashedUserId, IntAt(aRecord, Slot::HashedUserId));
    EXPECT_EQ(hit.m_VictimHashedUserId, IntAt(bRecord, Slot::HashedUserId));

    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), zk::HitMultiplier(0), 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, 3));
    hit = *zk::PlayerDamaged::Read(b->Last(S2C::PlayerDamaged));
    EXPECT_EQ(hit.m_FinalDamageText, "99!");  // 45 x 2.2 on the critical point
    EXPECT_EQ(hit.m_FormattedHealth, "1");
    EXPECT_EQ(b->Count(S2C::PlayerDied), 0u);

    // ---- A death: PlayerDied, both scores, the respawn countdown to b alone, the respawn b asks for. The
    // crossbow has landed its clip (and what an ultimate would add): a reloads first.
    clock.Advance(rules->fire.reloadSeconds);
    a->Send(zk::PlayerHitted(a->userId, b->userId, WeaponId(aRecord, 1), 0.0f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDied));
    zk::PlayerDied::Payload died = *zk::PlayerDied::Read(a->Last(S2C::PlayerDied));
    EXPECT_EQ(died.m_AttackerUserId, a->userId);
    EXPECT_EQ(died.m_VictimUserId, b->userId);
    EXPECT_EQ(died.m_AttackerTeam, IntAt(aRecord, Slot::Team));
    EXPECT_EQ(died.m_VictimHashedUserId, IntAt(bRecord, Slot::HashedUserId));
    ASSERT_TRUE(Pump({a.get(), b.get()}, [&] { return b->Count(S2C::RespawnPlayerCountdown) == 1 && a->Count(S2C::PlayerScoreChanged) >= 2; }));
    EXPECT_EQ(IntAt(b->Last(S2C::RespawnPlayerCountdown), 0), 5);
    auto scoreOf = [](const Player& p, const std::string& user) {
        RoomArray last;
        for (const RoomArray& s : p.Of(S2C::PlayerScoreChanged))
            if (StringAt(s, 0) == user) last = s;
        return last;
    };
    RoomArray aScore = scoreOf(*b, a->userId);
    ASSERT_FALSE(aScore.empty());
    EXPECT_EQ(IntAt(aScore, 1), 1);                                          // kills
    EXPECT_EQ(IntAt(aScore, 3), 216);                                        // damage: 72 + 99 + 45
    EXPECT_EQ(StringAt(aScore, 6), "1");
    EXPECT_EQ(IntAt(scoreOf(*a, b->userId), 2), 1);                          // b's deaths
    for (int s = 4; s >= 0; --s) {
        clock.Advance(1);
        ASSERT_TRUE(AwaitEvents({b.get()}, S2C::RespawnPlayerCountdown, static_cast<std::size_t>(6 - s)));
        EXPECT_EQ(IntAt(b->Last(S2C::RespawnPlayerCountdown), 0), s);
    }
    EXPECT_EQ(a->Count(S2C::RespawnPlayerCountdown), 0u);
    b->Send(zk::PlayerRespawn(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::RespawnPlayer));
    EXPECT_EQ(StringAt(a->Last(S2C::RespawnPlayer), 0), b->userId);
    EXPECT_EQ(IntAt(a->Last(S2C::RespawnPlayer), 1), IntAt(bRecord, Slot::HashedUserId));

    // ---- A heal (health is full again after the respawn; the shield is not) and a weapon pick-up.
    b->Send(zk::HealPlayer(b->userId));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerHealed));
    zk::PlayerHealed::Payload healed = *zk::PlayerHealed::Read(a->Last(S2C::PlayerHealed));
    EXPECT_EQ(healed.m_Health, 0.0f);
    EXPECT_EQ(healed.m_Shield, rules->amounts.pickupShield);
    EXPECT_EQ(healed.m_FormattedHealth, "100");
    EXPECT_EQ(healed.m_FormattedShield, "25");
    b->Send(zk::PlayerEquippedCTS(b->userId, "19", "0420", 0));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerEquipped));
    zk::PlayerEquipped::Payload sniper = *zk::PlayerEquipped::Read(a->Last(S2C::PlayerEquipped));
    EXPECT_EQ(sniper.m_UserId, b->userId);
    EXPECT_EQ(sniper.m_DefinitionId, 19);
    EXPECT_EQ(sniper.m_WeaponName, "SniperRifle");
    EXPECT_EQ(sniper.m_ClipSize, rules->Weapon("19")->clipSize);
    EXPECT_EQ(a->Last(S2C::PlayerEquipped)[14], RoomValue{rules->Weapon("19")->accuracy});  // sent as an int
    EXPECT_EQ(sniper.m_Accuracy, static_cast<float>(rules->Weapon("19")->accuracy));  // and read as a float
    b->Send(zk::PlayerHitted(b->userId, a->userId, sniper.m_WeaponId, 0.8f, 1.0f));
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::PlayerDamaged, 5));
    EXPECT_EQ(FloatAt(a->Last(S2C::PlayerDamaged), 0), 175.0f);  // 70 x 2.5
    EXPECT_EQ(StringAt(a->Last(S2C::PlayerDamaged), 3), a->userId);

    // ---- The clock runs out: MatchEnding from 10 down to 0, then each player's own position, then CloseRoom.
    clock.Advance(300 - rules->fire.reloadSeconds - 5 - 10);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnding));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnding), 0), 10);
    EXPECT_EQ(a->Count(S2C::MatchEnded), 0u);
    clock.Advance(10);
    ASSERT_TRUE(AwaitEvents({a.get(), b.get()}, S2C::MatchEnded));
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnding), 0), 0);
    EXPECT_EQ(a->Count(S2C::MatchEnding), 11u);
    EXPECT_EQ(StringAt(a->Last(S2C::MatchTimeChanged), 1), "00:00");
    EXPECT_EQ(IntAt(a->Last(S2C::MatchEnded), 0), 0);  // a: the one kill
    EXPECT_EQ(IntAt(b->Last(S2C::MatchEnded), 0), 3);  // b: no kill and a death, behind both bots
    EXPECT_EQ(a->Count(S2C::MatchEnded), 1u);
    EXPECT_EQ(a->Count(S2C::CloseRoom), 0u);
    clock.Advance(rules->timing.closeRoom);
    ASSERT_TRUE(AwaitEvents({a.get()}, S2C::CloseRoom));
    Settle({a.get(), b.get()});
    EXPECT_EQ(b->Count(S2C::CloseRoom), 0u);
    ExpectReadable(*a);
    ExpectReadable(*b);
    EXPECT_FALSE(serverLog.Has("refused")) << "nothing legitimate is refused";

    // ---- The REST side pays out the match the room played, once per player.
    const std::size_t boxesBefore = ItemsOf(*state, a->userId, 7);
    As(*a);
    std::shared_ptr<zk::MatchClaimResult> won = Await(matches.Claim(match));
    EXPECT_TRUE(won->ImWinner());
    EXPECT_EQ(won->Position(), 0);
    ASSERT_EQ(won->Rewards()->Items().size(), 2u);
    EXPECT_EQ(won->Rewards()->Items()[0]->ItemId(), 7);
    EXPECT_EQ(won->Rewards()->Items()[0]->ItemName(), "box_hero");
    EXPECT_EQ(won->Rewards()->Items()[1]->ItemAmount(), 2.0f);
    EXPECT_EQ(won->Rewards()->Items()[0]->ItemIndex(), -1);
    EXPECT_EQ(ItemsOf(*state, a->userId, 7), boxesBefore + 1);
    try {
        Await(matches.Claim(match));
        ADD_FAILURE() << "a second claim paid out";
    } catch (const zk::HttpException& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
    EXPECT_EQ(ItemsOf(*state, a->userId, 7), boxesBefore + 1);
    As(*b);
    std::shared_ptr<zk::MatchClaimResult> lost = Await(matches.Claim(match));
    EXPECT_FALSE(lost->ImWinner());
    EXPECT_EQ(lost->Position(), 3);
    ASSERT_EQ(lost->Rewards()->Items().size(), 1u);
    EXPECT_EQ(lost->Rewards()->Items()[0]->ItemId(), 28);

    // The best player and the cards of the same match.
    zk::MatchPlayerPtr mvp = Await(matches.MVP(match));
    EXPECT_EQ(mvp->UserId(), a->userId);
    EXPECT_EQ(mvp->Kills(), 1);
    EXPECT_EQ(mvp->Damage(), 216);
    EXPECT_EQ(mvp->Criticals(), 1);
    zk::MatchPlayerPtr card = Await(matches.Player(match, b->userId));
    EXPECT_EQ(card->Damage(), 175);
    ASSERT_TRUE(card->Army()->Character());
    EXPECT_EQ(card->Army()->Character()->AssetChain(), "00");
    zk::MatchPlayerPtr botCard = Await(matches.Player(match, bots[0]));
    EXPECT_EQ(botCard->Damage(), static_cast<std::int32_t>(smg->damage));
    EXPECT_EQ(botCard->Army()->Primary()->AssetChain(), "17");
    std::shared_ptr<zk::MatchResult> team = Await(matches.Results(match, IntAt(aRecord, Slot::Team)));
    ASSERT_EQ(team->Players().size(), 1u);
    EXPECT_EQ(team->Players()[0]->UserId(), a->userId);
}

}  // namespace
