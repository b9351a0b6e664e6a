#include "match/hud/LocalFeedbackItemData.hpp"

#include <utility>

namespace zk {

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

KilledByLocalFeedbackItemData::KilledByLocalFeedbackItemData(std::string nickname, std::string userId)
    : m_Nickname(std::move(nickname)),
      m_UserId(std::move(userId)),
      m_Message("YOU KILLED BY <color=#F21212>" + EscapeRichText(m_Nickname) + "</color>") {}

EliminatedLocalFeedbackItemData::EliminatedLocalFeedbackItemData(std::string nickname, std::string userId)
    : m_Nickname(std::move(nickname)),
      m_UserId(std::move(userId)),
      m_Message("<color=#F21212>" + EscapeRichText(m_Nickname) + "</color> ELIMINATED!") {}

}  // namespace zk
