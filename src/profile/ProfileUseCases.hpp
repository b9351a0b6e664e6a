#pragma once
// The one-operation use cases of the account endpoints: each is a Service with a designer-set repository
// that forwards its arguments unchanged to one ProfileRepository operation and hands back that operation's
// task. A missing repository fails the task with UnsetReference.
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "profile/ProfileRepository.hpp"

namespace zk {

// Base of the use cases below: the designer-set repository.
class ProfileUseCase : public Service {
public:
    engine::Ref<ProfileRepository> m_ProfileRepository;
};

class ProfileFinder : public ProfileUseCase {
public:
    engine::Task<ProfilePtr> Execute();
};

class PlayerProfileFinder : public ProfileUseCase {
public:
    engine::Task<std::shared_ptr<PlayerProfile>> Execute(std::string m_UserId);
};

class LeaderboardFinder : public ProfileUseCase {
public:
    engine::Task<std::shared_ptr<Leaderboard>> Execute(int m_Page);
};

// Takes (type, page) and hands them to the repository in its order (page, type).
class LeaderboardV2Finder : public ProfileUseCase {
public:
    engine::Task<std::shared_ptr<LeaderboardV2>> Execute(LeaderboardType m_Type, int m_Page);
};

class ProfileNicknameChanger : public ProfileUseCase {
public:
    engine::Task<void> Execute(std::string m_NewNickname);
};

class AvatarsFinder : public ProfileUseCase {
public:
    engine::Task<std::shared_ptr<ProfileAvatarCollection>> Execute(int m_Page);
};

class AvatarSelector : public ProfileUseCase {
public:
    engine::Task<void> Execute(std::shared_ptr<ProfileAvatar> m_Avatar);
};

class CryptoProgramChanger : public ProfileUseCase {
public:
    engine::Task<void> Execute(bool m_Enabled);
};

class ChangeEmailRequester : public ProfileUseCase {
public:
    engine::Task<void> Execute();
};

class ForgotPasswordRequester : public ProfileUseCase {
public:
    engine::Task<void> Execute(std::optional<std::string> m_Email);
};

}  // namespace zk
