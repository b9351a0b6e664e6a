/*
 * Runs one room's match on the server, from the first player's arrival to the closing of the room.
 * Each call from the room first stores its context and runs the timers that have come due. An
 * event is then checked for shape and handed to its handler, which changes the characters and
 * sends the result to the clients. A phase value carries the match forward, and each step waits
 * for the players or for a timeout, whichever comes first. Timers cannot be cancelled: each one
 * checks a phase, a generation or a count when it runs and does nothing if that has moved on.
 */
#include "localbackend/rooms/match/MatchLogic.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "characters/records/CharacterRecordLayout.hpp"
#include "localbackend/rooms/match/MatchDrops.hpp"
#include "localbackend/rooms/match/MatchFighter.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomEventPayloads.hpp"

namespace localbackend::rooms::match {

using engine::rooms::RoomArray;
using namespace zk::payload;
using S2C = zk::ServerToClientCodes;
using C2S = zk::ClientToServerCodes;
using Older = zk::ServerEventCodes;

namespace {

// The order matters: the logic compares phases with < and >=, so a new phase must go where "before
// Passing" and "Ended or later" stay true. The path is not strictly forward. A new round goes from
// RoundOver back to Countdown, and a cancelled ending goes back to the phase it interrupted.
enum class Phase : std::uint8_t {
    Gathering,  // players arrive; bots fill the free places when they are all in or the wait is over
    Preparing,  // every character is out; StartMatch once every player is operative on the waiting map
    Passing,    // StartMatch sent; AllPlayersReady once every player has the map
    Readying,   // AllPlayersReady sent; AllPlayersOperative once every player is operative on the map
    Countdown,  // AllPlayersOperative sent; play after the start countdown
    Playing,
    RoundOver,  // a round has ended; the next starts after RestartRound
    Ending,     // MatchEnding counts down
    Ended,      // MatchEnded sent; CloseRoom follows
    Closed,
};

// Shapes of the events a client may send the logic, by code: the newer family first, then the older one.
const zk::PayloadShape* ClientShape(std::uint8_t code) {
    for (const zk::PayloadShape& s : zk::ClientToServerPayloads::All)
        if (s.code == code) return &s;
    // Searched second, so a code that stands in both tables takes the newer family's shape.
    for (const zk::PayloadShape& s : zk::OlderClientToServerPayloads::All)
        if (s.code == code) return &s;
    return nullptr;
}

// Exactly this many ASCII digits, so "0007" passes for length 4 while "+007", "7" and "00a7" fail.
// OnEquip relies on it before it calls std::stoi, which would throw on text without a number.
bool IsDigits(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whole and in [low, high]; NaN is neither.
bool Within(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

// The cast cuts off what is smaller than one tick of the clock.
std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// The way back from Seconds, as a fraction: FireRefusal needs the part of a second that has passed
// to refill a weapon's hits.
double SecondsOf(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A feedback text with its names filled in: {a} the attacker, {v} the victim, {p} a player.
std::string Named(std::string text, const std::string& key, const std::string& name) {
    // The search goes on behind the inserted name, so a name that itself contains the key is not
    // filled in again and the loop comes to an end.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + name.size()))
        text.replace(at, key.size(), name);
    return text;
}

// The properties the clients read of the server: a player's team and debuff, the room's mode and size.
constexpr const char* kPlayerTeam = "PlayerTeam";
constexpr const char* kDebuffStatus = "debuffStatus";
constexpr const char* kGameMode = "gm";
constexpr const char* kMaxPlayers = "maxPlayers";

}  // namespace

// All that one match knows, with the handlers that change it. Timers capture the address of this
// object, so it must stay where it is for as long as it has timers; the owner holds it through a
// pointer for that. Anything that sends or asks the room needs Enter to have run first.
struct MatchLogic::State {
    State(std::string name, std::shared_ptr<MatchPlatform> p, std::shared_ptr<const MatchRules> r)
        : roomName(std::move(name)), platform(std::move(p)), rules(std::move(r)) {}

    // Also the match id of the report and a part of each bot's user id.
    const std::string roomName;
    // May be null, so each use checks it. Without it no new player gets a character, because
    // OnLoad then finds no loadout.
    const std::shared_ptr<MatchPlatform> platform;
    // Not null: the constructor puts the default rules in place of a missing set.
    const std::shared_ptr<const MatchRules> rules;
    // Null until the first Enter resolves it, then the same for the rest of the match.
    const ModeRules* mode = nullptr;
    // Set anew by each Enter. Timers run inside Advance, so they too see the context of the
    // current call.
    RoomLogicContext* room = nullptr;  // during a call

    // The match's own time. While a timer runs it is the time that timer was due, not the time of
    // the call, and it does not go backwards.
    TimePoint now{};
    std::multimap<TimePoint, std::function<void()>> timers;  // equal times run in the order they were set

    // Adding or erasing a character may move the others, so a pointer or reference into this list
    // holds only until then. Timers keep the user id instead and look the character up again.
    std::vector<Fighter> fighters;  // in the order they joined the match
    Phase phase = Phase::Gathering;
    // Not the same as the Playing phase: it stays true while an ending that began during play
    // counts down, so hits still count then. RoundOver and Finish turn it off.
    bool inPlay = false;  // hits, heals and deaths count
    // StartPlay runs once per round, but the repeating timers it starts last for the whole match;
    // this keeps a second round from starting them twice.
    bool playedOnce = false;
    int clockLeft = 0;
    int clockGeneration = 0;  // a new one stops the running clock
    int round = 1;
    // By team, 0 and 1, as is baseHealth.
    std::array<int, 2> roundWins{};
    std::array<float, 2> baseHealth{};
    int endingLeft = 0;
    // Tells an ending that a returning character may cancel from one that stands, such as a
    // reached kill limit.
    bool endingAbandoned = false;
    // Raised when a countdown starts or is cancelled, so that a step still waiting from an older
    // one does nothing.
    int endingGeneration = 0;
    // Bots made so far, which is also the index of the next one.
    int bots = 0;
    int nextFreeTeam = 0;  // free-for-all: every character its own team
    // The first load starts the wait for the others; later loads must not start another.
    bool gatherScheduled = false;
    // When the room was first found without players; empty while there is one.
    std::optional<TimePoint> noPlayersSince;
    std::map<std::string, int> leaves;  // user id -> how often it left (a stale expiry is told apart)
    DropLedger drops;                   // the weapon drops equipped from

    // ---- entry, time, log

    void Enter(RoomLogicContext& ctx) {
        // The context has to be there before the rest, since both resolving the mode and running
        // timers talk to the room. Due timers run before the event itself, so a respawn countdown
        // that ended just before a request has already been granted when the request is judged.
        room = &ctx;
        if (!mode) ResolveMode();
        Advance();
    }

    void ResolveMode() {
        engine::rooms::RoomMap props = room->RoomProperties();
        auto it = props.find("gm_id");
        // A property that is absent and one that is not a 32-bit integer both give null here, and
        // both lead to the fallback mode.
        const std::int32_t* id = it == props.end() ? nullptr : it->second.Get<std::int32_t>();
        if (id && !rules->HasMode(*id)) Log("game mode " + std::to_string(*id) + " is not in the rules; playing the fallback");
        if (!id) Log("the room has no game mode (\"gm_id\"); playing the fallback");
        mode = &rules->Mode(id ? *id : rules->fallbackModeId);
        baseHealth = {rules->amounts.baseHealth, rules->amounts.baseHealth};
        // What the characters and the waiting map read of the room, also in a room a client made.
        const int capacity = room->MaxPlayers();
        // The published size is the smaller of the room's capacity and the mode's places: capacity
        // 4 with 10 places gives 4. A capacity of 0 counts as no limit and gives 10.
        engine::rooms::RoomMap wanted{
            {kGameMode, RoomValue{mode->gameMode}},
            {kMaxPlayers, RoomValue{capacity > 0 ? std::min(capacity, mode->places) : mode->places}}};
        // Only what differs is written, so a room that already has the right values gets no
        // property update.
        engine::rooms::RoomMap changes;
        for (auto& [key, value] : wanted)
            if (auto have = props.find(key); have == props.end() || !(have->second == value)) changes[key] = value;
        if (!changes.empty()) room->SetRoomProperties(changes);
    }

    // A player's team and debuff as its actor's properties, when they differ from what the actor has.
    void PublishPlayer(const Fighter& f) {
        // A bot has no actor to carry properties, and an away player has actor 0. Its team and
        // debuff stay in the fighter, and OnLoad publishes them when it comes back.
        if (f.bot || f.actor <= 0) return;
        engine::rooms::RoomMap props = room->PlayerProperties(f.actor);
        engine::rooms::RoomMap changes;
        const std::pair<const char*, std::int32_t> wanted[] = {{kPlayerTeam, f.team}, {kDebuffStatus, f.debuff}};
        for (const auto& [key, value] : wanted)
            if (auto have = props.find(key); have == props.end() || !(have->second == RoomValue{value}))
                changes[key] = RoomValue{value};
        if (!changes.empty()) room->SetPlayerProperties(f.actor, changes);
    }

    void Feedback(const std::string& text) { Send(S2C::Feedback, {RoomValue{text}}); }

    // Runs the timers that are due, in time order, each at its own time.
    void Advance() {
        TimePoint target = room->Now();
        // The earliest timer is looked up afresh on each pass, because a timer may set another
        // that is already due. If the clock was due at 10 s and the call comes at 13.5 s, the
        // steps of 10, 11, 12 and 13 s all run here, in order.
        while (!timers.empty() && timers.begin()->first <= target) {
            auto it = timers.begin();
            // Set to the due time before the timer runs, so that what it schedules counts from
            // there and a late call does not make the one-second steps drift.
            now = std::max(now, it->first);
            std::function<void()> run = std::move(it->second);
            // The entry leaves the map before its function runs, so the loop's next look at the
            // front cannot find it again.
            timers.erase(it);
            run();
        }
        now = std::max(now, target);
    }

    // Counts from the match's time, which inside a timer is that timer's due time.
    void At(double seconds, std::function<void()> run) { timers.emplace(now + Seconds(seconds), std::move(run)); }

    void Log(const std::string& text) const { room->Log("[match] room " + roomName + ": " + text); }

    // A refusal is only logged; nothing goes back to the sender and the match stays as it was. The
    // shape is null for a code that neither table knows. It returns void so that a handler can end
    // with it in one statement.
    void Refuse(int sender, const zk::PayloadShape* shape, std::uint8_t code, const std::string& why) const {
        Log("actor " + std::to_string(sender) + ": " + (shape ? shape->name : "event") + " (" + std::to_string(code) +
            ") refused: " + why);
    }

    // ---- sending

    // Checked against the clients' table first: what a client could not read is not sent.
    void Send(std::uint8_t code, RoomArray payload, std::vector<int> targets = {}) {
        // PlayerEntered belongs to the client-to-client codes, so its shape is picked by hand; the
        // server's table is searched for the rest.
        const zk::PayloadShape* shape = code == zk::ClientToClientServerCodes::PlayerEntered
                                            ? &zk::ClientToClientPayloads::PlayerEntered
                                            : zk::ServerToClientPayloads::Find(code);
        // A code without a known shape goes out unchecked.
        if (shape)
            if (std::optional<std::string> fault = zk::PayloadFault(*shape, payload)) {
                Log(std::string(shape->name) + " not sent: the payload " + *fault);
                return;
            }
        room->SendEvent(code, RoomValue{std::move(payload)}, std::move(targets));
    }
    // Actor 0 stands for nobody, such as the owner of an away character, and the message is then
    // dropped rather than sent without a target.
    void SendTo(int actor, std::uint8_t code, RoomArray payload) {
        if (actor > 0) Send(code, std::move(payload), {actor});
    }
    // The client that runs the character: the player's own, the master client for a bot.
    [[nodiscard]] int Owner(const Fighter& f) const { return f.bot ? room->MasterClient() : f.actor; }
    // Whether the sender may speak for the character: a player for its own, the master client for the bots.
    [[nodiscard]] bool SpeaksFor(int sender, const Fighter& f) const {
        return f.Present() && (f.bot ? sender == room->MasterClient() : f.actor == sender);
    }

    // ---- lookups

    Fighter* Find(const std::string& userId) {
        // Also finds characters that are away or gone for good. A caller that needs one in the
        // room must check Present itself.
        for (Fighter& f : fighters)
            if (f.userId == userId) return &f;
        return nullptr;
    }
    // Bots are passed over, and so is a player who has left, so a message from an actor without a
    // present character finds nothing.
    Fighter* OfActor(int actor) {
        for (Fighter& f : fighters)
            if (!f.bot && f.actor == actor && f.Present()) return &f;
        return nullptr;
    }
    // Every player in the room who has loaded has done this step.
    template <typename Step>
    [[nodiscard]] bool EveryPlayer(Step step) const {
        // Bots, absent players and players who have not loaded count as done, so none of them can
        // hold up a phase. With no player left to ask, the answer is true.
        return std::all_of(fighters.begin(), fighters.end(),
                           [&](const Fighter& f) { return f.bot || !f.Present() || !f.loaded || step(f); });
    }
    [[nodiscard]] int PresentPlayers() const {
        return static_cast<int>(std::count_if(fighters.begin(), fighters.end(),
                                              [](const Fighter& f) { return !f.bot && f.Present(); }));
    }
    // Bots and away players count, since an away player keeps its place until it is gone for good.
    // PresentPlayers counts neither.
    [[nodiscard]] int Characters() const {
        return static_cast<int>(
            std::count_if(fighters.begin(), fighters.end(), [](const Fighter& f) { return !f.gone; }));
    }
    // The teams that have a character in the room (alive: in play).
    [[nodiscard]] std::set<std::int32_t> Teams(bool alive) const {
        // A set, so its size is the number of different teams. In free-for-all each character is a
        // team of its own, and the size is then the number of characters.
        std::set<std::int32_t> teams;
        for (const Fighter& f : fighters)
            if (alive ? f.InPlay() : f.Present()) teams.insert(f.team);
        return teams;
    }

    // ---- payloads

    static RoomArray Score(const Fighter& f) {
        // The numbers come first and the same numbers as display text last. Damage is kept as a
        // fraction and rounded here, halves away from zero: 12.5 goes out as 13.
        return {RoomValue{f.userId},           RoomValue{f.kills},
                RoomValue{f.deaths},           RoomValue{static_cast<std::int32_t>(std::lround(f.damage))},
                RoomValue{f.team},             RoomValue{f.hashedId},
                RoomValue{FormatCount(static_cast<float>(f.kills))}, RoomValue{FormatCount(static_cast<float>(f.deaths))},
                RoomValue{FormatCount(f.damage)}};
    }
    // The two numbers are what this heal added; the two texts are the health and shield that the
    // character has after it. The heal must therefore be applied before this is built.
    static RoomArray Healed(const Fighter& f, float health, float shield) {
        return {RoomValue{f.userId},   RoomValue{health},
                RoomValue{shield},     RoomValue{f.hashedId},
                RoomValue{FormatVital(f.vitals.health)}, RoomValue{FormatVital(f.vitals.shield)}};
    }
    // The mark is cleared here, so a score that a kill sends at once is not sent again by the next
    // flush.
    void SendScore(Fighter& f) {
        f.scoreDirty = false;
        Send(S2C::PlayerScoreChanged, Score(f));
    }
    // Damage only marks a score as changed, and this sends the marked ones together. A burst of
    // hits between two flushes costs one message per attacker.
    void FlushScores() {
        for (Fighter& f : fighters)
            if (f.scoreDirty) SendScore(f);
    }

    // ---- arrival

    void AddFighter(Fighter f) {
        std::int32_t hash = HashUserId(f.userId);
        // Events name characters by this number too, so no two may share it. A taken one moves on
        // by one and wraps at the top: 5 becomes 6, and 0x7ffffffe becomes 1. Characters that are
        // gone still hold theirs, because their scores stay in the match.
        auto taken = [this](std::int32_t h) {
            return std::any_of(fighters.begin(), fighters.end(), [h](const Fighter& o) { return o.hashedId == h; });
        };
        while (taken(hash)) hash = hash % 0x7ffffffe + 1;
        f.hashedId = hash;
        if (mode->Teams()) {
            std::array<int, 2> sizes{};
            // The smaller team gets the newcomer and a tie goes to team 0, so the first four
            // characters get 0, 1, 0, 1. An away player still counts for its team; one gone for
            // good does not.
            for (const Fighter& o : fighters)
                if (!o.gone && o.team >= 0 && o.team < 2) ++sizes[static_cast<std::size_t>(o.team)];
            f.team = sizes[1] < sizes[0] ? 1 : 0;
        } else {
            // Numbers are not given out again, so a newcomer cannot inherit the team of somebody
            // who left.
            f.team = nextFreeTeam++;
        }
        fighters.push_back(std::move(f));
    }

    // The character goes out: its record to every client in the match (and the master client), before its
    // InstantiatePlayerEvent to the client that creates it.
    void Dispatch(const Fighter& f) {
        int creator = Owner(f);
        RoomArray record = CharacterRecord(f, creator);
        std::set<int> to;
        // A set, because the master client is usually one of the players and must get the record
        // once. Actor 0, which stands for no master client, is taken out again.
        for (const Fighter& o : fighters)
            if (!o.bot && o.Present() && o.loaded) to.insert(o.actor);
        to.insert(room->MasterClient());
        to.erase(0);
        Send(S2C::PlayerReceived, record, std::vector<int>(to.begin(), to.end()));
        SendTo(creator, S2C::InstantiatePlayerEvent, std::move(record));
    }

    void OnLoad(int sender, const zk::PayloadShape& shape, const std::string& userId) {
        // A load can come at any time before the end: at first arrival, late into a running match,
        // or after a return. One handler serves all of them, and the phase decides how much the
        // client is sent.
        if (phase >= Phase::Ended) return Refuse(sender, &shape, shape.code, "the match is over");
        Fighter* f = Find(userId);
        if (f && f->gone) return Refuse(sender, &shape, shape.code, "user " + userId + " left the match for good");
        // A user already known keeps its character with its score and state; only a new one needs
        // a loadout from the platform.
        if (!f) {
            std::optional<MatchEntrant> entrant = platform ? platform->Entrant(userId) : std::nullopt;
            if (!entrant)
                return Refuse(sender, &shape, shape.code, "the backend has no loadout for user " + userId);
            AddFighter(PlayerFighter(userId, *entrant, *rules));
            // Taken again from the list, since adding the character may have moved it.
            f = &fighters.back();
        }
        // Both are needed before the calls below: Dispatch sends records to loaded players only,
        // and PublishPlayer skips a character without an actor.
        f->loaded = true;
        f->actor = sender;
        // Its team before its character: the character reads it when it is made.
        PublishPlayer(*f);
        // What the client must preload: every other character, then its own.
        for (const Fighter& o : fighters)
            if (&o != f && !o.gone) SendTo(sender, S2C::PlayerReceived, CharacterRecord(o, Owner(o)));
        Dispatch(*f);
        if (phase >= Phase::Passing) {
            // A late or returning player: into the running match.
            SendTo(sender, S2C::StartMatch, {});
            for (const Fighter& o : fighters)
                if (!o.gone) SendTo(sender, S2C::PlayerScoreChanged, Score(o));
        }
        if (phase != Phase::Gathering) return;
        if (!gatherScheduled) {
            gatherScheduled = true;
            // The phase is checked when the wait ends, because a full room may have started the
            // match in the meantime.
            At(rules->timing.waitForPlayers, [this] {
                if (phase == Phase::Gathering) Fill();
            });
        }
        // With all places taken by players there is nobody left to wait for.
        if (PresentPlayers() >= mode->places) Fill();
    }

    // Leaving Gathering comes first: a load that arrives from now on no longer starts a fill,
    // though its player still gets a character.
    void Fill() {
        phase = Phase::Preparing;
        // Bots make up the difference: with 10 places and 3 players the loop runs 7 times and
        // makes the ids that end in -1 to -7. Each new bot raises the count that the loop tests.
        while (mode->bots && Characters() < mode->places) {
            int index = bots++;
            AddFighter(BotFighter("bot-" + roomName + "-" + std::to_string(index + 1), index, *rules));
            Dispatch(fighters.back());
        }
        // A client that does not report in cannot hold the match for longer than this. The same
        // pattern guards the two steps that follow.
        At(rules->timing.passTimeout, [this] {
            if (phase == Phase::Preparing) StartPass();
        });
        // Players may have reported from the waiting map while the room was still gathering, when
        // the report could only be noted. If all of them have, no further event would come to
        // start the pass.
        TryStartPass();
    }

    void TryStartPass() {
        if (phase == Phase::Preparing && EveryPlayer([](const Fighter& f) { return f.waitingOperative; })) StartPass();
    }
    // Reached either from the last player's report or from the timeout. Both check for Preparing
    // first, so StartMatch goes out once.
    void StartPass() {
        phase = Phase::Passing;
        Send(S2C::StartMatch, {});
        if (platform) platform->MatchStarted(roomName);
        At(rules->timing.readyTimeout, [this] {
            if (phase == Phase::Passing) AllReady();
        });
    }
    void TryAllReady() {
        if (phase == Phase::Passing && EveryPlayer([](const Fighter& f) { return f.ready; })) AllReady();
    }
    void AllReady() {
        phase = Phase::Readying;
        Send(S2C::AllPlayersReady, {});
        At(rules->timing.operativeTimeout, [this] {
            if (phase == Phase::Readying) AllOperative();
        });
        // With no loaded player in the room there is nobody to wait for, and the countdown begins
        // at once.
        TryAllOperative();
    }
    void TryAllOperative() {
        if (phase == Phase::Readying && EveryPlayer([](const Fighter& f) { return f.operative; })) AllOperative();
    }
    void AllOperative() {
        phase = Phase::Countdown;
        Send(S2C::AllPlayersOperative, {});
        // Finish raises the clock generation, so a match that ends during the countdown does not
        // start playing afterwards.
        int generation = clockGeneration;
        At(rules->timing.startCountdown, [this, generation] {
            if (phase == Phase::Countdown && generation == clockGeneration) StartPlay();
        });
    }

    // ---- play

    void StartPlay() {
        // Begins each round anew, with the full clock. The raised generation makes sure that one
        // clock runs, even if a step of an earlier one is still waiting.
        phase = Phase::Playing;
        inPlay = true;
        clockLeft = mode->matchSeconds;
        Send(S2C::MatchTimeChanged, {RoomValue{clockLeft}, RoomValue{FormatClock(clockLeft)}});
        int generation = ++clockGeneration;
        At(1, [this, generation] { ClockStep(generation); });
        if (playedOnce) return;
        playedOnce = true;
        const TimingRules& t = rules->timing;
        // The first delay leads to the first call of Repeat, which sends at once and then sets its
        // own interval. Drops and storm are told apart only by the code passed on.
        if (mode->drops) At(t.dropsFirst, [this] { Repeat(rules->timing.dropsInterval, S2C::DropsSpawned); });
        if (mode->storm) At(t.stormStart, [this] { Repeat(rules->timing.stormInterval, S2C::StormStarted); });
        At(t.scoreFlush, [this] { ScoreFlushStep(); });
        At(t.olderStormTick, [this] { OlderStormStep(); });
    }

    // DropsSpawned and StormStarted: to the master client now and every interval while the match lasts.
    void Repeat(double interval, std::uint8_t code) {
        if (phase >= Phase::Ended) return;
        // The master client is looked up each time, so after a change the new one gets the next
        // message.
        SendTo(room->MasterClient(), code, {});
        At(interval, [this, interval, code] { Repeat(interval, code); });
    }
    void ScoreFlushStep() {
        if (phase >= Phase::Ended) return;
        FlushScores();
        At(rules->timing.scoreFlush, [this] { ScoreFlushStep(); });
    }
    // The reports from clients only set a flag per character; the damage comes from this tick. It
    // keeps ticking between rounds, where it hurts nobody because play is off.
    void OlderStormStep() {
        if (phase >= Phase::Ended) return;
        if (inPlay)
            for (Fighter& f : fighters)
                if (f.InPlay() && f.outsideOlderStorm) DamageFromTheWorld(f, rules->amounts.olderStormDamage, 1);
        At(rules->timing.olderStormTick, [this] { OlderStormStep(); });
    }

    void ClockStep(int generation) {
        // A step of a stopped clock ends here without setting another, which is how that clock
        // dies out.
        if (generation != clockGeneration || clockLeft <= 0) return;
        --clockLeft;
        Send(S2C::MatchTimeChanged, {RoomValue{clockLeft}, RoomValue{FormatClock(clockLeft)}});
        // The next step first, so that at one time the clock goes before a countdown begun now.
        if (clockLeft > 0) At(1, [this, generation] { ClockStep(generation); });
        // A rounds match uses the clock per round, so running out ends the round and not the
        // match.
        if (mode->kind == MatchKind::Rounds) {
            // Other modes start the final countdown when the clock reaches its length, so both
            // reach 0 together: with a countdown of 10 it begins at 10 seconds left. The test is
            // for equality after the clock was lowered, so the match time must be longer than the
            // countdown.
            if (clockLeft == 0 && phase == Phase::Playing) RoundOver(RoundWinnerOnTime());
        } else if (clockLeft == rules->timing.endingCountdown) {
            BeginEnding(clockLeft, false);
        }
    }

    // MatchEnding from `seconds` down to 0, then MatchEnded. A countdown already running with fewer seconds
    // left goes on as it is.
    void BeginEnding(int seconds, bool abandoned) {
        // The shorter countdown wins. With 5 seconds left a request for 10 is ignored, while a
        // request for 3 replaces the running one.
        if (phase == Phase::Ending && endingLeft <= seconds) return;
        if (phase >= Phase::Ended) return;
        phase = Phase::Ending;
        endingLeft = seconds;
        // A countdown that replaces an abandoned one also replaces this mark, so a comeback can no
        // longer cancel an ending that has another cause.
        endingAbandoned = abandoned;
        int generation = ++endingGeneration;
        Send(S2C::MatchEnding, {RoomValue{endingLeft}});
        // A countdown of 0 ends the match within the same call, so a caller must expect the match
        // to be over when this returns.
        if (endingLeft <= 0) return Finish();
        At(1, [this, generation] { EndingStep(generation); });
    }
    void EndingStep(int generation) {
        if (generation != endingGeneration || phase != Phase::Ending) return;
        --endingLeft;
        Send(S2C::MatchEnding, {RoomValue{endingLeft}});
        if (endingLeft <= 0) return Finish();
        At(1, [this, generation] { EndingStep(generation); });
    }
    // Fewer than two teams have a character in the room: the match ends unless one comes back.
    void CheckAbandoned() {
        if (phase != Phase::Playing && phase != Phase::Ending) return;
        // Bots in the room keep their team present, and away players do not.
        bool few = Teams(false).size() < 2;
        if (few && phase == Phase::Playing) return BeginEnding(rules->timing.abandonCountdown, true);
        if (!few && phase == Phase::Ending && endingAbandoned) {
            // Stops the step still waiting, which would otherwise count on if another ending began
            // before it ran.
            ++endingGeneration;
            Send(S2C::MatchEnding, {RoomValue{zk::kMatchEndingCancel}});
            phase = inPlay ? Phase::Playing : Phase::RoundOver;
            endingAbandoned = false;
            // The clock kept running during the abandoned countdown and may have passed the point
            // where the final one starts. That one is taken up with what is left: with a countdown
            // of 10 and a comeback at 7 seconds, MatchEnding starts at 7.
            if (mode->kind != MatchKind::Rounds && clockLeft <= rules->timing.endingCountdown)
                BeginEnding(clockLeft, false);
        }
    }

    // ---- rounds

    [[nodiscard]] std::int32_t RoundWinnerOnTime() const {
        // More characters alive wins; with equal numbers the higher sum of health does, shields
        // left out. Two against two with 150 and 120 health goes to team 0. Equal in both is a
        // draw, -1.
        std::array<int, 2> alive{};
        std::array<float, 2> health{};
        for (const Fighter& f : fighters)
            if (f.InPlay() && f.team >= 0 && f.team < 2) {
                ++alive[static_cast<std::size_t>(f.team)];
                health[static_cast<std::size_t>(f.team)] += f.vitals.health;
            }
        if (alive[0] != alive[1]) return alive[0] > alive[1] ? 0 : 1;
        if (health[0] != health[1]) return health[0] > health[1] ? 0 : 1;
        return -1;
    }
    void RoundOver(std::int32_t winner) {
        // Play goes off before anything else, so that a second death at the same moment cannot end
        // the round again and count another win. The raised generation stops the round's clock.
        inPlay = false;
        ++clockGeneration;
        phase = Phase::RoundOver;
        // A drawn round, -1, is a win for neither team but is still reported.
        if (winner >= 0) ++roundWins[static_cast<std::size_t>(winner)];
        FlushScores();
        Send(S2C::RoundEnded, {RoomValue{winner}, RoomValue{round}});
        // The decided match turns to its ending here and no restart is set.
        if (winner >= 0 && roundWins[static_cast<std::size_t>(winner)] >= mode->roundsToWin)
            return BeginEnding(rules->timing.decidedCountdown, false);
        At(rules->timing.roundRestart, [this] { RestartRound(); });
    }
    void RestartRound() {
        // The phase may have moved on while the timer waited, for instance when the match was
        // finished because nobody was left.
        if (phase != Phase::RoundOver) return;
        Send(S2C::RestartRound, {});
        for (Fighter& f : fighters) {
            // Away characters are reset as well, so they return in the state of the new round; the
            // events below go out only for those in the room.
            f.Respawn();
            // A respawn leaves the shield as it is, so a new round fills it here. The part really
            // added goes to the clients, and nothing is sent if it was full.
            std::array<float, 2> added = f.vitals.Heal(0, f.vitals.maxShield);
            if (!f.Present()) continue;
            Send(S2C::RespawnPlayer, {RoomValue{f.userId}, RoomValue{f.hashedId}});
            if (added[1] > 0) Send(S2C::PlayerHealed, Healed(f, added[0], added[1]));
        }
        ++round;
        phase = Phase::Countdown;
        // Two waits in a row: first until the clients have set up the round, then the start
        // countdown that AllPlayersOperative begins on them. Each checks the phase again when it
        // ends.
        At(rules->timing.roundOperative, [this] {
            if (phase != Phase::Countdown) return;
            Send(S2C::AllPlayersOperative, {});
            int generation = clockGeneration;
            At(rules->timing.startCountdown, [this, generation] {
                if (phase == Phase::Countdown && generation == clockGeneration) StartPlay();
            });
        });
    }
    void CheckRoundOrLastStanding() {
        // Called after each death and each departure. Once a round is over play is off, so the
        // same wipe-out is not counted twice.
        if (!inPlay || phase >= Phase::Ended) return;
        if (mode->kind == MatchKind::Rounds) {
            // The round ends as soon as either team has nobody alive. The other team wins, and if
            // both are empty the round is drawn.
            std::set<std::int32_t> alive = Teams(true);
            if (!alive.count(0) || !alive.count(1)) RoundOver(alive.count(0) ? 0 : (alive.count(1) ? 1 : -1));
        } else if (!mode->respawn && Teams(true).size() <= 1) {
            BeginEnding(rules->timing.decidedCountdown, false);
        }
    }

    // ---- damage, deaths, respawns

    void Kill(Fighter& victim, Fighter* attacker) {
        // The state changes before any message or check, because the check for the last one
        // standing at the end counts who is still alive.
        victim.alive = false;
        victim.vitals.health = 0;
        victim.vitals.shield = 0;
        // Ranks the fallen of a royale: who fell later places higher.
        victim.eliminatedAt = now;
        ++victim.deaths;
        // A death without an attacker, or by one's own hand, gives nobody a kill but still counts
        // as a death.
        if (attacker && attacker != &victim) ++attacker->kills;
        // Without an attacker the death is booked to the other side: team 1 for a victim of team
        // 0, otherwise team 0.
        std::int32_t attackerTeam = attacker ? attacker->team : (victim.team == 0 ? 1 : 0);
        Send(S2C::PlayerDied, {RoomValue{attacker ? attacker->userId : std::string()}, RoomValue{victim.userId},
                               RoomValue{attackerTeam}, RoomValue{victim.team},
                               RoomValue{attacker ? attacker->hashedId : 0}, RoomValue{victim.hashedId}});
        // Kills and deaths show on the scoreboard at once and do not wait for the next flush.
        SendScore(victim);
        if (attacker && attacker != &victim) SendScore(*attacker);
        Feedback(attacker && attacker != &victim
                     ? Named(Named(rules->feedback.kill, "{a}", attacker->nickname), "{v}", victim.nickname)
                     : Named(rules->feedback.worldKill, "{v}", victim.nickname));
        // Raises the ultimatum's generation too, so its expiry cannot cut short one begun after
        // the respawn.
        EndUltimatum(victim);
        // Clearing it also resets the player's property and voids the timer that would have ended
        // it.
        if (victim.debuff != 0) SetDebuff(victim, 0);
        if (mode->respawn) StartRespawnCountdown(victim);
        // Tested on the attacker's own kills, not on the sum of its team.
        if (attacker && mode->killLimit > 0 && attacker->kills >= mode->killLimit)
            BeginEnding(rules->timing.decidedCountdown, false);
        CheckRoundOrLastStanding();
    }

    // The first step sends the full number without counting, so a countdown of 3 sends 3, 2, 1, 0.
    // The number of deaths goes along as the mark of this very death.
    void StartRespawnCountdown(Fighter& f) {
        f.respawnLeft = rules->timing.respawnCountdown;
        RespawnStep(f.userId, f.deaths, false);
    }
    // RespawnPlayerCountdown each second down to 0; then a player may ask, and a bot comes back by itself.
    void RespawnStep(const std::string& userId, int deaths, bool count) {
        Fighter* f = Find(userId);
        // A step left over from an earlier death stops here, as does one for a character that a
        // new round has already brought back.
        if (!f || f->alive || f->deaths != deaths || phase >= Phase::Ended) return;
        if (count) --f->respawnLeft;
        // The countdown goes on for an away player, unsent, so it may already have run out when
        // the player returns.
        if (f->Present()) SendTo(Owner(*f), S2C::RespawnPlayerCountdown, {RoomValue{f->respawnLeft}});
        if (f->respawnLeft > 0) {
            At(1, [this, userId, deaths] { RespawnStep(userId, deaths, true); });
            return;
        }
        f->respawnGranted = true;
        if (f->bot) Respawn(*f);
    }
    // For a bot whose countdown ended and a player who asked; both have checked beforehand that
    // the character may come back.
    void Respawn(Fighter& f) {
        f.Respawn();
        Send(S2C::RespawnPlayer, {RoomValue{f.userId}, RoomValue{f.hashedId}});
    }

    void Damage(Fighter& victim, Fighter* attacker, float amount, float multiplier, bool critical) {
        // An ultimatum keeps its character standing at 1 health: the hit takes only what leaves that.
        if (victim.ultimate && victim.vitals.shield <= 0 && amount >= victim.vitals.health)
            amount = std::max(0.0f, victim.vitals.health - 1);
        victim.vitals.Damage(amount);
        if (attacker) {
            // Credits the hit as applied. With an ultimatum, 50 against 30 health counts as 29 and
            // leaves 1. Otherwise the hit is not cut to the health left, so 80 against 50 counts
            // as 80.
            attacker->damage += amount;
            if (critical) ++attacker->criticals;
            attacker->scoreDirty = true;
        }
        // Sent before Kill, so the clients get the last hit before the death it causes.
        Send(S2C::PlayerDamaged,
             {RoomValue{amount}, RoomValue{multiplier}, RoomValue{attacker ? attacker->userId : std::string()},
              RoomValue{victim.userId}, RoomValue{attacker ? attacker->hashedId : 0}, RoomValue{victim.hashedId},
              RoomValue{FormatDamage(amount, critical)}, RoomValue{FormatVital(victim.vitals.health)},
              RoomValue{FormatVital(victim.vitals.shield)}});
        if (!victim.vitals.Alive()) Kill(victim, attacker);
    }
    // The victim's own reduction applies as with any hit: 20 with a reducer of 0.5 and a reduction
    // of 25 percent gives 20 * 0.5 * 0.75 = 7.5. Multiplier 0 and no attacker mark it for the
    // clients.
    void DamageFromTheWorld(Fighter& victim, float amount, float reducer) {
        Damage(victim, nullptr, amount * reducer * (1 - victim.reductionPercent / 100), 0, false);
    }

    // ---- finish

    // Position 0 won; -1 a tie of the teams. Free-for-all: how many did better (kills, then fewer deaths, then
    // damage); royale: the last standing first, then who fell later.
    std::vector<std::int32_t> Positions(std::int32_t& winnerTeam) const {
        std::vector<std::int32_t> out(fighters.size(), 0);
        winnerTeam = -1;
        if (mode->Teams()) {
            // What decides depends on the kind of mode: base health left, rounds won, or the sum
            // of the members' kills. Characters gone for good still count here, as their kills
            // were made for the team.
            std::array<float, 2> score{};
            if (mode->kind == MatchKind::BaseDefense) score = baseHealth;
            if (mode->kind == MatchKind::Rounds) score = {static_cast<float>(roundWins[0]), static_cast<float>(roundWins[1])};
            if (mode->kind == MatchKind::TeamKills)
                for (const Fighter& f : fighters)
                    if (f.team >= 0 && f.team < 2) score[static_cast<std::size_t>(f.team)] += static_cast<float>(f.kills);
            if (score[0] != score[1]) winnerTeam = score[0] > score[1] ? 0 : 1;
            for (std::size_t i = 0; i < fighters.size(); ++i)
                out[i] = winnerTeam < 0 ? -1 : (fighters[i].team == winnerTeam ? 0 : 1);
            return out;
        }
        // A strict order: for two equal characters it is false both ways. The count below then
        // gives them the same place.
        auto better = [this](const Fighter& a, const Fighter& b) {
            if (mode->kind == MatchKind::Royale) {
                if (a.alive != b.alive) return a.alive;
                if (!a.alive && a.eliminatedAt != b.eliminatedAt) return a.eliminatedAt > b.eliminatedAt;
            }
            if (a.kills != b.kills) return a.kills > b.kills;
            if (a.deaths != b.deaths) return a.deaths < b.deaths;
            return a.damage > b.damage;
        };
        // Counts who did better. With kills of 5, 5 and 3 and the rest equal, the places are 0, 0
        // and 2.
        for (std::size_t i = 0; i < fighters.size(); ++i)
            out[i] = static_cast<std::int32_t>(std::count_if(fighters.begin(), fighters.end(),
                                                             [&](const Fighter& o) { return better(o, fighters[i]); }));
        return out;
    }

    void Finish() {
        // Several paths can lead here, such as a countdown and an empty room. The first one makes
        // the report, and the others stop at this line.
        if (phase >= Phase::Ended) return;
        phase = Phase::Ended;
        inPlay = false;
        ++clockGeneration;
        // The last scores go out before MatchEnded does.
        FlushScores();
        MatchReport report;
        report.matchId = roomName;
        report.modeId = mode->modeId;
        // Also fills in the report's winning team, through the reference.
        std::vector<std::int32_t> positions = Positions(report.winnerTeam);
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            const Fighter& f = fighters[i];
            MatchReportLine line{f.userId, f.nickname, f.bot, f.team, positions[i], f.kills, f.deaths,
                                 static_cast<std::int32_t>(std::lround(f.damage)), f.criticals, f.characterAsset, {}};
            // The weapons the match began with; pick-ups do not show in the report.
            for (std::size_t w = 0; w < line.weaponAssets.size(); ++w) line.weaponAssets[w] = f.loadout[w].asset;
            report.lines.push_back(std::move(line));
        }
        // The result is kept before anyone hears of the end: a client claims its prizes as soon as it does.
        if (platform) platform->MatchFinished(report);
        for (std::size_t i = 0; i < fighters.size(); ++i) {
            const Fighter& f = fighters[i];
            if (!f.bot && f.Present()) SendTo(f.actor, S2C::MatchEnded, {RoomValue{positions[i]}});
        }
        // Leaves the clients time to show the result. Whoever is the master client by then is
        // asked to close the room.
        At(rules->timing.closeRoom, [this] {
            SendTo(room->MasterClient(), S2C::CloseRoom, {});
            phase = Phase::Closed;
        });
    }

    // ---- the events

    // The character an event names, when the sender may speak for it; otherwise a refusal.
    Fighter* Subject(int sender, const zk::PayloadShape& shape, const std::string& userId) {
        // Refuses and logs by itself, so on null the caller simply returns.
        Fighter* f = Find(userId);
        if (!f || !f->Present()) {
            Refuse(sender, &shape, shape.code, "user " + userId + " has no character in the match");
            return nullptr;
        }
        if (!SpeaksFor(sender, *f)) {
            Refuse(sender, &shape, shape.code, "the sender does not speak for " + userId);
            return nullptr;
        }
        return f;
    }
    bool Running(int sender, const zk::PayloadShape& shape) const {
        if (inPlay) return true;
        Refuse(sender, &shape, shape.code, "the match is not in play");
        return false;
    }

    // One event for three cases: an empty attacker is damage from the map, an empty victim is a
    // hit on a base, and both named is a hit on a character. The cheap checks come first, and the
    // one that uses up ammunition comes last.
    void OnHit(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        const std::string attackerId = StringAt(p, 0);
        const std::string victimId = StringAt(p, 1);
        const std::string weaponId = StringAt(p, 2);
        const float multiplier = FloatAt(p, 3);
        const float reducer = FloatAt(p, 4);
        const float maxMultiplier = rules->amounts.maxMultiplier;
        auto refuse = [&](const std::string& why) { Refuse(sender, &shape, shape.code, why); };
        if (!Running(sender, shape)) return;
        if (!Within(multiplier, 0, maxMultiplier))
            return refuse("the multiplier " + std::to_string(multiplier) + " is outside 0 to 0.8");
        if (!Within(reducer, 0, 1)) return refuse("the reducer " + std::to_string(reducer) + " is outside 0 to 1");
        if (attackerId.empty()) {
            // Storm and collision damage: any client's copy reports it, so one report per victim counts.
            if (!weaponId.empty() || multiplier != 0)
                return refuse("a report without an attacker carries no weapon and multiplier 0");
            if (!mode->hazards) return refuse("a report without an attacker in a mode whose map hurts nobody");
            Fighter* victim = Find(victimId);
            if (!victim || !victim->Present()) return refuse("user " + victimId + " has no character in the match");
            // No refusal: reports from slower clients may well arrive after the death.
            if (!victim->alive) return;
            // Three clients reporting the same storm hit cost the victim one hit; the two that
            // follow within the interval are dropped without a log line.
            if (victim->lastEnvironmentHit && now - *victim->lastEnvironmentHit < Seconds(rules->timing.environmentHitInterval))
                return;
            victim->lastEnvironmentHit = now;
            return DamageFromTheWorld(*victim, rules->amounts.environmentDamage, reducer);
        }
        Fighter* attacker = Subject(sender, shape, attackerId);
        if (!attacker) return;
        if (!attacker->alive) return refuse("the attacker " + attackerId + " is dead");
        // Also finds a weapon that has since been swapped out of its slot, so a shot still in the
        // air when the swap came counts.
        const HeldWeapon* weapon = attacker->Holding(weaponId);
        if (!weapon) return refuse("the attacker does not hold weapon " + weaponId);
        if (!weapon->rules) return refuse("weapon " + weaponId + " has no rules");
        const bool critical = multiplier >= rules->amounts.criticalMultiplier;
        if (victimId.empty()) return HitBase(sender, shape, *attacker, *weapon, multiplier, reducer);
        Fighter* victim = Find(victimId);
        if (!victim || !victim->Present()) return refuse("user " + victimId + " has no character in the match");
        if (!victim->alive) return refuse("the victim " + victimId + " is dead");
        // After all other refusals, since a hit that passes is taken from the magazine. It comes
        // before the team check, so hits on team mates use up ammunition as well.
        if (std::string why = FireRefusal(*attacker, *weapon); !why.empty()) return refuse(why);
        // A hit on oneself or a team mate does nothing (no friendly fire).
        if (victim == attacker || (mode->Teams() && victim->team == attacker->team)) return;
        // The bonus comes from the attacker and the reduction from the victim, both as they are
        // when the hit arrives.
        float amount = HitDamage(*weapon->rules, multiplier, reducer, attacker->extraDamage, victim->reductionPercent,
                                 maxMultiplier);
        Damage(*victim, attacker, amount, multiplier, critical);
    }

    // Why the weapon cannot have landed one more hit now, or "". Per weapon: hits come no faster than its fire
    // rate allows (times rateAllowance, with a burst of burstShots that the network may deliver at once), and
    // no more than its clip holds (times clipAllowance) until a pause of reloadSeconds refills it. A shot may
    // land hitsPerShot hits.
    std::string FireRefusal(Fighter& attacker, const HeldWeapon& weapon) {
        const WeaponRules& w = *weapon.rules;
        const FireRules& fire = rules->fire;
        // Counts are in hits, not shots. With 8 hits per shot, a burst of 2 shots and a clip of 5
        // with an allowance of 1.2, the burst is 16 hits and the clip 48. A clip size of 0 means
        // no clip limit.
        const double perShot = std::max(1, w.hitsPerShot);
        const double burst = perShot * fire.burstShots;
        const double clip = w.clipSize > 0 ? perShot * w.clipSize * fire.clipAllowance : 0;
        Magazine& m = attacker.magazines[weapon.id];
        if (!m.started) {
            // The first hit of a weapon finds it fully loaded.
            m = Magazine{true, burst, clip, now, now};
        } else {
            // The fire rate is seconds per shot. Half a second at a rate of 0.25 brings back two
            // shots, 16 hits at 8 per shot and an allowance of 1, but no more than the burst. A
            // rate of 0 sets no pace and refills the burst each time.
            if (w.fireRate > 0)
                m.shots =
                    std::min(burst, m.shots + SecondsOf(now - m.refilled) * perShot * fire.rateAllowance / w.fireRate);
            else
                m.shots = burst;
            m.refilled = now;
            // The pause counts from the last accepted hit, so refused ones do not put off the
            // reload.
            if (now - m.lastHit >= Seconds(fire.reloadSeconds)) m.rounds = clip;
        }
        if (m.shots < 1)
            return "weapon " + weapon.id + " (" + w.name + ") lands hits faster than one shot every " +
                   FormatSeconds(w.fireRate) + " s";
        if (clip > 0 && m.rounds < 1)
            return "weapon " + weapon.id + " (" + w.name + ") has landed its clip of " + std::to_string(w.clipSize) +
                   " without reloading";
        // Taken only after both limits have passed, so a refused hit costs nothing.
        m.shots -= 1;
        if (clip > 0) m.rounds -= 1;
        m.lastHit = now;
        return {};
    }
    // "%g" prints 0.25 where std::to_string would print 0.250000.
    static std::string FormatSeconds(float s) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(s));
        return text;
    }

