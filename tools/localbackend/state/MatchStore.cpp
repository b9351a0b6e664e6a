/*
 * Follows a match from queue to claimed prizes. Enter puts a user into a waiting match, or queues
 * a new one and has its room opened; MatchStarted closes the entry to further players, and
 * MatchFinished removes it and writes the result to the database. Cards, team lists and claims are
 * then answered from those stored rows through Load and Claim. The queue, private rooms, opener
 * and clock live in memory under m_Mutex, while results, lines and claims are in the tables of the
 * GameState's database, where transactions guard them.
 */
#include "localbackend/state/MatchStore.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/Log.hpp"
#include "engine/json/JsonRecord.hpp"
#include "localbackend/state/Database.hpp"
#include "localbackend/state/HeroStore.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace match = rooms::match;
using zk::Zentrik::HeroHttpResponse;

namespace {

// Results kept once all their players have claimed; one with a prize still to claim is never dropped.
constexpr std::int64_t kKeptResults = 1000;

// A prize that could not be added: the claim's transaction rolls back.
struct PrizeNotAdded {
    std::int32_t itemId;
};

// The whole text must be a number that fits an int: "07" gives 7, while "", "7a" and an
// overflowing value give the fallback.
int Decimal(const std::string& text, int fallback) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || ec != std::errc() || ptr != text.data() + text.size() ? fallback : value;
}

// Pads to at least two characters and never cuts: 7 becomes "07", 12 stays "12" and 123 stays
// "123".
std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// A hero of the backend as a character record needs it; nothing for a hero without its genetic asset.
std::optional<match::EntrantHero> EntrantOf(const HeroHttpResponse& hero) {
    if (hero.genetic.asset.empty()) return std::nullopt;
    match::EntrantHero out;
    out.id = hero.id;
    out.name = hero.name;
    out.asset = TwoDigits(Decimal(hero.genetic.asset, 0));
    // A skin counts only when its asset is present and not blank; its series names the template.
    if (hero.skin.asset && !hero.skin.asset->empty() && hero.skin.serie)
        out.skin = "S" + std::to_string(Decimal(*hero.skin.serie, 0));
    out.rarityId = match::RarityBand(Decimal(hero.genetic.rarity, 0));
    return out;
}

// The template key parts the match loaders preload: the model code (asset + 1) and the skin series.
zk::PreloadPlayer PreloadOf(const std::string& userId, const std::optional<match::MatchEntrant>& entrant) {
    zk::PreloadPlayer p;
    p.userId = userId;
    if (!entrant) return p;
    // An entrant asset of "06" becomes the code "07". An entrant without a skin gets "SX" in place
    // of a series such as "S2".
    p.asset = TwoDigits(Decimal(entrant->character.asset, 0) + 1);
    p.skin = entrant->character.skin.empty() ? "SX" : entrant->character.skin;
    return p;
}

// A bot's card hero, made of its asset code (type "00" a character, "50" a weapon).
HeroHttpResponse BotHero(const std::string& id, const std::string& name, const std::string& type,
                         const std::string& asset) {
    HeroHttpResponse hero;
    hero.id = id;
    hero.name = name;
    hero.version = "1";
    hero.genetic = zk::Zentrik::GeneticHttpResponse{"1000", type, std::to_string(Decimal(asset, 0)), "0", "false"};
    hero.stats = HeroStore::StarterStats();
    zk::Zentrik::SkinHttpResponse skin;
    skin.type = type;
    hero.skin = skin;
    return hero;
}

// Builds the heroes from the line's asset codes alone, with ids derived from the user id ("b1"
// gives "b1-c", "b1-w0" to "b1-w2"), so repeated calls for one stored line give the same ids. A
// weapon the rules do not list keeps an empty name. The weapon field is a copy of primary, so it
// can be set only after the loop has filled the slots.
zk::MatchPlayerArmy BotArmy(const match::MatchReportLine& line, const match::MatchRules& rules) {
    zk::MatchPlayerArmy army;
    army.character = BotHero(line.userId + "-c", line.nickname, "00", line.characterAsset);
    std::array<HeroHttpResponse*, 3> slots{&army.primary, &army.secondary, &army.complement};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const match::WeaponRules* w = rules.Weapon(line.weaponAssets[i]);
        *slots[i] = BotHero(line.userId + "-w" + std::to_string(i), w ? w->name : "", "50", line.weaponAssets[i]);
    }
    army.weapon = army.primary;
    return army;
}

