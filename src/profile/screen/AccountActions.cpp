/*
 * Carries out the player's account actions: nickname, avatar, password reset, e-mail change,
 * account deletion and the reward programme. A button handler starts a coroutine, which takes its
 * use case from the injector, awaits the backend request and tells the player how it went. The
 * shared state is the stored profile: it is changed only after a request succeeded, so after a
 * failure it still holds the earlier values. Deletion goes further, dropping the sign-in and the
 * connections before the sign-in scene loads. Two small controllers at the end fill their widgets
 * from the same profile.
 */
#include "profile/screen/AccountActions.hpp"

#include <exception>
#include <utility>

#include "backend/AuthenticationRepository.hpp"
#include "backend/EmailInputValidator.hpp"
#include "backend/SessionStore.hpp"
#include "backend/WSClient.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/NotificationAction.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/ChangeNicknameService.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"

namespace zk {

namespace {

// Null when no profile is stored, so callers test it. The coroutines below call it after their
// await rather than before, so that a result lands in the profile stored at that moment.
ProfilePtr StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

// One error line and the player's "Error" notice with the reason.
void TellFailure(const std::string& what, const std::exception_ptr& failure) {
    engine::Log::Error("[profile] " + what + ": " + DescribeFailure(failure).message);
    // The text passed in has no final stop, because one is added here: "The avatar was not
    // changed" becomes "The avatar was not changed. " followed by the reason.
    NotificationBridge::Instance().Send("Error", what + ". " + FailureNotice(failure));
}

// Shared by the password reset and the e-mail change, so an edit to these two text keys alters
// both notices. The address fills the "email" parameter of the body.
void SendEmailNotice(const std::string& email) {
    auto title = std::make_shared<LocalizationParams>(kRequestChangeEmailTitle, "", "");
    auto body = std::make_shared<LocalizationParams>(kRequestChangeEmailBody, "", "");
    body->SetParams({{"email", email}});
    NotificationBridge::Instance().Send(title, body);
}

// An unset injector and an unregistered use case both give null and the same log line, with owner
// naming the service to look at. The player is told nothing here, and callers must stop on null.
template <typename T>
T* UseCase(const engine::Ref<DependencyInjector>& injector, const char* owner) {
    T* found = injector ? injector->Get<T>() : nullptr;
    if (!found) engine::Log::Error(std::string("[profile] ") + owner + " has no use case it needs in its injector");
    return found;
}

}  // namespace

// ---- Nickname.

bool ChangeNicknameService::HasRichTextTag(const std::string& text) {
    // The closing sign is searched from the opening one onwards, so order matters: "<b>" counts as
    // a tag, while "a>b<c" finds no '>' after its '<' and passes, as does a lone "<".
    const auto open = text.find('<');
    return open != std::string::npos && text.find('>', open) != std::string::npos;
}

void ChangeNicknameService::ChangeNickname(engine::InputField& m_InputField) {
    engine::Forget(Execute(m_InputField.GetText()));
}

engine::Task<void> ChangeNicknameService::Execute(std::string m_NewNickname) {
    if (HasRichTextTag(m_NewNickname)) {
        engine::Log::Error("[profile] a nickname with a rich-text tag was refused before sending");
        NotificationBridge::Instance().Send("Nickname not changed", "A nickname cannot hold the signs < and >.");
        co_return;
    }
    auto* changer = UseCase<ProfileNicknameChanger>(m_DependencyInjector, "ChangeNicknameService");
    if (!changer) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = changer->Execute(m_NewNickname);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Error("[profile] the nickname was not changed: " + DescribeFailure(failure).message);
        NotificationBridge::Instance().Send("Nickname not changed", FailureNotice(failure));
        co_return;
    }
    // The stored profile is updated before the event fires, so a listener that reads it finds the
    // new name. Without a stored profile the notice and the event still follow, since the backend
    // has accepted the change.
    if (ProfilePtr profile = StoredProfile()) {
        profile->ChangeNickname(m_NewNickname);
        StoreOwnProfile(profile);
    }
    NotificationBridge::Instance().Send("Nickname updated", "Nickname updated succesfully!");
    OnNicknameChanged.Invoke();
}

