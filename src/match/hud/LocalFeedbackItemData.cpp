/*
 * Builds the notice texts once, when a record is constructed, so showing a notice only reads a
 * finished string.
 */
#include "match/hud/LocalFeedbackItemData.hpp"

#include <utility>

namespace zk {

// Works in a single pass over the input, so the '&' of an entity just written is not escaped
// again: "A<B" becomes "A&lt;B".
std::string EscapeRichText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Members initialise in declaration order, so m_Message must stay declared after m_Nickname: it
// reads the member, the parameter having been moved from.
PlayerFeedbackItemData::PlayerFeedbackItemData(std::string nickname, std::string userId, const char* before,
                                               const char* after)
    : m_Nickname(std::move(nickname)),
      m_UserId(std::move(userId)),
      m_Message(before + EscapeRichText(m_Nickname) + after) {}

KilledByLocalFeedbackItemData::KilledByLocalFeedbackItemData(std::string nickname, std::string userId)
    : PlayerFeedbackItemData(std::move(nickname), std::move(userId), "YOU KILLED BY <color=#F21212>", "</color>") {}

EliminatedLocalFeedbackItemData::EliminatedLocalFeedbackItemData(std::string nickname, std::string userId)
    : PlayerFeedbackItemData(std::move(nickname), std::move(userId), "<color=#F21212>", "</color> ELIMINATED!") {}

}  // namespace zk
