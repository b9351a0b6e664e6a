#pragma once
// The account actions of the lobby's profile and settings screens. Every action awaits the backend's answer
// and tells the player how it went: its success notice once accepted, "Error" with the reason otherwise.
//
//   avatar            "Avatar updated"                 stored profile's avatar, the lobby's avatar widget
//   password reset    the localised reset notice        (a malformed typed e-mail: the advice, no request)
//   e-mail change     the localised reset notice
//   reward programme  nothing                          a refusal puts the toggle back to the stored state
//   deletion          "Confirm" / "YES", then "Auth"   every stored login and session value is deleted
//
// The nickname change is in profile/ChangeNicknameService.hpp.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"
#include "profile/Profile.hpp"

namespace zk {

class ProfileService;
class PlayerAvatarController;

// Keys of the "UI" table for the reset and e-mail change notices; the body's "email" placeholder is the address.
inline constexpr const char* kRequestChangeEmailTitle = "request_change_email_notification_title";
inline constexpr const char* kRequestChangeEmailBody = "request_change_email_notification_body";

class ChangeAvatarService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ProfileService> m_ProfileService;

    // An avatar of the avatar list.
    void ChangeAvatar(PlayerAvatarController& m_AvatarController);
    engine::Task<void> Execute(std::shared_ptr<ProfileAvatar> m_ProfileAvatar);
};

class ForgotPasswordService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    // May be absent: shown when the typed e-mail is malformed.
    engine::Ref<engine::GameObject> m_InvalidEmailAdvice;

    // The reset of a signed-in account: the stored profile's e-mail.
    void Change();
    // The reset form: the typed e-mail, when it reads as one.
    void Request(engine::InputField& m_EmailInput);
    // Sends the reset and tells the player.
    engine::Task<void> Execute(std::string m_Email);
};

class RequestChangeEmailService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;

    void Request();
    engine::Task<void> Execute();
};

class DeleteAccountService : public Service {
public:
    static constexpr const char* kSignInScene = "Auth";
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<SceneLoader> m_SceneLoader;

    // Asks "Confirm"; only "YES" deletes.
    void Execute();
    // The deletion after "YES".
    engine::Task<void> Delete();
};

class SetRewardProgramController;

class ChangeCryptoProgramService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;

    // The reward-programme toggle's change.
    void Change(engine::Toggle& m_Toggle);
    // Sends the state; once accepted it is the stored profile's. A refusal fails the task (and is told).
    engine::Task<void> Execute(bool m_Enabled);
};

// Hides the crypto-only objects of an account without a token wallet.
class CryptoUserController : public Controller {
public:
    std::vector<engine::Ref<engine::GameObject>> m_CryptoObjects;
    bool m_LoadOnCreation = false;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& m_Params) override;

protected:
    // When created: with m_LoadOnCreation, the stored profile.
    void Awake() override;
};

// The reward-programme toggle shows the profile's state without raising its change.
class SetRewardProgramController : public Controller {
public:
    engine::Ref<engine::Toggle> m_Toggle;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& m_Params) override;

protected:
    // When created: the stored profile.
    void Start() override;
};

}  // namespace zk