// Best first: most kills, then most damage, then fewest deaths.
bool Better(const match::MatchReportLine& a, const match::MatchReportLine& b) {
    // A strict order, as the sorting algorithms require: on a full tie neither line is better, so
    // the order the lines came in decides.
    if (a.kills != b.kills) return a.kills > b.kills;
    if (a.damage != b.damage) return a.damage > b.damage;
    return a.deaths < b.deaths;
}

// Maps a state's address to its store. Both pointers are weak, so the registry keeps neither
// alive; Of uses them to see which entries are dead.
struct Registry {
    std::mutex mutex;
    std::map<const GameState*, std::pair<std::weak_ptr<GameState>, std::weak_ptr<MatchStore>>> stores;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Without rules the default set is used. The state must not be null, as its database is opened for
// the tables right here. The lines and claims tables declare a cascade from match_results, and
// TrimResults relies on it by deleting from match_results alone.
MatchStore::MatchStore(std::shared_ptr<GameState> state, std::shared_ptr<const match::MatchRules> rules)
    : m_State(std::move(state)),
      m_Rules(rules ? std::move(rules) : std::make_shared<match::MatchRules>(match::MatchRules::Default())) {
    Database& db = *m_State->Db();
    // seq: the order the results came in (the oldest go first past the cap).
    db.Exec(
        "CREATE TABLE IF NOT EXISTS match_results (match_id TEXT PRIMARY KEY NOT NULL, seq INTEGER NOT NULL,"
        " mode_id INTEGER NOT NULL, winner_team INTEGER NOT NULL)");
    // One line per character, in the order they joined; army: a player's heroes as it played (JSON), NULL for a bot.
    db.Exec(
        "CREATE TABLE IF NOT EXISTS match_lines (match_id TEXT NOT NULL REFERENCES match_results (match_id)"
        " ON DELETE CASCADE, line INTEGER NOT NULL, user_id TEXT NOT NULL, nickname TEXT NOT NULL,"
        " bot INTEGER NOT NULL, team INTEGER NOT NULL, position INTEGER NOT NULL, kills INTEGER NOT NULL,"
        " deaths INTEGER NOT NULL, damage INTEGER NOT NULL, criticals INTEGER NOT NULL,"
        " character_asset TEXT NOT NULL, weapon0 TEXT NOT NULL, weapon1 TEXT NOT NULL, weapon2 TEXT NOT NULL,"
        " army TEXT, PRIMARY KEY (match_id, line))");
    db.Exec(
        "CREATE TABLE IF NOT EXISTS match_claims (match_id TEXT NOT NULL REFERENCES match_results (match_id)"
        " ON DELETE CASCADE, user_id TEXT NOT NULL, PRIMARY KEY (match_id, user_id))");
}

// Gives callers with the same state the same store. The registry lock is held from lookup to
// insertion, so two callers at once cannot make two stores. The caller has to keep the returned
// pointer: when the last one goes, the store and its in-memory queue go too, and the next call
// makes a new one.
std::shared_ptr<MatchStore> MatchStore::Of(const std::shared_ptr<GameState>& state) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Entries of states or stores that are gone go first (a new state may reuse an old one's address).
    std::erase_if(r.stores, [](const auto& e) { return e.second.first.expired() || e.second.second.expired(); });
    // For a new state this creates an empty entry, whose lock() gives null and so leads on to
    // making the store.
    auto& entry = r.stores[state.get()];
    if (std::shared_ptr<MatchStore> store = entry.second.lock()) return store;
    auto store = std::make_shared<MatchStore>(state);
    entry = {state, store};
    return store;
}

void MatchStore::SetRoomOpener(RoomOpener opener) {
    std::lock_guard lock(m_Mutex);
    m_Opener = std::move(opener);
}

void MatchStore::SetClock(std::function<Clock::time_point()> now) {
    std::lock_guard lock(m_Mutex);
    m_Now = std::move(now);
}

// Reads m_Now without locking, so the caller must already hold m_Mutex, as Enter and Entry do.
MatchStore::Clock::time_point MatchStore::Now() const { return m_Now ? m_Now() : Clock::now(); }

// Needs m_Mutex held. The wait runs from touched, which Enter renews with each player it adds, so
// a match that still draws players stays. Started matches are exempt and remain until
// MatchFinished removes them.
void MatchStore::PurgeLocked(Clock::time_point now) {
    auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Rules->timing.queueRoom));
    // A match nobody started within the time its room waits is gone with its room.
    std::erase_if(m_Queue, [&](const auto& e) { return !e.second.started && now - e.second.touched >= wait; });
}