    void HitBase(int sender, const zk::PayloadShape& shape, Fighter& attacker, const HeldWeapon& weapon,
                 float multiplier, float reducer) {
        if (mode->kind != MatchKind::BaseDefense)
            return Refuse(sender, &shape, shape.code, "a base hit in a mode without bases");
        if (attacker.team < 0 || attacker.team > 1) return;
        std::size_t base = attacker.team == 0 ? 1 : 0;  // the other team's
        // A fallen base takes no more hits, so its end starts the final countdown once.
        if (baseHealth[base] <= 0) return;
        if (std::string why = FireRefusal(attacker, weapon); !why.empty())
            return Refuse(sender, &shape, shape.code, why);
        // A base has no damage reduction, hence the 0.
        float amount = HitDamage(*weapon.rules, multiplier, reducer, attacker.extraDamage, 0, rules->amounts.maxMultiplier);
        baseHealth[base] = std::max(0.0f, baseHealth[base] - amount);
        // The full hit is credited, even where the base had less health left.
        attacker.damage += amount;
        attacker.scoreDirty = true;
        Send(S2C::BaseDamaged, {RoomValue{amount}, RoomValue{multiplier}, RoomValue{attacker.userId},
                                RoomValue{static_cast<std::int32_t>(base)}, RoomValue{FormatDamage(amount, false)}});
        if (baseHealth[base] <= 0) BeginEnding(rules->timing.decidedCountdown, false);
    }

