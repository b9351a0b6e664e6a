/*
 * Three of the rules fetch the stored profile through one helper and test it for null before
 * reading it, while the crypto-mode rule reads the static hero and army selection of
 * GameDataManager.
 */
#include "heroes/ChangeModeMiddleware.hpp"

#include "framework/GameDataManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

ProfilePtr StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

}  // namespace

bool NFTModeMiddleware::CanPlay() const {
    const Zentrik::HeroPtr& character = GameDataManager::heroSelected;
    const std::shared_ptr<Army>& army = GameDataManager::currentArmy;
    // Must come before the loop, whose list dereferences the army.
    if (!character || !army) return false;
    // In order; the first hero that is missing or not an NFT hero decides.
    for (const Zentrik::HeroPtr& hero : {character, army->Primary, army->Secondary, army->Complement})
        if (!hero || !hero->IsNFT()) return false;
    return true;
}

bool RankedModeMiddlware::CanPlay() const {
    ProfilePtr profile = StoredProfile();
    return profile && profile->League().LeagueId() != -1;
}

bool TrophiesUnlockMiddleware::CanPlay() const {
    ProfilePtr profile = StoredProfile();
    // The bound is inclusive: with a threshold of 500, a total of 500 passes and 499 does not. A
    // threshold of 0 still needs a stored profile.
    return profile && profile->Cups()->Total() >= m_TrophiesToReach;
}

std::string TrophiesUnlockMiddleware::Message() const {
    return "Reach <color=yellow>" + std::to_string(m_TrophiesToReach) + "</color> trophies to unlock";
}

bool CryptoUserModeEnableChangeModeMiddleware::CanPlay() const {
    ProfilePtr profile = StoredProfile();
    return profile && profile->Wallet()->IsCrypto();
}

}  // namespace zk