// Takes the user out of the matches that have not started, so that entering again moves the user
// instead of holding two places. The freed place clears full, which lets Enter offer the match
// again. An entry left without players stays queued until PurgeLocked drops it. Needs m_Mutex
// held.
void MatchStore::LeaveLocked(const std::string& userId) {
    for (auto& [id, queued] : m_Queue) {
        if (queued.started) continue;
        auto& players = queued.entry.preloadPlayers;
        auto it = std::find_if(players.begin(), players.end(),
                               [&](const zk::PreloadPlayer& p) { return p.userId == userId; });
        if (it == players.end()) continue;
        players.erase(it);
        queued.entry.full = false;
    }
}

std::optional<std::vector<zk::MatchQueueHttp>> MatchStore::Enter(const std::string& userId,
                                                                 const std::vector<int>& modeIds,
                                                                 const std::string& host, const std::string& version,
                                                                 const std::string& teamId) {
    // The refusals come before the queue is touched, so a call with no modes, an unknown mode or
    // no usable heroes leaves the user in the place already held.
    if (modeIds.empty()) return std::nullopt;
    for (int mode : modeIds)
        if (!m_Rules->HasMode(mode)) return std::nullopt;
    std::optional<match::MatchEntrant> entrant = Entrant(userId);  // outside the lock: the game state's own
    if (!entrant) return std::nullopt;
    std::vector<zk::MatchQueueHttp> listed;
    std::optional<std::pair<std::string, int>> opened;  // a new match's id and mode
    RoomOpener opener;
    {
        std::lock_guard lock(m_Mutex);
        Clock::time_point now = Now();
        PurgeLocked(now);
        LeaveLocked(userId);
        // Points into m_Queue, so these are good only while the lock is held and no entry is
        // erased; the purge and the leave therefore come first.
        std::vector<Queued*> open;
        for (auto& [id, queued] : m_Queue)
            if (!queued.started && !queued.entry.full && queued.host == host && queued.version == version &&
                std::find(modeIds.begin(), modeIds.end(), queued.entry.gameModeId) != modeIds.end())
                open.push_back(&queued);
        // The match with the fewest players comes first and is the one the user joins below. With
        // 3, 1 and 2 players waiting, the order becomes 1, 2, 3; equal sizes keep the queue's
        // order.
        std::stable_sort(open.begin(), open.end(), [](const Queued* a, const Queued* b) {
            return a->entry.preloadPlayers.size() < b->entry.preloadPlayers.size();
        });
        if (open.empty()) {
            Queued fresh;
            fresh.entry._id = RandomHex(12);
            fresh.entry.id = RandomHex(8);
            // A user who accepts several modes gets a new match in the first one listed; the
            // others matter only for finding a match that is already open.
            fresh.entry.gameModeId = modeIds.front();
            fresh.entry.matchMode = static_cast<std::int32_t>(m_Rules->Mode(modeIds.front()).kind);
            fresh.host = host;
            fresh.version = version;
            fresh.teamId = teamId;
            fresh.touched = now;
            // Copied out before fresh is moved into the queue, since the id is still needed as the
            // key and for opening the room.
            std::string id = fresh.entry.id;
            opened.emplace(id, fresh.entry.gameModeId);
            open.push_back(&(m_Queue[id] = std::move(fresh)));
            opener = m_Opener;
        }
        // The entries are copied before the user is added, so the answer shows the players who
        // were there already. Its first entry is the match the user is put into.
        for (const Queued* q : open) listed.push_back(q->entry);
        Queued& mine = *open.front();
        mine.entry.preloadPlayers.push_back(PreloadOf(userId, entrant));
        mine.touched = now;
        // With 4 places, the fourth player sets full, and later Enter calls pass the match over
        // until somebody leaves it.
        if (static_cast<int>(mine.entry.preloadPlayers.size()) >= m_Rules->Mode(mine.entry.gameModeId).places)
            mine.entry.full = true;
    }
    // Runs after the lock is released, so a slow opener does not hold up the queue. Only a newly
    // queued match gets here; joining one that exists opens no room. The waiting time is in
    // seconds and is passed on in milliseconds, so 1.5 becomes 1500.
    if (opened && opener) {
        const match::ModeRules& mode = m_Rules->Mode(opened->second);
        engine::rooms::RoomMap props{{"gm_id", engine::rooms::RoomValue{mode.modeId}},
                                     {"gm", engine::rooms::RoomValue{mode.gameMode}}};
        if (!opener(opened->first, props, mode.places, static_cast<int>(m_Rules->timing.queueRoom * 1000)))
            engine::Log::Error("[match] the room of queued match " + opened->first + " could not be opened");
    }
    return listed;
}

