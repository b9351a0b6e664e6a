// The character record: decoding the room server's 75 slots, the health and shield rules, the weapon
// queries, the 61-slot encoding and the pool by hashed user id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterRecordSample.hpp"
#include "characters/records/Character.hpp"
#include "characters/records/CharacterPool.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace charactertest;
using zk::Character;
using zk::CharacterPtr;
using zk::MalformedCharacterRecord;
using zk::Weapon;
namespace S = zk::CharacterSlot;

// The sample record gives each slot a value that names its own number, so a field read from the
// wrong slot shows up at once: level 1046 can only have come from int slot 46, scale 47.5 from
// float slot 47.
TEST(CharacterRecord, DecodesEverySlotIntoItsField) {
    CharacterPtr c = Character::fromObject(SampleCharacterRecord());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->UserId(), "s0");
    EXPECT_EQ(c->CharacterAsset(), "s1");
    EXPECT_EQ(c->CharacterSkin(), "s2");
    EXPECT_EQ(c->Health(), 3.5f);
    EXPECT_EQ(c->MaxHealth(), 4.5f);
    EXPECT_EQ(c->Shield(), 5.5f);
    EXPECT_EQ(c->MaxShield(), 6.5f);
    EXPECT_EQ(c->Speed(), 7.5f);
    EXPECT_FALSE(c->IsBot());
    EXPECT_EQ(c->Nickname(), "s42");
    EXPECT_EQ(c->Team(), 1043);
    EXPECT_EQ(c->Level(), 1046);
    EXPECT_EQ(c->Scale(), 47.5f);
    EXPECT_EQ(c->CharacterAssetObject(), "s65");
    EXPECT_EQ(c->HashedUserId(), 1066);
    EXPECT_TRUE(c->Verified());
    EXPECT_EQ(c->RankedCategory(), zk::RankedCategory::GOLD);
    EXPECT_EQ(c->FormattedHealth(), "s73");
    EXPECT_EQ(c->FormattedShield(), "s74");

    // The order matters: the position w picks both the weapon's block and its place in the later
    // groups of three. The pointers refer to weapons inside the record, so c has to stay alive
    // through the loop.
    const Weapon* weapons[] = {&c->PrimaryWeapon(), &c->SecondaryWeapon(), &c->ComplementWeapon()};
    for (std::size_t w = 0; w < 3; ++w) {
        SCOPED_TRACE("weapon slot " + std::to_string(w));
        const Weapon& weapon = *weapons[w];
        // Eleven slots in a row belong to each weapon, the first block starting at 8. For w = 1
        // the block starts at 19, so the ammo is int slot 21 and must read 1021.
        const std::size_t first = S::PrimaryWeapon + w * S::WeaponStride;
        EXPECT_EQ(weapon.WeaponAsset(), StringSlot(first));
        EXPECT_EQ(weapon.WeaponId(), StringSlot(first + 1));
        EXPECT_EQ(weapon.Ammo(), IntSlot(first + 2));
        EXPECT_EQ(weapon.FireRate(), FloatSlot(first + 3));
        EXPECT_EQ(weapon.RecoilMin(),
                  (engine::Vector3{FloatSlot(first + 4), FloatSlot(first + 5), FloatSlot(first + 6)}));
        EXPECT_EQ(weapon.RecoilMax(),
                  (engine::Vector3{FloatSlot(first + 7), FloatSlot(first + 8), FloatSlot(first + 9)}));
        EXPECT_EQ(weapon.RecoilAccumulative(), FloatSlot(first + 10));
        // From here on the fields lie outside the weapon's block, in groups of three with one slot
        // per weapon: the secondary weapon's rarity is slot 49 (1049) and its accuracy slot 52
        // (52.5).
        EXPECT_EQ(weapon.RarityId(), IntSlot(48 + w));
        EXPECT_EQ(weapon.Accuracy(), FloatSlot(51 + w));
        EXPECT_EQ(weapon.WeaponName(), StringSlot(54 + w));
        EXPECT_EQ(weapon.ClipSize(), IntSlot(58 + w));
        EXPECT_EQ(weapon.WeaponSkin(), StringSlot(62 + w));
        EXPECT_EQ(weapon.DefinitionId(), IntSlot(70 + w));
    }
}

