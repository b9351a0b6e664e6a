#pragma once
// The room server's match logic: a whole match per room, from the players' arrival to CloseRoom, by the
// rules of MatchRules and the payload tables the clients send and read by (match/RoomEventPayloads.hpp).
// Every client event is checked before it changes anything: its shape, that the sender speaks for the
// character it names, and what the rules allow; a refused one leaves a "[match]" line in the server's log
// naming the sender's actor. docs/match-rules.md tells the flow and the rules.
//
//   options.logicFactory = match::MatchLogicFactory(store);   // a MatchPlatform: the backend's match store
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "localbackend/rooms/RoomServerLogic.hpp"
#include "localbackend/rooms/match/MatchPlatform.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"

namespace localbackend::rooms::match {

class MatchLogic final : public RoomServerLogic {
public:
    // platform may be empty (players then have no loadout and get none: only bots play).
    MatchLogic(std::string roomName, std::shared_ptr<MatchPlatform> platform, std::shared_ptr<const MatchRules> rules);
    ~MatchLogic() override;
    MatchLogic(const MatchLogic&) = delete;
    MatchLogic& operator=(const MatchLogic&) = delete;

    void OnEvent(RoomLogicContext& room, int senderActor, std::uint8_t code, const RoomValue& data) override;
    void OnPlayerJoined(RoomLogicContext& room, int actor) override;
    void OnPlayerLeft(RoomLogicContext& room, int actor) override;
    void OnTick(RoomLogicContext& room) override;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

using RoomLogicFactory = std::function<std::unique_ptr<RoomServerLogic>(const std::string& roomName)>;

// One MatchLogic per room, all playing by the same rules and reporting to the same platform.
RoomLogicFactory MatchLogicFactory(std::shared_ptr<MatchPlatform> platform,
                                   std::shared_ptr<const MatchRules> rules = nullptr);

}  // namespace localbackend::rooms::match