    // Ultimate damage arrives ready-made as a strength. Neither weapon, fire rate nor extra damage
    // comes into it, so the upper limit on the strength takes the place of those checks.
    void OnOlderDamage(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        const float strength = FloatAt(p, 8);
        if (!Running(sender, shape)) return;
        Fighter* attacker = Subject(sender, shape, StringAt(p, 10));
        if (!attacker) return;
        auto refuse = [&](const std::string& why) { Refuse(sender, &shape, shape.code, why); };
        if (!Within(strength, 0, rules->amounts.maxUltimateDamage))
            return refuse("the strength " + std::to_string(strength) + " is outside 0 to " +
                          FormatCount(rules->amounts.maxUltimateDamage));
        if (!attacker->alive) return refuse("the attacker " + attacker->userId + " is dead");
        Fighter* victim = Find(StringAt(p, 11));
        if (!victim || !victim->Present()) return refuse("user " + StringAt(p, 11) + " has no character in the match");
        if (!victim->alive) return refuse("the victim " + victim->userId + " is dead");
        if (victim == attacker || (mode->Teams() && victim->team == attacker->team)) return;
        // A strength of 200 against a reduction of 25 percent does 150.
        Damage(*victim, attacker, strength * (1 - victim->reductionPercent / 100), 0, false);
    }

