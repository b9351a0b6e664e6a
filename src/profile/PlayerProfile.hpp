#pragma once
// Another player's public card: name, verified mark and loadout of one character and three weapon heroes.
#include <memory>
#include <string>
#include <utility>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace zk {

class PlayerProfile : public Params {
public:
    PlayerProfile(std::string nickname, bool verified, Zentrik::HeroPtr character, Zentrik::HeroPtr primary,
                  Zentrik::HeroPtr secondary, Zentrik::HeroPtr complement)
        : m_Nickname(std::move(nickname)),
          m_Verified(verified),
          m_Character(std::move(character)),
          m_Primary(std::move(primary)),
          m_Secondary(std::move(secondary)),
          m_Complement(std::move(complement)) {}

    // Nickname and mark from `data`, each hero through Hero::FromResponse (whose failures it passes on).
    static std::shared_ptr<PlayerProfile> FromResponse(const PlayerHttpResponse& response);

    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] bool Verified() const { return m_Verified; }
    [[nodiscard]] const Zentrik::HeroPtr& Character() const { return m_Character; }
    [[nodiscard]] const Zentrik::HeroPtr& Primary() const { return m_Primary; }
    [[nodiscard]] const Zentrik::HeroPtr& Secondary() const { return m_Secondary; }
    [[nodiscard]] const Zentrik::HeroPtr& Complement() const { return m_Complement; }

private:
    std::string m_Nickname;
    bool m_Verified;
    Zentrik::HeroPtr m_Character;
    Zentrik::HeroPtr m_Primary;
    Zentrik::HeroPtr m_Secondary;
    Zentrik::HeroPtr m_Complement;
};

}  // namespace zk
