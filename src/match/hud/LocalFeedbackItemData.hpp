#pragma once
// What a local feedback item shows, handed with the global bus event "OnLocalFeedback" (int item id,
// std::shared_ptr<LocalFeedbackItemData>); "OnCloseFeedback" (int item id) closes every item of that id.
#include <cstdint>
#include <memory>

namespace zk {

// The item ids the match raises.
namespace FeedbackItemId {
inline constexpr std::int32_t MatchWon = 2;
inline constexpr std::int32_t MatchLost = 3;
inline constexpr std::int32_t FinalPosition = 4;
inline constexpr std::int32_t RoundWon = 6;
inline constexpr std::int32_t RoundLost = 7;
}  // namespace FeedbackItemId

struct LocalFeedbackItemData {
    virtual ~LocalFeedbackItemData() = default;
};
using LocalFeedbackItemDataPtr = std::shared_ptr<LocalFeedbackItemData>;

struct GameWinFeedbackItemData : LocalFeedbackItemData {};
struct GameLooseFeedbackItemData : LocalFeedbackItemData {};
struct GamePositionalFeedbackItemData : LocalFeedbackItemData {
    explicit GamePositionalFeedbackItemData(std::int32_t position) : m_Position(position) {}
    std::int32_t m_Position = 0;
};

}  // namespace zk