// ---- Avatar.

void ChangeAvatarService::ChangeAvatar(PlayerAvatarController& m_AvatarController) {
    engine::Forget(Execute(m_AvatarController.Avatar()));
}

engine::Task<void> ChangeAvatarService::Execute(std::shared_ptr<ProfileAvatar> m_ProfileAvatar) {
    engine::Ref<ChangeAvatarService> self(this);
    auto* selector = UseCase<AvatarSelector>(m_DependencyInjector, "ChangeAvatarService");
    if (!selector || !m_ProfileAvatar) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = selector->Execute(m_ProfileAvatar);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("The avatar was not changed", failure);
        co_return;
    }
    NotificationBridge::Instance().Send("Avatar updated", "Avatar updated succesfully!");
    ProfilePtr profile = StoredProfile();
    if (!profile) co_return;
    profile->ChangeAvatar(m_ProfileAvatar);
    StoreOwnProfile(profile);
    // self is tested again after the await, as the component may be gone once the request returns.
    // The stored profile is already updated by then; only the redraw is skipped.
    if (self && self->m_ProfileService) self->m_ProfileService->InitializeAvatar(profile);
}

// ---- Password reset and e-mail change.

void ForgotPasswordService::Change() {
    ProfilePtr profile = StoredProfile();
    if (!profile) {
        engine::Log::Error("[profile] no stored profile: no e-mail to reset the password of");
        return;
    }
    engine::Forget(Execute(profile->Email()));
}

void ForgotPasswordService::Request(engine::InputField& m_EmailInput) {
    // Hidden first, so that a warning left from an earlier try disappears once the address passes
    // the check.
    if (m_InvalidEmailAdvice) m_InvalidEmailAdvice->SetActive(false);
    const std::string& email = m_EmailInput.GetText();
    if (!EmailInputValidator::IsEmail(email)) {
        if (m_InvalidEmailAdvice) m_InvalidEmailAdvice->SetActive(true);
        return;
    }
    // Execute takes the address by value, so the coroutine keeps its own copy and later edits to
    // the input field do not reach the running request.
    engine::Forget(Execute(email));
}

engine::Task<void> ForgotPasswordService::Execute(std::string m_Email) {
    auto* requester = UseCase<ForgotPasswordRequester>(m_DependencyInjector, "ForgotPasswordService");
    if (!requester) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = requester->Execute(m_Email);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("The password reset was not sent", failure);
        co_return;
    }
    SendEmailNotice(m_Email);
}

void RequestChangeEmailService::Request() { engine::Forget(Execute()); }

engine::Task<void> RequestChangeEmailService::Execute() {
    auto* requester = UseCase<ChangeEmailRequester>(m_DependencyInjector, "RequestChangeEmailService");
    if (!requester) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = requester->Execute();
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("The e-mail change was not sent", failure);
        co_return;
    }
    ProfilePtr profile = StoredProfile();
    // The request has already succeeded here, so the notice goes out even without a stored
    // profile, then with an empty address.
    SendEmailNotice(profile ? profile->Email() : std::string());
}

// ---- Account deletion.

void DeleteAccountService::Execute() {
    // Only asks; Delete runs from the YES action. The action can be pressed long after this call
    // returned, which is why it holds a reference and tests it.
    engine::Ref<DeleteAccountService> self(this);
    NotificationBridge::Instance().Send(
        "Confirm", "Are you sure you want to remove Zentrik account? This action can not be undone.",
        std::make_shared<NotificationAction>("YES", [self](const std::any&) {
            if (self) engine::Forget(self->Delete());
        }));
}

