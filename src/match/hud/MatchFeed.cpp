/*
 * Turns room events into lines of text in the HUD feed, the clock's text, and a stored match
 * outcome. Each component hooks its handlers to event codes in OnEnable and removes the same ones
 * in OnDisable; a payload that does not read as its event is ignored. Nicknames and the outcome
 * sit in function-local statics shared by all instances, so they outlive the components and last
 * until ForgetNames() or Clear() is called.
 */
#include "match/hud/MatchFeed.hpp"

#include <cstdio>
#include <utility>

#include "engine/EventBus.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

// ---- MatchFeed

std::map<std::string, std::string>& MatchFeed::Names() {
    static std::map<std::string, std::string> names;
    return names;
}

std::string MatchFeed::NameOf(const std::string& userId) {
    const auto found = Names().find(userId);
    // A name stored empty counts as unknown and gives the id too.
    return found == Names().end() || found->second.empty() ? userId : found->second;
}

void MatchFeed::ForgetNames() { Names().clear(); }

void MatchFeed::OnEnable() {
    NetworkEventHandler::Register(Feedback::EvCode, {this, &MatchFeed::OnFeedback});
    NetworkEventHandler::Register(RespawnPlayer::EvCode, {this, &MatchFeed::OnRespawnPlayer});
    m_EnteredToken = engine::EventBus::Register("OnPlayerEntered", this, &MatchFeed::OnPlayerEntered);
    Show();
}

void MatchFeed::OnDisable() {
    NetworkEventHandler::Unregister(Feedback::EvCode, {this, &MatchFeed::OnFeedback});
    NetworkEventHandler::Unregister(RespawnPlayer::EvCode, {this, &MatchFeed::OnRespawnPlayer});
    engine::EventBus::Unregister(m_EnteredToken);
    m_EnteredToken = 0;
}

void MatchFeed::Push(const std::string& message) {
    // With no lines the loop below would trim every message again, so it is dropped up front.
    if (m_Lines.empty()) return;
    // With three lines, a fourth message is added first and then the oldest is erased, so the line
    // count also bounds the history.
    m_Messages.push_back(message);
    while (m_Messages.size() > m_Lines.size()) m_Messages.erase(m_Messages.begin());
    Show();
}

void MatchFeed::Show() {
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        engine::Text* line = m_Lines[i].Get();
        // An unset widget still uses up its index: the message at that place is kept but not seen.
        if (!line) continue;
        const bool filled = i < m_Messages.size();
        line->SetText(filled ? m_Messages[i] : std::string());
        line->GetGameObject().SetActive(filled);
    }
}

void MatchFeed::OnFeedback(const engine::rooms::RoomArray& payload) {
    const auto feedback = Feedback::Read(payload);
    if (feedback && !feedback->m_Message.empty()) Push(feedback->m_Message);
}

void MatchFeed::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    const auto respawn = RespawnPlayer::Read(payload);
    if (respawn) Push(NameOf(respawn->m_UserId) + " is back in the fight");
}

void MatchFeed::OnPlayerEntered(engine::GameObject* /*object*/, const CharacterPtr& character) {
    // Keyed by user id, so someone who enters again replaces their old nickname.
    if (character && !character->UserId().empty()) Names()[character->UserId()] = character->Nickname();
}

// ---- MatchClock

void MatchClock::OnEnable() {
    NetworkEventHandler::Register(MatchTimeChanged::EvCode, {this, &MatchClock::OnMatchTimeChanged});
}

void MatchClock::OnDisable() {
    NetworkEventHandler::Unregister(MatchTimeChanged::EvCode, {this, &MatchClock::OnMatchTimeChanged});
}

std::string MatchClock::Format(std::int32_t seconds) {
    // Negative time shows as 00:00. 125 seconds gives 02:05; minutes are not folded into hours, so
    // 3600 gives 60:00.
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

void MatchClock::OnMatchTimeChanged(const engine::rooms::RoomArray& payload) {
    const auto time = MatchTimeChanged::Read(payload);
    if (!time || !m_Text) return;
    m_Text->SetText(time->m_Text.empty() ? Format(time->m_Seconds) : time->m_Text);
}

// ---- MatchOutcomeRecorder

std::optional<MatchOutcome>& MatchOutcomeRecorder::Stored() {
    static std::optional<MatchOutcome> outcome;
    return outcome;
}

std::optional<MatchOutcome> MatchOutcomeRecorder::Last() { return Stored(); }

void MatchOutcomeRecorder::Clear() { Stored().reset(); }

std::string MatchOutcomeRecorder::Describe(const MatchOutcome& outcome) {
    if (outcome.m_Position < 0) return "Draw";
    if (!outcome.m_Positional) return outcome.m_Position == 0 ? "Victory" : "Defeat";
    const int place = outcome.m_Position + 1;
    const int tens = place % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: position 110 is place 111, whose remainder 11
    // skips the endings below, while position 21 is place 22 and gets "nd".
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1)
            suffix = "st";
        else if (place % 10 == 2)
            suffix = "nd";
        else if (place % 10 == 3)
            suffix = "rd";
    }
    return std::to_string(place) + suffix + " place";
}

void MatchOutcomeRecorder::OnEnable() {
    NetworkEventHandler::Register(MatchEnded::EvCode, {this, &MatchOutcomeRecorder::OnMatchEnded});
}

void MatchOutcomeRecorder::OnDisable() {
    NetworkEventHandler::Unregister(MatchEnded::EvCode, {this, &MatchOutcomeRecorder::OnMatchEnded});
}

void MatchOutcomeRecorder::OnMatchEnded(const engine::rooms::RoomArray& payload) {
    const auto ended = MatchEnded::Read(payload);
    // m_Positional is copied along with the position, so the post-game text does not depend on
    // this component still existing. A later match overwrites both.
    if (ended) Stored() = MatchOutcome{ended->m_Position, m_Positional};
}

}  // namespace zk
