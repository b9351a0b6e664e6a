#include "localbackend/state/MatchStore.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/Log.hpp"
#include "localbackend/state/HeroStore.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace match = rooms::match;
using zk::Zentrik::HeroHttpResponse;

namespace {

constexpr std::size_t kKeptResults = 1000;

int Decimal(const std::string& text, int fallback) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || ec != std::errc() || ptr != text.data() + text.size() ? fallback : value;
}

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
    if (a.kills != b.kills) return a.kills > b.kills;
    if (a.damage != b.damage) return a.damage > b.damage;
    return a.deaths < b.deaths;
}

struct Registry {
    std::mutex mutex;
    std::map<const GameState*, std::pair<std::weak_ptr<GameState>, std::weak_ptr<MatchStore>>> stores;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

MatchStore::MatchStore(std::shared_ptr<GameState> state, std::shared_ptr<const match::MatchRules> rules)
    : m_State(std::move(state)),
      m_Rules(rules ? std::move(rules) : std::make_shared<match::MatchRules>(match::MatchRules::Default())) {}

std::shared_ptr<MatchStore> MatchStore::Of(const std::shared_ptr<GameState>& state) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Entries of states or stores that are gone go first (a new state may reuse an old one's address).
    std::erase_if(r.stores, [](const auto& e) { return e.second.first.expired() || e.second.second.expired(); });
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

MatchStore::Clock::time_point MatchStore::Now() const { return m_Now ? m_Now() : Clock::now(); }

void MatchStore::PurgeLocked(Clock::time_point now) {
    auto wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Rules->timing.queueRoom));
    // A match nobody started within the time its room waits is gone with its room.
    std::erase_if(m_Queue, [&](const auto& e) { return !e.second.started && now - e.second.touched >= wait; });
}

void MatchStore::LeaveLocked(const std::string& userId) {
    for (auto& [id, queued] : m_Queue) {
        if (queued.started) continue;
        auto& players = queued.entry.preloadPlayers;
        auto it = std::find_if(players.begin(), players.end(), [&](const zk::PreloadPlayer& p) { return p.userId == userId; });
        if (it == players.end()) continue;
        players.erase(it);
        queued.entry.full = false;
    }
}

std::optional<std::vector<zk::MatchQueueHttp>> MatchStore::Enter(const std::string& userId,
                                                                const std::vector<int>& modeIds,
                                                                const std::string& host, const std::string& version,
                                                                const std::string& teamId) {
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
        std::vector<Queued*> open;
        for (auto& [id, queued] : m_Queue)
            if (!queued.started && !queued.entry.full && queued.host == host && queued.version == version &&
                std::find(modeIds.begin(), modeIds.end(), queued.entry.gameModeId) != modeIds.end())
                open.push_back(&queued);
        std::stable_sort(open.begin(), open.end(), [](const Queued* a, const Queued* b) {
            return a->entry.preloadPlayers.size() < b->entry.preloadPlayers.size();
        });
        if (open.empty()) {
            Queued fresh;
            fresh.entry._id = RandomHex(12);
            fresh.entry.id = RandomHex(8);
            fresh.entry.gameModeId = modeIds.front();
            fresh.entry.matchMode = static_cast<std::int32_t>(m_Rules->Mode(modeIds.front()).kind);
            fresh.host = host;
            fresh.version = version;
            fresh.teamId = teamId;
            fresh.touched = now;
            std::string id = fresh.entry.id;
            opened.emplace(id, fresh.entry.gameModeId);
            open.push_back(&(m_Queue[id] = std::move(fresh)));
            opener = m_Opener;
        }
        for (const Queued* q : open) listed.push_back(q->entry);
        Queued& mine = *open.front();
        mine.entry.preloadPlayers.push_back(PreloadOf(userId, entrant));
        mine.touched = now;
        if (static_cast<int>(mine.entry.preloadPlayers.size()) >= m_Rules->Mode(mine.entry.gameModeId).places)
            mine.entry.full = true;
    }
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
    PurgeLocked(Now());
    auto it = m_Queue.find(matchId);
    if (it == m_Queue.end()) return std::nullopt;
    return it->second.entry;
}

void MatchStore::SetPrivate(const std::string& tag, const std::string& roomId) {
    std::lock_guard lock(m_Mutex);
    m_Privates[tag] = roomId;
}

std::optional<std::string> MatchStore::Private(const std::string& tag) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Privates.find(tag);
    if (it == m_Privates.end()) return std::nullopt;
    return it->second;
}

std::optional<match::MatchReport> MatchStore::Result(const std::string& matchId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Played.find(matchId);
    if (it == m_Played.end()) return std::nullopt;
    return it->second.report;
}

std::optional<zk::MatchPlayerData> MatchStore::CardLocked(const Played& played, const match::MatchReportLine& line) const {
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
    std::lock_guard lock(m_Mutex);
    auto it = m_Played.find(matchId);
    if (it == m_Played.end()) return std::nullopt;
    for (const match::MatchReportLine& line : it->second.report.lines)
        if (line.userId == userId) return CardLocked(it->second, line);
    return std::nullopt;
}