engine::Task<void> DeleteAccountService::Delete() {
    engine::Ref<DeleteAccountService> self(this);
    auto* deleter = UseCase<UserDeleter>(m_DependencyInjector, "DeleteAccountService");
    if (!deleter) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = deleter->Execute();
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    // Returns before anything is cleared, so a failed deletion leaves the player signed in.
    if (failure) {
        TellFailure("The account was not deleted", failure);
        co_return;
    }
    // Nothing of the deleted account may sign in again: the remember flags, the login, the session values,
    // the cookie and GameDataManager's token all go.
    ForgetSignIn();
    engine::rooms::RoomClient& rooms = engine::rooms::RoomClient::Default();
    // Both connections were opened under the old sign-in, so they are closed before the next scene
    // lets somebody sign in.
    if (rooms.IsConnected()) rooms.Disconnect();
    WSClient::Close();
    if (self && self->m_SceneLoader)
        self->m_SceneLoader->Load(kSignInScene);
    else
        engine::Log::Error("[profile] DeleteAccountService.m_SceneLoader is not set: \"Auth\" cannot be loaded");
}

// ---- Reward programme.

namespace {

// The references and the flag are taken by value because the coroutine outlives the click handler
// that starts it.
engine::FireAndForget ChangeAndRestore(engine::Ref<ChangeCryptoProgramService> self, engine::Ref<engine::Toggle> toggle,
                                       bool enabled) {
    if (!self) co_return;
    try {
        engine::Task<void> sent = self->Execute(enabled);
        co_await sent;
    } catch (const std::exception&) {
        // Back to what the backend holds; the failure was told by Execute.
        ProfilePtr profile = StoredProfile();
        // Set without notifying, because a notifying change could call Change again and send
        // another request. Example: the player switches from off to on and the request fails; the
        // profile still says false, so the toggle returns to off.
        if (toggle && profile) toggle->SetIsOnWithoutNotify(profile->CryptoProgram());
    }
}

}  // namespace

void ChangeCryptoProgramService::Change(engine::Toggle& m_Toggle) {
    ChangeAndRestore(engine::Ref<ChangeCryptoProgramService>(this), engine::Ref<engine::Toggle>(&m_Toggle),
                     m_Toggle.IsOn());
}

engine::Task<void> ChangeCryptoProgramService::Execute(bool m_Enabled) {
    auto* changer = UseCase<CryptoProgramChanger>(m_DependencyInjector, "ChangeCryptoProgramService");
    // Throws instead of returning, because ChangeAndRestore takes a normal return as success and
    // would leave the toggle as the player set it.
    if (!changer) throw MissingDependency("CryptoProgramChanger");
    std::exception_ptr failure;
    try {
        engine::Task<void> sent = changer->Execute(m_Enabled);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        TellFailure("The reward programme was not changed", failure);
        // Passed on after the player was told, so that the caller can put the toggle back.
        std::rethrow_exception(failure);
    }
    if (ProfilePtr profile = StoredProfile()) profile->ChangeCryptoProgram(m_Enabled);
}

// ---- Widgets.

void CryptoUserController::Awake() {
    if (m_LoadOnCreation)
        if (ProfilePtr profile = StoredProfile()) Initialize(profile);
}

void CryptoUserController::Initialize(const ParamsPtr& m_Params) {
    auto profile = std::dynamic_pointer_cast<Profile>(m_Params);
    // A profile without a wallet counts as non-crypto, so its objects are hidden too. Parameters
    // that are not a Profile leave the objects as they are. This method only switches objects off;
    // it does not show them again.
    if (profile && !(profile->Wallet() && profile->Wallet()->IsCrypto()))
        for (const auto& object : m_CryptoObjects)
            if (object) object->SetActive(false);
    Controller::Initialize(m_Params);
}

void SetRewardProgramController::Start() {
    if (ProfilePtr profile = StoredProfile()) Initialize(profile);
}

void SetRewardProgramController::Initialize(const ParamsPtr& m_Params) {
    auto profile = std::dynamic_pointer_cast<Profile>(m_Params);
    // Filling the toggle from the profile is not a choice of the player, so its change listeners
    // stay silent and no request is sent.
    if (profile && m_Toggle) m_Toggle->SetIsOnWithoutNotify(profile->CryptoProgram());
}

}  // namespace zk
