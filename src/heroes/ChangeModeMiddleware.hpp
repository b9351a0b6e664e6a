#pragma once
// The rule components of the game-mode catalogue: entry and unlock rules (CanPlay, Message) and
// visibility rules (CanPlay). Pure queries of the stored profile or of the session's selected loadout,
// answered anew on every call. Without a stored profile, or without the selected hero and army, a rule
// answers false (not met).
#include <cstdint>
#include <string>

#include "framework/Core.hpp"

namespace zk {

class ChangeModeMiddleware : public Core {
public:
    // Whether the rule is met now.
    [[nodiscard]] virtual bool CanPlay() const = 0;
    // What the player is told while it is not met.
    [[nodiscard]] virtual std::string Message() const = 0;
};

class EnableChangeModeMiddleware : public Core {
public:
    [[nodiscard]] virtual bool CanPlay() const = 0;
};

// The selected character and the primary, secondary and complement of the session's army are all NFT heroes.
class NFTModeMiddleware : public ChangeModeMiddleware {
public:
    [[nodiscard]] bool CanPlay() const override;
    [[nodiscard]] std::string Message() const override { return "Can't select crypto mode with No-NFT selecteds"; }
};

// The stored profile is in a league (league id not -1).
class RankedModeMiddlware : public ChangeModeMiddleware {
public:
    [[nodiscard]] bool CanPlay() const override;
    [[nodiscard]] std::string Message() const override { return "You should to enter league first"; }
};

// The stored profile's trophy total reaches m_TrophiesToReach (the current trophy value is not consulted).
class TrophiesUnlockMiddleware : public ChangeModeMiddleware {
public:
    std::int32_t m_TrophiesToReach = 0;

    [[nodiscard]] bool CanPlay() const override;
    // Rich text: "Reach <color=yellow>" + threshold + "</color> trophies to unlock".
    [[nodiscard]] std::string Message() const override;
};

// The stored profile's wallet is a crypto wallet.
class CryptoUserModeEnableChangeModeMiddleware : public EnableChangeModeMiddleware {
public:
    [[nodiscard]] bool CanPlay() const override;
};

}  // namespace zk