std::optional<zk::MatchQueueHttp> MatchStore::Entry(const std::string& matchId) {
    std::lock_guard lock(m_Mutex);
    // Purging first keeps a match whose waiting time has run out from being returned. A started
    // match is still found until MatchFinished.
    PurgeLocked(Now());
    auto it = m_Queue.find(matchId);
    if (it == m_Queue.end()) return std::nullopt;
    return it->second.entry;
}

void MatchStore::SetPrivate(const std::string& tag, const std::string& roomId) {
    std::lock_guard lock(m_Mutex);
    // Setting a tag again replaces its room.
    m_Privates[tag] = roomId;
}

std::optional<std::string> MatchStore::Private(const std::string& tag) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Privates.find(tag);
    if (it == m_Privates.end()) return std::nullopt;
    return it->second;
}

// Reads a result and its lines in one transaction, so a trim between the two queries cannot leave
// a result without its lines. An unknown match gives nullopt, while a stored match with no lines
// gives a report with none.
std::optional<MatchStore::Played> MatchStore::Load(const std::string& matchId) const {
    Database& db = *m_State->Db();
    return db.Transact([&]() -> std::optional<Played> {
        Played played;
        bool found = false;
        db.Query(
            "SELECT mode_id, winner_team FROM match_results WHERE match_id = ?1",
            [&](const ResultRow& row) {
                found = true;
                played.report.modeId = static_cast<std::int32_t>(row.Int(0));
                played.report.winnerTeam = static_cast<std::int32_t>(row.Int(1));
            },
            matchId);
        if (!found) return std::nullopt;
        played.report.matchId = matchId;
        // Ordering by line restores the order of the report, which settles ties in Mvp and Team.
        db.Query(
            "SELECT user_id, nickname, bot, team, position, kills, deaths, damage, criticals, character_asset,"
            " weapon0, weapon1, weapon2, army FROM match_lines WHERE match_id = ?1 ORDER BY line",
            [&](const ResultRow& row) {
                match::MatchReportLine line;
                line.userId = row.Text(0);
                line.nickname = row.Text(1);
                line.bot = row.Int(2) != 0;
                line.team = static_cast<std::int32_t>(row.Int(3));
                line.position = static_cast<std::int32_t>(row.Int(4));
                line.kills = static_cast<std::int32_t>(row.Int(5));
                line.deaths = static_cast<std::int32_t>(row.Int(6));
                line.damage = static_cast<std::int32_t>(row.Int(7));
                line.criticals = static_cast<std::int32_t>(row.Int(8));
                line.characterAsset = row.Text(9);
                line.weaponAssets = {row.Text(10), row.Text(11), row.Text(12)};
                // NULL leaves no entry in armies, and CardOf then builds the heroes from the line.
                // An army that cannot be read ends the same way: the error is caught here, so the
                // line is still added and the other players' cards are unaffected.
                if (!row.IsNull(13)) {
                    try {
                        played.armies[line.userId] = engine::json::ReadRecord<zk::MatchPlayerArmy>(row.Text(13));
                    } catch (const std::exception& e) {
                        engine::Log::Error("[match] the heroes of " + line.userId + " in match " + matchId +
                                           " do not read (" + e.what() + "); the card goes without them");
                    }
                }
                played.report.lines.push_back(std::move(line));
            },
            matchId);
        return played;
    });
}

