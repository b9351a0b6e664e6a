/*
 * Builds sign-up records in two forms, one of which insists on matching passwords, and makes guest
 * accounts through that form.
 */
#include "backend/Session.hpp"

#include "engine/device/Guid.hpp"
#include "engine/device/Random.hpp"

namespace zk {

Registration::Registration(std::string userId, std::string email, std::string password, std::string repeatPassword,
                           std::string nickname)
    : m_UserId(std::move(userId)),
      m_Email(std::move(email)),
      m_Password(std::move(password)),
      m_RepeatPassword(std::move(repeatPassword)),
      m_Nickname(std::move(nickname)) {
    // Compares the members, since the initialisers above have already moved from the parameters.
    if (m_Password != m_RepeatPassword) throw PasswordNotMatch();
}

Registration::Registration(std::string email, std::string password, std::string repeatPassword, std::string nickname)
    : m_Email(std::move(email)),
      m_Password(std::move(password)),
      m_RepeatPassword(std::move(repeatPassword)),
      m_Nickname(std::move(nickname)) {}

Registration Registration::Guest() {
    const std::string userId = engine::Guid::NewGuid();
    const std::string password = engine::Guid::NewGuid();
    // Range's upper bound is exclusive: 1000 to 9998.
    const std::string nickname = "guest" + std::to_string(engine::Random::Range(1000, 9999));
    // The same password goes in twice, so the comparing constructor cannot throw here; nicknames
    // may repeat between guests, the GUID tells them apart.
    return Registration(userId, userId + "@" + guestMailDomain, password, password, nickname);
}

}  // namespace zk
