/*
 * Drives the clock's text and visibility from room events and bus events. Server times set the
 * text in both modes, but a time above 0 shows the clock only in the waiting map; elsewhere the
 * start and end countdown events do that. The static countdown flag is written here and outlives
 * the object, so destruction has to reset it.
 */
#include "match/hud/widgets/MatchTimeIndicator.hpp"

#include "engine/EventBus.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

void MatchTimeIndicator::Awake() {
    NetworkEventHandler::Register(MatchTimeChanged::EvCode, {this, &MatchTimeIndicator::OnMatchTimeChanged});
    NetworkEventHandler::Register(RoundEnded::EvCode, {this, &MatchTimeIndicator::OnRoundEnded});
    m_EndingToken = engine::EventBus::Register("OnEndingMatch", this, &MatchTimeIndicator::OnEndingMatch);
    // The waiting map takes no start event: its clock is shown by the first time of 0 or more.
    if (!m_IsMatchMaking) {
        m_StartToken = engine::EventBus::Register("OnStartMatchCountdownFinish", this,
                                                  &MatchTimeIndicator::OnStartMatchCountdownFinish);
        ShowContent(false);
    }
}

void MatchTimeIndicator::OnDestroy() {
    NetworkEventHandler::Unregister(MatchTimeChanged::EvCode, {this, &MatchTimeIndicator::OnMatchTimeChanged});
    NetworkEventHandler::Unregister(RoundEnded::EvCode, {this, &MatchTimeIndicator::OnRoundEnded});
    engine::EventBus::Unregister(m_EndingToken);
    engine::EventBus::Unregister(m_StartToken);
    m_EndingToken = m_StartToken = 0;
    // The waiting map's countdown ends with its map: the next waiting map starts without one.
    if (m_IsMatchMaking) MatchmakingCountdownStarted = false;
}

void MatchTimeIndicator::ShowContent(bool shown) {
    if (engine::GameObject* content = m_TimeTextContent.Get()) content->SetActive(shown);
}

void MatchTimeIndicator::OnStartMatchCountdownFinish() { ShowContent(true); }

void MatchTimeIndicator::OnEndingMatch(bool ending) {
    if (!m_IsMatchMaking) ShowContent(!ending);
}

void MatchTimeIndicator::OnRoundEnded(const engine::rooms::RoomArray& /*payload*/) { ShowContent(false); }

void MatchTimeIndicator::OnMatchTimeChanged(const engine::rooms::RoomArray& payload) {
    const auto time = MatchTimeChanged::Read(payload);
    // A payload that cannot be read leaves time, text and visibility unchanged.
    if (!time) return;
    m_Time = time->m_Seconds;
    if (time->m_Seconds >= 0) {
        if (m_IsMatchMaking) {
            ShowContent(true);
            MatchmakingCountdownStarted = true;
        }
        // 5 sets the text and returns; 0 falls through to the hiding below, undoing the show and
        // the flag just set.
        if (time->m_Seconds > 0) {
            if (m_TimeText) m_TimeText->SetText(time->m_Text);
            return;
        }
    }
    // Negative times are stored as 0 too, so after any event that could be read Time() is never
    // below 0.
    m_Time = 0;
    ShowContent(false);
    MatchmakingCountdownStarted = false;
    if (m_TimeText) m_TimeText->SetText(time->m_Text);
}

}  // namespace zk