    void OnEquip(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        const std::string asset = StringAt(p, 1);
        const std::string rarity = StringAt(p, 2);
        const std::int32_t slot = IntAt(p, 3);
        auto refuse = [&](const std::string& why) { Refuse(sender, &shape, shape.code, why); };
        if (!Running(sender, shape)) return;
        Fighter* f = Subject(sender, shape, StringAt(p, 0));
        if (!f) return;
        if (!f->alive) return refuse(f->userId + " is dead");
        // Passing this is what allows the weapon to be used below without a test for an empty
        // result.
        if (!IsDigits(asset, 2) || !rules->Weapon(asset)) return refuse("weapon asset \"" + asset + "\" is not one of the table");
        if (!IsDigits(rarity, 4)) return refuse("the rarity \"" + rarity + "\" is not four digits");
        if (slot < 0 || slot > 2) return refuse("slot " + std::to_string(slot) + " is not 0, 1 or 2");
        // Asked last, so that a request refused for another reason leaves the ledger as it was.
        if (std::string why = rules->equipFromDrops ? drops.TakeWeapon(*room, asset, rarity) : ""; !why.empty()) return refuse(why);
        // The server makes the id, and the rising number keeps two pick-ups of the same asset
        // apart. Each therefore has a magazine of its own.
        std::string id = "pick-" + f->userId + "-" + std::to_string(++f->picks);
        std::optional<HeldWeapon> w = PickedWeapon(id, asset, std::stoi(rarity), *rules);
        // The slot is replaced but the list of held weapons grows, so late hits of the weapon that
        // was in the slot still count.
        f->slots[static_cast<std::size_t>(slot)] = *w;
        f->held.push_back(*w);
        Send(S2C::PlayerEquipped, EquippedPayload(*f, *w, rarity));
    }

