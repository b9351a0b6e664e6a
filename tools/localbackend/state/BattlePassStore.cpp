/*
 * Builds the fixed prize tables of season 1 in memory and records in the database what each user
 * has bought and claimed. The two halves meet only in the numbers for season, track type and step:
 * the tables tell what a step gives, the rows tell what a user has. Buying and claiming each rely
 * on a primary key to accept a combination once. Neither consults the prize tables, so whether a
 * season or step exists has to be settled with the static lookups first.
 */
#include "localbackend/state/BattlePassStore.hpp"

namespace localbackend {

namespace {

constexpr int kSeasonOne = 1;
// The values double as indexes into the array that Purchases returns and are stored in the type
// columns, so renumbering them would change the meaning of saved rows.
enum Type { kFree = 0, kGold = 1, kCrypto = 2 };

BattlePassInfoRewardHttpResponse Prize(int step, std::int32_t item, const char* name, std::int32_t amount) {
    BattlePassInfoRewardHttpResponse prize;
    prize.id = item;
    prize.name = name;
    prize.step = step;
    prize.amount = amount;
    return prize;
}

// A prize described by its attributes: a skin (item 12) or a hero (items 38-51).
BattlePassInfoRewardHttpResponse Described(int step, std::int32_t item, const char* name, const char* type,
                                           const char* asset) {
    BattlePassInfoRewardHttpResponse prize = Prize(step, item, name, 1);
    prize.attributes.type = type;
    prize.attributes.asset = asset;
    prize.attributes.serie = "00";
    return prize;
}

// Item ids and names as the item catalogue has them: 1 gem, 7 box_hero, 8 box_super_hero, 9 box_ultra_hero,
// 18 box_zeko; 12 a skin (NOVA NEON, a character skin of model 2), 39 a weapon hero (HALCYON, model 5).
// Steps without a prize stay empty.
BattlePassHttpResponse SeasonOneTrack(int type) {
    BattlePassHttpResponse track;
    track.seassonId = kSeasonOne;
    track.type = type;
    // Creates the list even before there is a prize, because BattlePassStore::Prize dereferences
    // it without a check.
    track.prizes.emplace();
    for (int step = 1; step <= BattlePassStore::kSteps; ++step) {
        switch (type) {
            case kFree:
                // The rarer rule must come first, since multiples of 25 are also multiples of 5.
                // Step 25 gives a box and step 30 gives 10 gems; over 150 steps that makes 6 boxes
                // and 24 gem prizes.
                if (step % 25 == 0)
                    track.prizes->push_back(Prize(step, 7, "box_hero", 1));
                else if (step % 5 == 0)
                    track.prizes->push_back(Prize(step, 1, "gem", 10));
                break;
            case kGold:
                // The order decides where rules overlap, and a step gets at most one prize. Step
                // 150 also divides by 10 and by 3 but gives the ultra box; 45 and 75 divide by 3
                // but give the skin and the hero; step 30 gives a super box rather than gems. That
                // leaves 14 super boxes and 43 gem prizes of 20.
                if (step == BattlePassStore::kSteps)
                    track.prizes->push_back(Prize(step, 9, "box_ultra_hero", 1));
                else if (step == 45)
                    track.prizes->push_back(Described(step, 12, "NOVA NEON", "00", "2"));
                else if (step == 75)
                    track.prizes->push_back(Described(step, 39, "HALCYON", "50", "5"));
                else if (step % 10 == 0)
                    track.prizes->push_back(Prize(step, 8, "box_super_hero", 1));
                else if (step % 3 == 0)
                    track.prizes->push_back(Prize(step, 1, "gem", 20));
                break;
            default:
                // Reached for CRYPTO and for any type that is neither FREE nor GOLD; it yields 15
                // boxes, at steps 10 to 150.
                if (step % 10 == 0) track.prizes->push_back(Prize(step, 18, "box_zeko", 1));
                break;
        }
    }
    return track;
}

}  // namespace

const BattlePassInfoDataHttpResponse* BattlePassStore::Season(int season) {
    // Built once, on the first call, and C++ makes that initialisation safe between threads. The
    // returned pointer stays valid until the program ends, so callers need not copy or free it.
    static const BattlePassInfoDataHttpResponse seasonOne = [] {
        BattlePassInfoDataHttpResponse data;
        data.normal = SeasonOneTrack(kFree);
        data.gold = SeasonOneTrack(kGold);
        data.crypto = SeasonOneTrack(kCrypto);
        return data;
    }();
    return season == kSeasonOne ? &seasonOne : nullptr;
}

const BattlePassHttpResponse& BattlePassStore::Track(const BattlePassInfoDataHttpResponse& season, int type) {
    // The tracks are dereferenced unchecked, which holds for data from Season because it fills all
    // three. A type other than GOLD or CRYPTO gets the FREE table.
    if (type == kGold) return *season.gold;
    if (type == kCrypto) return *season.crypto;
    return *season.normal;
}

const BattlePassInfoRewardHttpResponse* BattlePassStore::Prize(const BattlePassHttpResponse& track, int step) {
    // Steps were added in ascending order and at most once each, so the first match is the only
    // one. A step without a prize, such as FREE step 7, ends in nullptr.
    for (const BattlePassInfoRewardHttpResponse& prize : *track.prizes)
        if (prize.step == step) return &prize;
    return nullptr;
}

BattlePassStore::BattlePassStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    // Bought GOLD and CRYPTO tracks (FREE is bought for everyone), and the claimed steps of every track.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS battle_pass_bought (user_id TEXT NOT NULL, season INTEGER NOT NULL,"
        " type INTEGER NOT NULL, PRIMARY KEY (user_id, season, type))");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS battle_pass_claims (user_id TEXT NOT NULL, season INTEGER NOT NULL,"
        " type INTEGER NOT NULL, step INTEGER NOT NULL, PRIMARY KEY (user_id, season, type, step))");
}