std::optional<match::MatchReport> MatchStore::Result(const std::string& matchId) const {
    std::optional<Played> played = Load(matchId);
    if (!played) return std::nullopt;
    return std::move(played->report);
}

// The scores come from the line and the heroes from the army stored with the match. A line without
// one, be it a bot's or a player's whose heroes were not stored, gets heroes made from its asset
// codes.
zk::MatchPlayerData MatchStore::CardOf(const Played& played, const match::MatchReportLine& line) const {
    zk::MatchPlayerData card;
    card.userId = line.userId;
    card.nickname = line.nickname;
    card.kills = line.kills;
    card.damage = line.damage;
    card.criticals = line.criticals;
    auto army = played.armies.find(line.userId);
    card.army = army != played.armies.end() ? army->second : BotArmy(line, *m_Rules);
    return card;
}

std::optional<zk::MatchPlayerData> MatchStore::Card(const std::string& matchId, const std::string& userId) const {
    std::optional<Played> played = Load(matchId);
    if (!played) return std::nullopt;
    for (const match::MatchReportLine& line : played->report.lines)
        if (line.userId == userId) return CardOf(*played, line);
    return std::nullopt;
}

std::optional<zk::MatchPlayerData> MatchStore::Mvp(const std::string& matchId) const {
    std::optional<Played> played = Load(matchId);
    if (!played || played->report.lines.empty()) return std::nullopt;
    const auto& lines = played->report.lines;
    // Better sorts the better line first, so the smallest element is the best one, taken over all
    // teams. At 5 kills each, 1000 damage beats 900.
    return CardOf(*played, *std::min_element(lines.begin(), lines.end(), Better));
}

// An unknown match gives nullopt; a known match with nobody in that team gives an empty list.
std::optional<std::vector<zk::MatchPlayerData>> MatchStore::Team(const std::string& matchId, std::int32_t team) const {
    std::optional<Played> played = Load(matchId);
    if (!played) return std::nullopt;
    std::vector<match::MatchReportLine> lines;
    for (const match::MatchReportLine& line : played->report.lines)
        if (line.team == team) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), Better);
    std::vector<zk::MatchPlayerData> out;
    out.reserve(lines.size());
    for (const match::MatchReportLine& line : lines) out.push_back(CardOf(*played, line));
    return out;
}

