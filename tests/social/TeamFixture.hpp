#pragma once
// The team repository over REST and the use cases the team's road goes through, for players of the social
// fixture.
#include <memory>

#include "SocialFixture.hpp"
#include "social/TeamServices.hpp"
#include "social/friends/Friend.hpp"
#include "social/teams/TeamRepository.hpp"

namespace socialtest {

class TeamFixture : public SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        repository = &services->AddComponent<zk::APITeamRepository>();
        repository->_request = request;
        invitator = &services->AddComponent<zk::TeamInvitator>();
        invitator->m_Repository = repository;
        accepter = &services->AddComponent<zk::TeamAccepter>();
        accepter->m_Repository = repository;
        exiter = &services->AddComponent<zk::TeamExiter>();
        exiter->m_Repository = repository;
        finder = &services->AddComponent<zk::CurrentTeamFinder>();
        finder->m_Repository = repository;
    }

    // The player as a friend to invite.
    static zk::Zentrik::FriendPtr FriendOf(const Player& player) {
        return std::make_shared<zk::Zentrik::Friend>("", player.Id(), player.nickname, true);
    }

    zk::APITeamRepository* repository = nullptr;
    zk::TeamInvitator* invitator = nullptr;
    zk::TeamAccepter* accepter = nullptr;
    zk::TeamExiter* exiter = nullptr;
    zk::CurrentTeamFinder* finder = nullptr;
};

}  // namespace socialtest
