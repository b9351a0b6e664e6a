#pragma once
// What a local feedback item shows, handed with the global bus event "OnLocalFeedback" (int item id,
// std::shared_ptr<LocalFeedbackItemData>); "OnCloseFeedback" (int item id) closes every item of that id.
#include <cstdint>
#include <memory>
#include <string>

namespace zk {

// The item ids the match raises.
namespace FeedbackItemId {
inline constexpr std::int32_t KilledBy = 0;
inline constexpr std::int32_t Eliminated = 1;
inline constexpr std::int32_t MatchWon = 2;
inline constexpr std::int32_t MatchLost = 3;
inline constexpr std::int32_t FinalPosition = 4;
inline constexpr std::int32_t KillStreak = 5;
inline constexpr std::int32_t RoundWon = 6;
inline constexpr std::int32_t RoundLost = 7;
}  // namespace FeedbackItemId

struct LocalFeedbackItemData {
    virtual ~LocalFeedbackItemData() = default;
};
using LocalFeedbackItemDataPtr = std::shared_ptr<LocalFeedbackItemData>;

// A nickname as literal text inside rich text: '&', '<' and '>' become entities, so no nickname can open,
// close or forge a tag of the notice it goes into.
std::string EscapeRichText(const std::string& text);

// A notice naming another player: its nickname (escaped in the message), user id and the message shown.
class PlayerFeedbackItemData : public LocalFeedbackItemData {
public:
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] const std::string& Message() const { return m_Message; }

protected:
    // The message is before + the escaped nickname + after.
    PlayerFeedbackItemData(std::string nickname, std::string userId, const char* before, const char* after);

private:
    std::string m_Nickname;
    std::string m_UserId;
    std::string m_Message;
};

// Who killed the local player (id 0): "YOU KILLED BY <color=#F21212>nickname</color>".
class KilledByLocalFeedbackItemData final : public PlayerFeedbackItemData {
public:
    KilledByLocalFeedbackItemData(std::string nickname, std::string userId);
};

// Whom the local player eliminated (id 1): "<color=#F21212>nickname</color> ELIMINATED!".
class EliminatedLocalFeedbackItemData final : public PlayerFeedbackItemData {
public:
    EliminatedLocalFeedbackItemData(std::string nickname, std::string userId);
};

// The kills since the local character last died (id 5).
struct KillerCounterFeedbackItemData : LocalFeedbackItemData {
    explicit KillerCounterFeedbackItemData(std::int32_t kills) : m_Kills(kills) {}
    [[nodiscard]] std::int32_t Kills() const { return m_Kills; }
    std::int32_t m_Kills = 0;
};

struct GameWinFeedbackItemData : LocalFeedbackItemData {};
struct GameLooseFeedbackItemData : LocalFeedbackItemData {};
struct GamePositionalFeedbackItemData : LocalFeedbackItemData {
    explicit GamePositionalFeedbackItemData(std::int32_t position) : m_Position(position) {}
    [[nodiscard]] std::int32_t Position() const { return m_Position; }
    std::int32_t m_Position = 0;
};

}  // namespace zk