    // The client only says who picked up; the amounts come from the rules. The answer goes out
    // even if nothing could be added.
    void OnHeal(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        if (!Running(sender, shape)) return;
        Fighter* f = Subject(sender, shape, StringAt(p, 0));
        if (!f) return;
        if (!f->alive) return Refuse(sender, &shape, shape.code, f->userId + " is dead");
        std::array<float, 2> added = f->vitals.Heal(rules->amounts.pickupHealth, rules->amounts.pickupShield);
        Send(S2C::PlayerHealed, Healed(*f, added[0], added[1]));
    }

    void OnOlderHeal(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        const float amount = FloatAt(p, 1);
        if (!Running(sender, shape)) return;
        // Zero is refused as well, since it would use up the interval without healing.
        if (!Within(amount, 0, rules->amounts.maxOlderHeal) || amount == 0)
            return Refuse(sender, &shape, shape.code,
                          "the amount " + std::to_string(amount) + " is outside 0 to " + FormatCount(rules->amounts.maxOlderHeal));
        // A heal zone is on every client: each character's heal counts once in the interval.
        Fighter* f = Find(StringAt(p, 0));
        if (!f || !f->Present()) return Refuse(sender, &shape, shape.code, "user " + StringAt(p, 0) + " has no character in the match");
        if (!f->alive) return Refuse(sender, &shape, shape.code, f->userId + " is dead");
        if (f->lastOlderHeal && now - *f->lastOlderHeal < Seconds(rules->timing.olderHealInterval)) return;
        f->lastOlderHeal = now;
        std::array<float, 2> added = f->vitals.Heal(amount, 0);
        Send(S2C::PlayerHealed, Healed(*f, added[0], added[1]));
    }