std::array<BattlePassPurchasedResponse, BattlePassStore::kTracks> BattlePassStore::Purchases(const std::string& userId,
                                                                                             int season) const {
    std::array<BattlePassPurchasedResponse, kTracks> out;
    // Starts with the answer for a user without rows: three tracks, FREE bought, nothing claimed.
    // The claim lists are created empty so that the row callback below can append to them.
    for (int type = 0; type < kTracks; ++type) {
        BattlePassPurchasedResponse& track = out[static_cast<std::size_t>(type)];
        track.seassonId = season;
        track.type = type;
        track.userId = userId;
        track.isPurchased = type == kFree;
        track.claimeds.emplace();
    }
    // One transaction around both reads keeps a purchase or claim from slipping in between them
    // and giving a mixed picture.
    m_Db->Transact([&] {
        m_Db->Query("SELECT type FROM battle_pass_bought WHERE user_id = ?1 AND season = ?2",
                    [&out](const ResultRow& row) {
                        const std::int64_t type = row.Int(0);
                        // Buy and MarkClaimed store the type unchecked, so a row outside 0 to 2 is
                        // skipped here instead of indexing past the array.
                        if (type >= 0 && type < kTracks) out[static_cast<std::size_t>(type)].isPurchased = true;
                    },
                    userId, season);
        // The ordering makes each claim list ascend: rows (0, 5), (0, 25), (1, 3) become 5, 25 for
        // FREE and 3 for GOLD.
        m_Db->Query("SELECT type, step FROM battle_pass_claims WHERE user_id = ?1 AND season = ?2 ORDER BY type, step",
                    [&out](const ResultRow& row) {
                        const std::int64_t type = row.Int(0);
                        if (type >= 0 && type < kTracks)
                            out[static_cast<std::size_t>(type)].claimeds->push_back(static_cast<std::int32_t>(row.Int(1)));
                    },
                    userId, season);
    });
    return out;
}

bool BattlePassStore::Buy(const std::string& userId, int season, int type) {
    if (type == kFree) return false;
    // A repeated purchase hits the primary key and is ignored, so the changed row count is 0 and
    // the answer false. Test and write are one statement, so two simultaneous purchases cannot
    // both succeed.
    return m_Db->Exec("INSERT OR IGNORE INTO battle_pass_bought (user_id, season, type) VALUES (?1, ?2, ?3)", userId,
                      season, type) == 1;
}

// Records the claim without looking at whether the track is bought or the step has a prize;
// callers must know both beforehand. As in Buy, a count of 1 means that the row is new, so a prize
// granted on true is granted once.
bool BattlePassStore::MarkClaimed(const std::string& userId, int season, int type, int step) {
    return m_Db->Exec(
               "INSERT OR IGNORE INTO battle_pass_claims (user_id, season, type, step) VALUES (?1, ?2, ?3, ?4)",
               userId, season, type, step) == 1;
}

void BattlePassStore::Remove(const std::string& userId) {
    // Both deletes succeed or fail together, so a user is not left with claims but no purchases.
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM battle_pass_bought WHERE user_id = ?1", userId);
        m_Db->Exec("DELETE FROM battle_pass_claims WHERE user_id = ?1", userId);
    });
}

}  // namespace localbackend
