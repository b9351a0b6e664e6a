#pragma once
// The match clock: the room server's ready-made text of each MatchTimeChanged (105). Outside the waiting map
// the clock is hidden until the start countdown is over ("OnStartMatchCountdownFinish"), while the end
// countdown runs ("OnEndingMatch"(true)), after a round's end (RoundEnded, 120) and at a time of 0 or below;
// it shows again when the end countdown is cancelled or the next start countdown finishes. In the waiting map
// it shows while the server's time is above 0, and MatchmakingCountdownStarted tells the other HUD parts so
// (the waiting map's player counter) until a time of 0 or the waiting map's end.
// The text is always the event's own, an empty one included. Main thread only.
#include <cstdint>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class MatchTimeIndicator : public Core {
public:
    // Process-wide: the waiting map's countdown runs.
    static inline bool MatchmakingCountdownStarted = false;

    // Designer-set.
    engine::Ref<engine::Text> m_TimeText;
    engine::Ref<engine::GameObject> m_TimeTextContent;
    bool m_IsMatchMaking = false;

    [[nodiscard]] std::int32_t Time() const { return m_Time; }

    void OnMatchTimeChanged(const engine::rooms::RoomArray& payload);
    void OnRoundEnded(const engine::rooms::RoomArray& payload);
    void OnStartMatchCountdownFinish();
    void OnEndingMatch(bool ending);

protected:
    // Creation: registers the room and bus events until destruction; outside the waiting map hides the clock.
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowContent(bool shown);

    std::int32_t m_Time = -1;
    engine::EventToken m_StartToken = 0;
    engine::EventToken m_EndingToken = 0;
};

}  // namespace zk