    void OnRespawn(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        Fighter* f = Subject(sender, shape, StringAt(p, 0));
        if (!f) return;
        auto refuse = [&](const std::string& why) { Refuse(sender, &shape, shape.code, why); };
        if (!inPlay) return refuse("the match is not in play");
        if (f->alive) return refuse(f->userId + " is alive");
        if (!mode->respawn) return refuse("this mode has no respawn");
        // The countdown is the server's own, so a request that comes before it has run out is
        // refused and must be sent again.
        if (!f->respawnGranted) return refuse("the respawn countdown of " + f->userId + " has not run out");
        Respawn(*f);
    }

    // A death zone: every client's copy of the character reports it; the one that runs the character decides.
    void OnDeath(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        // Reports from the other clients are refused by Subject. A repeated one finds the
        // character dead and does nothing, so one fall counts as one death.
        if (!Running(sender, shape)) return;
        Fighter* f = Subject(sender, shape, StringAt(p, 0));
        if (f && f->alive) Kill(*f, nullptr);
    }

    // The events of a player's own arrival name its own user id.
    bool Own(int sender, const zk::PayloadShape& shape, const Fighter* me, const RoomArray& p) {
        if (me && StringAt(p, 0) == me->userId) return true;
        Refuse(sender, &shape, shape.code,
               me ? "it names " + StringAt(p, 0) + ", not the sender's " + me->userId : "the sender has no character");
        return false;
    }