// Grants the prizes of a player's position once per match. The checks run from the match to the
// player to the claim mark, so the first that fails names the refusal, and none of the refusals
// returned inside the transaction has changed a row.
MatchStore::ClaimResult MatchStore::Claim(const std::string& matchId, const std::string& userId) {
    Database& db = *m_State->Db();
    try {
        // The mark and every prize in one transaction: a prize that cannot be added takes the mark back out.
        return db.Transact([&] {
            ClaimResult result;
            std::optional<std::int64_t> mode =
                db.QueryInt("SELECT mode_id FROM match_results WHERE match_id = ?1", matchId);
            if (!mode) {
                result.refusal = ClaimRefusal::NoResult;
                return result;
            }
            std::optional<std::int64_t> position = db.QueryInt(
                "SELECT position FROM match_lines WHERE match_id = ?1 AND user_id = ?2 AND bot = 0", matchId, userId);
            if (!position) {
                result.refusal = ClaimRefusal::NotAPlayer;
                return result;
            }
            // The primary key on match and user does the check: a second claim inserts nothing,
            // the count is 0, and no prize is reached. Marking before granting means that two
            // claims at once cannot both get through.
            if (db.Exec("INSERT OR IGNORE INTO match_claims (match_id, user_id) VALUES (?1, ?2)", matchId, userId) ==
                0) {
                result.refusal = ClaimRefusal::AlreadyClaimed;
                return result;
            }
            result.data.position = static_cast<std::int32_t>(*position);
            // Positions count from 0, so position 0 is the winner and position 1 is not.
            result.data.winner = *position == 0;
            result.data.gameModeId = static_cast<std::int32_t>(*mode);
            for (const match::Prize& prize : m_Rules->PrizesFor(result.data.position)) {
                zk::Zentrik::InventoryItemHttpResponse item;
                item.id = prize.itemId;
                item.amount = static_cast<std::int32_t>(prize.amount);
                item.name = prize.name;
                if (!m_State->AddItem(userId, item)) throw PrizeNotAdded{prize.itemId};
                result.data.prizes.emplace_back(prize.itemId, prize.amount);
            }
            return result;
        });
    } catch (const PrizeNotAdded& failed) {
        engine::Log::Error("[match] claim of match " + matchId + " by " + userId + ": prize " +
                           std::to_string(failed.itemId) + " could not be added; nothing was granted");
    } catch (const DatabaseError& e) {
        engine::Log::Error("[match] claim of match " + matchId + " by " + userId + " failed: " + e.what());
    }
    // Both kinds of failure end here. The result is built anew because the one filled inside the
    // transaction was lost with the exception.
    ClaimResult failed;
    failed.refusal = ClaimRefusal::PrizeFailed;
    return failed;
}

// Collects what a match needs to know of a user. The character is required: without selected
// heroes, or with a character that has no genetic asset, there is no entrant. A weapon without an
// asset only leaves its slot at the default, and a missing profile leaves nickname, level and the
// rest at theirs.
std::optional<match::MatchEntrant> MatchStore::Entrant(const std::string& userId) {
    std::optional<zk::Zentrik::SelectedHeroesData> heroes = m_State->SelectedHeroes(userId);
    if (!heroes) return std::nullopt;
    match::MatchEntrant entrant;
    std::optional<match::EntrantHero> character = EntrantOf(heroes->character);
    if (!character) return std::nullopt;
    entrant.character = *character;
    // Slot order is primary, secondary, complement, the same order in which BotArmy reads
    // weaponAssets.
    const HeroHttpResponse* weapons[3] = {&heroes->weapon, &heroes->secondary, &heroes->complement};
    for (std::size_t i = 0; i < 3; ++i)
        if (std::optional<match::EntrantHero> w = EntrantOf(*weapons[i])) entrant.weapons[i] = *w;
    if (std::optional<zk::ProfileHttpResponseData> profile = m_State->Profile(userId)) {
        entrant.nickname = profile->profile.nickname;
        // A level below 1 is raised to 1. League ids from -1 to 3 pass unchanged, and others count
        // as -1, so 3 stays 3 and 4 becomes -1.
        entrant.level = std::max(1, profile->profile.level);
        entrant.verified = profile->profile.verified;
        std::int32_t league = profile->profile.league.leagueId;
        entrant.rankedCategory = league >= -1 && league <= 3 ? league : -1;
    }
    return entrant;
}

void MatchStore::MatchStarted(const std::string& matchId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Queue.find(matchId);
    if (it == m_Queue.end()) return;
    // From here PurgeLocked, LeaveLocked and LeftBeforeStart skip the match, so its player list
    // stays as it was at the start. An id that is not queued is ignored.
    it->second.started = true;
    it->second.entry.full = true;
}

// Frees the player's place in this one match, where LeaveLocked goes through the whole queue.
// Clearing full lets Enter fill the place again.
void MatchStore::LeftBeforeStart(const std::string& matchId, const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Queue.find(matchId);
    if (it == m_Queue.end() || it->second.started) return;
    auto& players = it->second.entry.preloadPlayers;
    auto player =
        std::find_if(players.begin(), players.end(), [&](const zk::PreloadPlayer& p) { return p.userId == userId; });
    if (player == players.end()) return;
    players.erase(player);
    it->second.entry.full = false;
}