std::optional<zk::MatchPlayerData> MatchStore::Mvp(const std::string& matchId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Played.find(matchId);
    if (it == m_Played.end() || it->second.report.lines.empty()) return std::nullopt;
    const auto& lines = it->second.report.lines;
    return CardLocked(it->second, *std::min_element(lines.begin(), lines.end(), Better));
}

std::optional<std::vector<zk::MatchPlayerData>> MatchStore::Team(const std::string& matchId, std::int32_t team) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Played.find(matchId);
    if (it == m_Played.end()) return std::nullopt;
    std::vector<match::MatchReportLine> lines;
    for (const match::MatchReportLine& line : it->second.report.lines)
        if (line.team == team) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), Better);
    std::vector<zk::MatchPlayerData> out;
    out.reserve(lines.size());
    for (const match::MatchReportLine& line : lines) out.push_back(*CardLocked(it->second, line));
    return out;
}

MatchStore::ClaimResult MatchStore::Claim(const std::string& matchId, const std::string& userId) {
    ClaimResult result;
    std::vector<match::Prize> prizes;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Played.find(matchId);
        if (it == m_Played.end()) {
            result.refusal = ClaimRefusal::NoResult;
            return result;
        }
        const auto& lines = it->second.report.lines;
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const match::MatchReportLine& l) { return !l.bot && l.userId == userId; });
        if (line == lines.end()) {
            result.refusal = ClaimRefusal::NotAPlayer;
            return result;
        }
        // Marked before the items go in: a second claim racing this one finds it claimed.
        if (!it->second.claimed.insert(userId).second) {
            result.refusal = ClaimRefusal::AlreadyClaimed;
            return result;
        }
        prizes = m_Rules->PrizesFor(line->position);
        result.data.position = line->position;
        result.data.winner = line->position == 0;
        result.data.gameModeId = it->second.report.modeId;
    }
    for (const match::Prize& prize : prizes) {
        zk::Zentrik::InventoryItemHttpResponse item;
        item.id = prize.itemId;
        item.amount = static_cast<std::int32_t>(prize.amount);
        item.name = prize.name;
        if (!m_State->AddItem(userId, item))
            engine::Log::Error("[match] prize " + std::to_string(prize.itemId) + " for unknown user " + userId);
        result.data.prizes.emplace_back(prize.itemId, prize.amount);
    }
    return result;
}

std::optional<match::MatchEntrant> MatchStore::Entrant(const std::string& userId) {
    std::optional<zk::Zentrik::SelectedHeroesData> heroes = m_State->SelectedHeroes(userId);
    if (!heroes) return std::nullopt;
    match::MatchEntrant entrant;
    std::optional<match::EntrantHero> character = EntrantOf(heroes->character);
    if (!character) return std::nullopt;
    entrant.character = *character;
    const HeroHttpResponse* weapons[3] = {&heroes->weapon, &heroes->secondary, &heroes->complement};
    for (std::size_t i = 0; i < 3; ++i)
        if (std::optional<match::EntrantHero> w = EntrantOf(*weapons[i])) entrant.weapons[i] = *w;
    if (std::optional<zk::ProfileHttpResponseData> profile = m_State->Profile(userId)) {
        entrant.nickname = profile->profile.nickname;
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
    it->second.started = true;
    it->second.entry.full = true;
}

void MatchStore::LeftBeforeStart(const std::string& matchId, const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Queue.find(matchId);
    if (it == m_Queue.end() || it->second.started) return;
    auto& players = it->second.entry.preloadPlayers;
    auto player = std::find_if(players.begin(), players.end(), [&](const zk::PreloadPlayer& p) { return p.userId == userId; });
    if (player == players.end()) return;
    players.erase(player);
    it->second.entry.full = false;
}

void MatchStore::MatchFinished(const match::MatchReport& report) {
    Played played;
    played.report = report;
    for (const match::MatchReportLine& line : report.lines) {
        if (line.bot) continue;
        std::optional<zk::Zentrik::SelectedHeroesData> heroes = m_State->SelectedHeroes(line.userId);
        if (!heroes) continue;
        played.armies[line.userId] =
            zk::MatchPlayerArmy{heroes->character, heroes->weapon, heroes->weapon, heroes->secondary, heroes->complement};
    }
    std::lock_guard lock(m_Mutex);
    m_Queue.erase(report.matchId);
    if (m_Played.count(report.matchId)) return;  // reported once
    m_Played[report.matchId] = std::move(played);
    m_PlayedOrder.push_back(report.matchId);
    if (m_PlayedOrder.size() > kKeptResults) {
        m_Played.erase(m_PlayedOrder.front());
        m_PlayedOrder.erase(m_PlayedOrder.begin());
    }
}

}  // namespace localbackend