    void OnOperative(int sender, Fighter& me) {
        // The same event comes from two places, and the phase tells which: before the pass it is
        // the waiting map, afterwards the real map.
        if (phase <= Phase::Preparing) {
            me.waitingOperative = true;
            return TryStartPass();
        }
        if (phase == Phase::Passing) {
            me.waitingOperative = true;  // late, from the waiting map
            return;
        }
        if (!me.ready) return;  // from the waiting map after the pass began: the map's comes later
        // Remembered so that a repeated report neither announces the character again nor sends the
        // start signal twice.
        bool before = me.operative;
        me.operative = true;
        if (!before) AnnounceEntered(me);
        if (phase == Phase::Readying) return TryAllOperative();
        // The signal to the whole room has already gone out, so a latecomer gets one of its own.
        if (!before && phase < Phase::Ended) SendTo(sender, S2C::AllPlayersOperative, {});
    }

    // The player's character is on every client now: each other player's own character announces it again
    // (PlayerEntered), so that what the other clients set up per character (layers, markers) takes it in
    // whichever came first there.
    void AnnounceEntered(const Fighter& me) {
        std::vector<int> others;
        for (const Fighter& o : fighters)
            if (!o.bot && o.Present() && o.loaded && o.actor != me.actor) others.push_back(o.actor);
        // An empty list is what Send gets when a caller names no targets, so it must not stand for
        // "no others" here.
        if (!others.empty())
            Send(zk::ClientToClientServerCodes::PlayerEntered, {RoomValue{me.hashedId}, RoomValue{me.userId}}, others);
    }

    void OnReady(int sender, const zk::PayloadShape& shape, Fighter& me) {
        if (phase < Phase::Passing) return Refuse(sender, &shape, shape.code, "the map pass has not begun");
        bool before = me.ready;
        me.ready = true;
        if (phase == Phase::Passing) return TryAllReady();
        // As with the operative step: the room's signal is past, and the late player gets its own,
        // once.
        if (!before && phase < Phase::Ended) SendTo(sender, S2C::AllPlayersReady, {});
    }

    void Handle(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        Fighter* me = OfActor(sender);
        const std::uint8_t code = shape.code;
        // The one event that is accepted from a sender without a character, since it creates the
        // character.
        if (code == C2S::PlayerLoad) {
            // The session's user, never the payload's word.
            if (StringAt(p, 0) != room->UserId(sender))
                return Refuse(sender, &shape, code, "it names " + StringAt(p, 0) + ", not the sender's " + room->UserId(sender));
            return OnLoad(sender, shape, StringAt(p, 0));
        }
        // The handlers below may name another character than the sender's, such as a bot run by
        // the master client. Each of them checks for itself what the sender may report.
        if (!me) return Refuse(sender, &shape, code, "the sender has no character in the match");
        switch (code) {
            case C2S::PlayerHitted:
                return OnHit(sender, shape, p);
            case C2S::PlayerReady:
                if (Own(sender, shape, me, p)) OnReady(sender, shape, *me);
                return;
            case C2S::PlayerOperative:
                if (Own(sender, shape, me, p)) OnOperative(sender, *me);
                return;
            case C2S::PlayerEquippedCTS:
                return OnEquip(sender, shape, p);
            case C2S::HealPlayer:
                return OnHeal(sender, shape, p);
            case C2S::PlayerRespawn:
                return OnRespawn(sender, shape, p);
            case C2S::PlayerDeath:
                return OnDeath(sender, shape, p);
            case Older::OnDamageEventCode:
                return OnOlderDamage(sender, shape, p);
            case Older::OnOutsideStorm:
            case Older::OnInsideStorm: {
                // The older storm manager reports every character: from any client.
                Fighter* f = Find(StringAt(p, 0));
                if (!f) return Refuse(sender, &shape, code, "user " + StringAt(p, 0) + " has no character in the match");
                // Only the latest state is kept, so many clients reporting the same thing do not
                // add damage.
                f->outsideOlderStorm = code == Older::OnOutsideStorm;
                return;
            }
            case Older::OnHealPlayer:
                return OnOlderHeal(sender, shape, p);
            case Older::OnUltimatumPlayer:
            case Older::OnSetPlayerDamageReduction:
            case Older::OnExtraDamage:
                return OnUltimateState(sender, shape, p);
            case Older::OnDebuffPlayer:
                return OnDebuff(sender, shape, p);
            default:
                return Refuse(sender, &shape, code, "no client sends it; nothing to do");
        }
    }

    void OnUltimateState(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        Fighter* f = Subject(sender, shape, StringAt(p, 0));
        if (!f) return;
        if (shape.code == Older::OnUltimatumPlayer) {
            // The end is accepted at any time; only the start needs a running match and a living
            // character.
            if (!BoolAt(p, 1)) return EndUltimatum(*f);
            if (!inPlay) return Refuse(sender, &shape, shape.code, "the match is not in play");
            if (!f->alive) return Refuse(sender, &shape, shape.code, f->userId + " is dead");
            // It ends with its false, or by itself if that never comes (the client went away).
            f->ultimate = true;
            // Starting again during an ultimatum gives it the full time anew, because the earlier
            // expiry then finds another number.
            const int generation = ++f->ultimateGeneration;
            At(rules->timing.ultimatumSeconds, [this, userId = f->userId, generation] {
                if (Fighter* o = Find(userId); o && o->ultimateGeneration == generation) EndUltimatum(*o);
            });
            return;
        }
        // The value replaces the one before and is not added to it, so 0 switches the effect off.
        const float value = FloatAt(p, 1);
        const bool reduction = shape.code == Older::OnSetPlayerDamageReduction;
        const float high = reduction ? rules->amounts.maxDamageReduction : rules->amounts.maxExtraDamage;
        if (!Within(value, 0, high))
            return Refuse(sender, &shape, shape.code,
                          "the value " + std::to_string(value) + " is outside 0 to " + FormatCount(high));
        (reduction ? f->reductionPercent : f->extraDamage) = value;
    }