// Takes the match off the queue and stores its result, with the players' selected heroes copied as
// JSON so that later cards do not change when a player picks other heroes. The heroes are read
// before m_Mutex is taken, which keeps calls into the game state outside the lock.
void MatchStore::MatchFinished(const match::MatchReport& report) {
    std::map<std::string, std::string> armies;  // by user id, as JSON
    for (const match::MatchReportLine& line : report.lines) {
        if (line.bot) continue;
        std::optional<zk::Zentrik::SelectedHeroesData> heroes = m_State->SelectedHeroes(line.userId);
        if (!heroes) continue;
        // The selected weapon is given twice because the army holds it both as weapon and as
        // primary, just as in BotArmy.
        armies[line.userId] = engine::json::WriteRecordText(zk::MatchPlayerArmy{
            heroes->character, heroes->weapon, heroes->weapon, heroes->secondary, heroes->complement});
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.erase(report.matchId);
    }
    Database& db = *m_State->Db();
    try {
        // Result, lines, profile changes and trimming share one transaction, so a database error
        // part way does not leave a result with only some of its lines. A second report of the
        // same match changes nothing and keeps the claims already made.
        db.Transact([&] {
            if (db.QueryInt("SELECT 1 FROM match_results WHERE match_id = ?1", report.matchId))
                return;  // reported once
            // The new seq is one above the highest stored; COALESCE makes it 1 when the table is
            // empty.
            db.Exec(
                "INSERT INTO match_results (match_id, seq, mode_id, winner_team)"
                " VALUES (?1, (SELECT COALESCE(MAX(seq), 0) + 1 FROM match_results), ?2, ?3)",
                report.matchId, report.modeId, report.winnerTeam);
            for (std::size_t i = 0; i < report.lines.size(); ++i) {
                const match::MatchReportLine& l = report.lines[i];
                auto army = armies.find(l.userId);
                // Left empty for bots and for players without selected heroes, which stores the
                // NULL that Load tests for.
                std::optional<std::string> armyText;
                if (army != armies.end()) armyText = army->second;
                db.Exec(
                    "INSERT INTO match_lines (match_id, line, user_id, nickname, bot, team, position, kills, deaths,"
                    " damage, criticals, character_asset, weapon0, weapon1, weapon2, army)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
                    report.matchId, static_cast<std::int64_t>(i), l.userId, l.nickname, l.bot, l.team, l.position,
                    l.kills, l.deaths, l.damage, l.criticals, l.characterAsset, l.weaponAssets[0], l.weaponAssets[1],
                    l.weaponAssets[2], armyText);
                // A player past its first match takes the queue's rooms from now on, not a first match's own.
                if (!l.bot)
                    m_State->EditProfile(l.userId, [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
            }
            // Has to follow the lines: a result with no player lines counts as fully claimed, so
            // trimming earlier could drop the one just added.
            TrimResults();
        });
    } catch (const DatabaseError& e) {
        engine::Log::Error("[match] the result of match " + report.matchId + " was not kept: " + e.what());
    }
}

// Drops the oldest results that have no player line without a claim, and at most as many as exceed
// the cap. With 1003 results, up to 3 go; if only one of them is fully claimed, only that one goes
// and the table stays above the cap. A match of bots alone has nothing to claim and may go as
// well.
void MatchStore::TrimResults() const {
    Database& db = *m_State->Db();
    std::int64_t over = db.QueryInt("SELECT COUNT(*) FROM match_results").value_or(0) - kKeptResults;
    if (over <= 0) return;
    db.Exec(
        "DELETE FROM match_results WHERE match_id IN (SELECT r.match_id FROM match_results r WHERE NOT EXISTS"
        " (SELECT 1 FROM match_lines l WHERE l.match_id = r.match_id AND l.bot = 0 AND NOT EXISTS"
        " (SELECT 1 FROM match_claims c WHERE c.match_id = l.match_id AND c.user_id = l.user_id))"
        " ORDER BY r.seq LIMIT ?1)",
        over);
}

}  // namespace localbackend