TEST(CharacterRecord, AStringSlotMayHoldNothingAndSlotsPastTheLayoutAreNotRead) {
    RoomArray record = SampleCharacterRecord();
    // An empty value is accepted here because this is a string slot, and it decodes to an empty
    // string; the same value in the health slot is refused in the next test.
    record[S::WeaponSkin] = RoomValue{};
    record[S::Nickname] = RoomValue{};
    // This makes a 76th element. A record may be longer than the layout, but not shorter.
    record.emplace_back("past the layout");
    CharacterPtr c = Character::fromObject(record);
    EXPECT_EQ(c->PrimaryWeapon().WeaponSkin(), "");
    EXPECT_EQ(c->PrimaryWeapon().SkinSerie(), "SX");
    EXPECT_EQ(c->Nickname(), "");
}

TEST(CharacterRecord, ABadRecordBuildsNothing) {
    struct Case {
        const char* what;
        std::size_t slot;
        RoomValue value;
        const char* message;
    };
    // Each case spoils a single slot of an otherwise good record, so the element number in the
    // message must be that slot. Kinds are not converted: even an int in a float slot is refused.
    const std::vector<Case> cases = {
        {"a value slot holding nothing", S::Health, RoomValue{}, "element 3 holds empty, expected a float"},
        {"an int where a float goes", S::Speed, RoomValue{7}, "element 7 holds int, expected a float"},
        {"a float where an int goes", S::Team, RoomValue{1.0f}, "element 43 holds float, expected an int"},
        {"an int for the bot flag", S::IsBot, RoomValue{1}, "element 41 holds int, expected a bool"},
        {"a number for a string", S::UserId, RoomValue{5}, "element 0 holds int, expected a string or nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomArray record = SampleCharacterRecord();
        record[c.slot] = c.value;
        // The exception is caught by hand because its text is checked too; EXPECT_THROW would only
        // check the type.
        try {
            Character::fromObject(record);
            ADD_FAILURE() << "decoded";
        } catch (const MalformedCharacterRecord& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // One slot short, 74 instead of 75, is already refused, and so is an empty record.
    RoomArray shortRecord = SampleCharacterRecord();
    shortRecord.pop_back();
    EXPECT_THROW(Character::fromObject(shortRecord), MalformedCharacterRecord);
    EXPECT_THROW(Character::fromObject({}), MalformedCharacterRecord);
}

TEST(CharacterRecord, ABotMovesAtTheBotSpeedWhateverItsRecordSays) {
    RoomArray record = SampleCharacterRecord();
    // The bot flag is still false here, so the record's own speed comes through; with the flag
    // set, the same 0.3 gives way to the fixed 0.105.
    record[S::Speed] = RoomValue{0.3f};
    EXPECT_EQ(Character::fromObject(record)->Speed(), 0.3f);
    record[S::IsBot] = RoomValue{true};
    EXPECT_EQ(Character::fromObject(record)->Speed(), 0.105f);
}

// Every fighter gets the hashed id 7, which the pool test relies on to make two records collide.
CharacterPtr Fighter(float health, float maxHealth, float shield, float maxShield) {
    return std::make_shared<Character>("u", "nick", 1, 0, "00", "SX", health, maxHealth, shield, maxShield, 1.0f,
                                       Weapon(), Weapon(), Weapon(), false, false, zk::RankedCategory::DEFAULT, 1.0f,
                                       "01", 7, "", "");
}

// The first hit takes the shield from 10 to -20 and leaves health alone. The second finds no
// shield left, so it resets the shield to 0 and takes its 5 from health; the 20 below zero are
// never charged.
TEST(CharacterHealth, AShieldTakesTheWholeHitAndNothingSpillsIntoHealth) {
    CharacterPtr c = Fighter(100, 100, 10, 50);
    c->Damage(30);
    EXPECT_EQ(c->Shield(), -20);
    EXPECT_EQ(c->Health(), 100);
    c->Damage(5);
    EXPECT_EQ(c->Shield(), 0);
    EXPECT_EQ(c->Health(), 95);
}

TEST(CharacterHealth, HealthStopsAtZeroAndThenTheCharacterIsDead) {
    CharacterPtr c = Fighter(20, 100, 0, 50);
    EXPECT_TRUE(c->IsAlive());
    // With no shield the hit goes to health, and 20 - 25 is held at 0, unlike a shield, which may
    // go below zero.
    c->Damage(25);
    EXPECT_EQ(c->Health(), 0);
    EXPECT_EQ(c->Shield(), 0);
    EXPECT_FALSE(c->IsAlive());
}

TEST(CharacterHealth, HealsAreCappedAtTheMaximumsAndDeathEmptiesBoth) {
    CharacterPtr c = Fighter(90, 100, 45, 50);
    // Uncapped, this would give 110 health and 65 shield.
    c->Heal(20, 20);
    EXPECT_EQ(c->Health(), 100);
    EXPECT_EQ(c->Shield(), 50);
    c->Die();
    EXPECT_EQ(c->Health(), 0);
    EXPECT_EQ(c->Shield(), 0);
    // Without arguments the heal fills health from 0 to its maximum and leaves the shield empty,
    // even for a character that had died.
    c->Heal();
    EXPECT_EQ(c->Health(), 100);
    EXPECT_EQ(c->Shield(), 0);
}

// The id is derived from the asset, so asset 07 gives w07, which the encoding test looks for.
Weapon WeaponOf(const std::string& asset, const std::string& skin, std::int32_t rarity) {
    return Weapon("w" + asset, "name", asset, skin, 30, 10, 2.0f, {}, {}, 0.1f, 0.9f, rarity, 1);
}

TEST(WeaponRecord, RarityNamesComplementsAndSkinSeries) {
    // The last two pairs lie outside the named range of 0 to 5 and fall back to COMMON.
    const std::vector<std::pair<std::int32_t, const char*>> rarities = {{0, "COMMON"}, {1, "LOW RARE"},  {2, "RARE"},
                                                                        {3, "EPIC"},   {4, "LEGENDARY"}, {5, "MYTHIC"},
                                                                        {7, "COMMON"}, {-1, "COMMON"}};
    for (const auto& [rarity, name] : rarities) EXPECT_EQ(WeaponOf("00", "", rarity).RarityName(), name) << rarity;
    for (const char* asset : {"07", "11", "13", "18", "21"})
        EXPECT_TRUE(WeaponOf(asset, "", 0).IsComplement()) << asset;
    // The code is compared as text, not as a number: "7" is no complement although "07" is.
    for (const char* asset : {"7", "00", "12", "-1", ""}) EXPECT_FALSE(WeaponOf(asset, "", 0).IsComplement()) << asset;
    EXPECT_EQ(WeaponOf("00", "", 0).SkinSerie(), "SX");
    EXPECT_EQ(WeaponOf("00", "S0", 0).SkinSerie(), "S0");
}

TEST(CharacterRecord, ChangingAWeaponReplacesOnlyTheSlotNamed) {
    CharacterPtr c = Fighter(100, 100, 0, 0);
    const Weapon rifle = WeaponOf("00", "", 1);
    // Valid weapon slots are 0 to 2; an index on either side of them is ignored without an
    // exception, and all three weapons stay equal to a default one.
    c->ChangeWeapon(rifle, 3);
    c->ChangeWeapon(rifle, -1);
    EXPECT_EQ(c->PrimaryWeapon(), Weapon());
    EXPECT_EQ(c->SecondaryWeapon(), Weapon());
    EXPECT_EQ(c->ComplementWeapon(), Weapon());
    c->ChangeWeapon(rifle, 1);
    EXPECT_EQ(c->SecondaryWeapon(), rifle);
    EXPECT_EQ(c->PrimaryWeapon(), Weapon());
    c->ChangeWeapon(WeaponOf("07", "", 0), 2);
    EXPECT_EQ(c->ComplementWeapon().WeaponAsset(), "07");
}

// The code is read as a number, raised by one and padded to two digits: "06" gives 7 and so "07",
// while "9" gives "10" and needs no padding. Text that is no number raises the record's own
// exception.
TEST(CharacterRecord, TheAssetObjectIsTheNextCodeWithTwoDigits) {
    EXPECT_EQ(Character::BuildCharacterAssetObject("06"), "07");
    EXPECT_EQ(Character::BuildCharacterAssetObject("10"), "11");
    EXPECT_EQ(Character::BuildCharacterAssetObject("9"), "10");
    EXPECT_EQ(Character::BuildCharacterAssetObject("0"), "01");
    EXPECT_THROW(Character::BuildCharacterAssetObject("S0"), MalformedCharacterRecord);
}

TEST(CharacterRecord, ItsOwnEncodingHasSixtyOneSlots) {
    CharacterPtr c = Character::fromObject(SampleCharacterRecord());
    // The replacement gives the complement's slots values that differ from the sample's, so the
    // checks below also show that the encoding uses the current weapon and not the decoded one.
    c->ChangeWeapon(WeaponOf("07", "", 5), 2);
    RoomArray d = c->ToObject();
    // This layout is not the one that is decoded: the nickname moves from slot 42 to 1 and the
    // level from 46 to 2, so the result cannot be passed back to fromObject, which wants 75 slots.
    ASSERT_EQ(d.size(), 61u);
    EXPECT_EQ(d[0], RoomValue{"s0"});
    EXPECT_EQ(d[1], RoomValue{"s42"});
    EXPECT_EQ(d[2], RoomValue{1046});
    EXPECT_EQ(d[10], RoomValue{7.5f});  // the record's speed, without the bot rule
    EXPECT_EQ(d[11], RoomValue{"s9"});  // primary id, name, asset
    EXPECT_EQ(d[12], RoomValue{"s54"});
    EXPECT_EQ(d[13], RoomValue{"s8"});
    // Three float slots of the incoming record, 12 to 14, become one vector here.
    EXPECT_EQ(d[17], RoomValue{(engine::Vector3{12.5f, 13.5f, 14.5f})});
    EXPECT_EQ(d[21], RoomValue{1048});
    EXPECT_EQ(d[33], RoomValue{"w07"});  // the complement's eleven from 33
    EXPECT_EQ(d[44], RoomValue{false});
    EXPECT_EQ(d[45], RoomValue{47.5f});
    EXPECT_EQ(d[46], RoomValue{1070});
    EXPECT_EQ(d[51], RoomValue{true});  // the complement is one
    EXPECT_EQ(d[54], RoomValue{"MYTHIC"});
    EXPECT_EQ(d[57], RoomValue{"07"});
    EXPECT_EQ(d[60], RoomValue{"name"});
}

// The pool is a component and needs a scene to live in, so its test uses the engine fixture, while
// the record tests above do without.
class CharacterPoolTest : public testsupport::EngineFixture {};

TEST_F(CharacterPoolTest, KeepsTheLatestRecordPerHashedIdUntilItsComponentGoes) {
    engine::Ref<zk::CharacterPool> pool;
    LoadScene("Match",
              [&](engine::Scene& scene) { pool = &scene.CreateGameObject("Pool").AddComponent<zk::CharacterPool>(); });
    CharacterPtr first = Fighter(100, 100, 0, 0);
    CharacterPtr second = Fighter(50, 100, 0, 0);
    zk::CharacterPool::Add(first);
    // The later record replaces the earlier one under the same key, so the lookup must return the
    // second pointer itself, not merely an equal record.
    zk::CharacterPool::Add(second);  // the same hashed id, 7
    CharacterPtr found;
    ASSERT_TRUE(zk::CharacterPool::TryGetCharacter(7, found));
    EXPECT_EQ(found, second);
    EXPECT_FALSE(zk::CharacterPool::TryGetCharacter(8, found));

    // A frame runs after the destruction before the pool is asked again. The static lookup must
    // then report a miss, although the test still holds both records.
    engine::Destroy(&pool->GetGameObject());
    Frames(1);
    EXPECT_FALSE(zk::CharacterPool::TryGetCharacter(7, found));
}

}  // namespace