    // Raising the number here as well voids the expiry still waiting when the ultimatum ends early
    // or its character dies.
    static void EndUltimatum(Fighter& f) {
        f.ultimate = false;
        ++f.ultimateGeneration;
    }

    // A debuff (a weapon ultimate's hit, a fire zone, an aimed ultimate) goes into the victim's "debuffStatus"
    // for its time; index 0 clears it. From the victim's own client (zones) or the attacker's (ultimates). The
    // weapon ultimates name the victim by its character's view only: the character whose creation holds it.
    void OnDebuff(int sender, const zk::PayloadShape& shape, const RoomArray& p) {
        std::string victimId = StringAt(p, 0);
        const std::int32_t view = IntAt(p, 1);
        const std::int32_t index = IntAt(p, 2);
        auto refuse = [&](const std::string& why) { Refuse(sender, &shape, shape.code, why); };
        if (!Running(sender, shape)) return;
        // The index also picks the duration in SetDebuff, so this test keeps that lookup in
        // bounds.
        if (index < 0 || index >= static_cast<std::int32_t>(rules->timing.debuffSeconds.size()))
            return refuse("debuff " + std::to_string(index) + " is not one of 0 to " +
                          std::to_string(rules->timing.debuffSeconds.size() - 1));
        if (victimId.empty()) {
            // The length is checked before the slot is read; a record that is too short counts as
            // one without a user and is refused.
            RoomArray record = room->CreationData(view);
            victimId =
                record.size() > zk::CharacterSlot::UserId ? StringAt(record, zk::CharacterSlot::UserId) : std::string();
            if (victimId.empty()) return refuse("view " + std::to_string(view) + " is no character's");
        }
        Fighter* victim = Find(victimId);
        if (!victim || !victim->Present()) return refuse("user " + victimId + " has no character in the match");
        if (victim->bot) return;  // no player of its own to show it
        // Clearing is allowed on a dead character, setting is not.
        if (!victim->alive && index != 0) return refuse("the victim " + victimId + " is dead");
        SetDebuff(*victim, index);
    }
    void SetDebuff(Fighter& f, std::int32_t index) {
        f.debuff = index;
        // A new debuff replaces the old one along with its timer. If one of 5 seconds starts at 0
        // and another at 4, the timer at 5 finds a newer number and leaves the second alone.
        const int generation = ++f.debuffGeneration;
        PublishPlayer(f);
        const double seconds = rules->timing.debuffSeconds[static_cast<std::size_t>(index)];
        // Clearing needs no timer, which also ends the chain when the timer below calls this again
        // with 0. A debuff without a duration stays until it is replaced or its character dies.
        if (index == 0 || seconds <= 0) return;
        At(seconds, [this, userId = f.userId, generation] {
            Fighter* o = Find(userId);
            if (o && o->debuffGeneration == generation && o->debuff != 0) SetDebuff(*o, 0);
        });
    }

    // ---- room notices

    void Joined(int actor) {
        // A first arrival has no character yet and does nothing here; its character comes with
        // PlayerLoad.
        Fighter* f = Find(room->UserId(actor));
        if (!f || f->bot || !f->away || f->gone) return;
        // Back within its time to live: the same character, its state as it was.
        f->actor = actor;
        f->away = false;
        // The returning client goes through all the arrival steps again. Until it has loaded, the
        // others do not wait for it.
        f->loaded = f->waitingOperative = f->ready = f->operative = false;
        for (const Fighter& o : fighters)
            if (!o.gone) SendTo(actor, S2C::PlayerScoreChanged, Score(o));
        if (phase < Phase::Ended) Feedback(Named(rules->feedback.back, "{p}", f->nickname));
        // Its return may bring back a second team and so cancel an ending.
        CheckAbandoned();
    }

    void Left(int actor) {
        Fighter* f = OfActor(actor);
        if (!f) return;
        // A copy, because the character may be erased below while its id is still needed.
        std::string userId = f->userId;
        if (phase < Phase::Passing) {
            // Before the match began: out of the match and its queue entry.
            fighters.erase(fighters.begin() + (f - fighters.data()));
            Send(S2C::DestroyPlayer, {RoomValue{userId}});
            if (platform) platform->LeftBeforeStart(roomName, userId);
            // The one who left may have been the last the others were waiting for.
            TryStartPass();
            return;
        }
        f->away = true;
        // With actor 0 nothing more is sent to it, and a message from its old actor number no
        // longer finds a character.
        f->actor = 0;
        // If a player leaves at 0 s, returns and leaves again at 50 s, a timer set for 60 s by the
        // first departure finds the count at 2 instead of 1 and lets the second one run its full
        // time.
        int leftCount = ++leaves[userId];
        Send(S2C::DestroyPlayer, {RoomValue{userId}});
        if (phase < Phase::Ended) Feedback(Named(rules->feedback.left, "{p}", f->nickname));
        At(rules->timing.keepLeftPlayer, [this, userId, leftCount] {
            Fighter* kept = Find(userId);
            if (kept && kept->away && leaves[userId] == leftCount) kept->gone = true;
        });
        // A departure can complete whatever the match is waiting for or leave one team alone. Each
        // of these calls tests the phase or play itself and does nothing when it does not apply.
        TryAllReady();
        TryAllOperative();
        CheckAbandoned();
        CheckRoundOrLastStanding();
    }

    // A match whose players have all been gone for their time to live ends (nobody hears it).
    void CheckNobodyLeft() {
        // An empty room that is still gathering has no match to end.
        if (phase == Phase::Gathering || phase >= Phase::Ended) return;
        if (PresentPlayers() > 0) {
            noPlayersSince.reset();
            return;
        }
        // Bots would otherwise play on by themselves. The time is noted at the first check that
        // finds no player, and a return clears it.
        if (!noPlayersSince) noPlayersSince = now;
        if (now - *noPlayersSince >= Seconds(rules->timing.keepLeftPlayer)) Finish();
    }
};

// A missing rule set becomes the default one here, so the rest of the logic needs no test for
// null.
MatchLogic::MatchLogic(std::string roomName, std::shared_ptr<MatchPlatform> platform,
                       std::shared_ptr<const MatchRules> rules)
    : m_State(std::make_unique<State>(std::move(roomName), std::move(platform),
                                      rules ? std::move(rules) : std::make_shared<MatchRules>(MatchRules::Default()))) {}

// Defined here, where State is a complete type, as std::unique_ptr needs that to delete it.
MatchLogic::~MatchLogic() = default;

// Time is brought up to date first, then the event is checked in steps: a known code, a list as
// data, and the shape of that list. The handlers rely on this when they read the payload by
// position.
void MatchLogic::OnEvent(RoomLogicContext& room, int senderActor, std::uint8_t code, const RoomValue& data) {
    State& s = *m_State;
    s.Enter(room);
    const zk::PayloadShape* shape = ClientShape(code);
    if (!shape) return s.Refuse(senderActor, nullptr, code, "no client sends this code to the server");
    const RoomArray* payload = data.Get<RoomArray>();
    if (!payload) return s.Refuse(senderActor, shape, code, "the data is not a list");
    if (std::optional<std::string> fault = zk::PayloadFault(*shape, *payload))
        return s.Refuse(senderActor, shape, code, "the payload " + *fault);
    s.Handle(senderActor, *shape, *payload);
}

void MatchLogic::OnPlayerJoined(RoomLogicContext& room, int actor) {
    m_State->Enter(room);
    m_State->Joined(actor);
}

void MatchLogic::OnPlayerLeft(RoomLogicContext& room, int actor) {
    m_State->Enter(room);
    m_State->Left(actor);
}

// Moves the timers while no events arrive, and is the place where an empty match is noticed.
void MatchLogic::OnTick(RoomLogicContext& room) {
    m_State->Enter(room);
    m_State->CheckNobodyLeft();
}

// The rules are settled once here and shared by all rooms that the factory makes, while each room
// gets its own logic and state.
RoomLogicFactory MatchLogicFactory(std::shared_ptr<MatchPlatform> platform, std::shared_ptr<const MatchRules> rules) {
    if (!rules) rules = std::make_shared<MatchRules>(MatchRules::Default());
    return [platform = std::move(platform), rules = std::move(rules)](const std::string& roomName) {
        return std::make_unique<MatchLogic>(roomName, platform, rules);
    };
}

}  // namespace localbackend::rooms::match
