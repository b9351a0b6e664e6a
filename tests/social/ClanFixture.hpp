#pragma once
// The clan tests' fixture: the clan repository and an injector over the local backend, the notices the player
// gets (plain and localised, with their buttons), and the players' profiles and clans seeded in the backend.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "SocialFixture.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/clans/ClanRepository.hpp"

namespace clantest {

using socialtest::Player;
using namespace zk::Zentrik;

struct Notice {
    std::string title;
    std::string message;  // a localised notice: its body's key
    zk::NotificationActionPtr action;
    zk::LocalizationParams::PlaceholderMap placeholders;  // a localised notice's body's
};

class ClanFixture : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        repository = &services->AddComponent<APIClanRepository>();
        repository->_request = request;
        injector = &services->AddComponent<zk::DependencyInjector>();
        plain = zk::NotificationBridge::Instance().Listen([this](const std::string& title, const std::string& message,
                                                                 std::optional<bool>,
                                                                 const zk::NotificationActionPtr& action) {
            notices.push_back({title, message, action, {}});
        });
        localized = zk::NotificationBridge::Instance().Listen(
            [this](const zk::LocalizationParamsPtr& title, const zk::LocalizationParamsPtr& body, std::optional<bool>,
                   const zk::NotificationActionPtr& action) {
                notices.push_back(
                    {title->I18Label(), body ? body->I18Label() : "", action,
                     body && body->GetParams() ? *body->GetParams() : zk::LocalizationParams::PlaceholderMap{}});
            });
    }
    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(plain);
        zk::NotificationBridge::Instance().Unlisten(localized);
        zk::SharedData<Clan>::Instance().Remove(zk::SharedDataKeys::Clan);
        SocialFixture::TearDown();
    }

    template <typename UseCase>
    UseCase& Wire() {
        auto& useCase = services->AddComponent<UseCase>();
        useCase.m_Repository = repository;
        injector->m_Injections.emplace_back(&useCase);
        return useCase;
    }

    // The player's stored profile as the lobby keeps it, with that level, trophies and gems.
    void StoreProfile(const Player& player, int level, int trophies, double gems) {
        ASSERT_TRUE(state->EditProfile(player.Id(), [&](zk::ProfileHttpResponseData& data) {
            data.profile.level = level;
            data.profile.cups.value = trophies;
            data.profile.cups.total = trophies + 1000;
            data.profile.wallet.balances.gems = gems;
        }));
        ShareProfileOf(player);
    }

    // Clans founded straight in the backend's state, owned by `owner`.
    void SeedClans(const Player& owner, int count, int minLevel = 1, int minCups = 0) {
        for (int i = 0; i < count; ++i)
            state->Social().AddClan(
                {"clan-" + std::to_string(i), "Clan " + std::to_string(i), owner.Id(), 1, 2, minLevel, minCups});
    }

    // Presses the action of the last notice, which must carry one.
    void Confirm() {
        ASSERT_FALSE(notices.empty());
        ASSERT_TRUE(notices.back().action);
        notices.back().action->Action()(std::any());
    }

    std::size_t Requests(const std::string& method, const std::string& prefix) const {
        std::size_t n = 0;
        for (const localbackend::Request& r : GameRequests()) n += r.method == method && r.path.starts_with(prefix);
        return n;
    }

    APIClanRepository* repository = nullptr;
    zk::DependencyInjector* injector = nullptr;
    std::vector<Notice> notices;
    zk::NotificationBridge::ListenerId plain = 0;
    zk::NotificationBridge::ListenerId localized = 0;
};

}  // namespace clantest
