/*
 * Fills an existing lobby page with the profile features: account actions, the avatar list and the
 * refreshers for profile and wallet. Use cases are added to the shared injector first, then the
 * services that ask it for them go on one inactive object, which is switched on last. Widgets are
 * created under the page, while the player's row and wallet are looked up on the canvas by path.
 * The page, canvas and services must therefore be set up before the build call.
 */
#include "content/scenes/ProfileScreen.hpp"

#include "backend/APIRequest.hpp"
#include "backend/AuthenticationRepository.hpp"
#include "content/scenes/RankedScreen.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Templates.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "profile/ChangeNicknameService.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"
#include "profile/screen/AccountActions.hpp"
#include "profile/screen/ProfileRefreshers.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

constexpr const char* kAvatarItemTemplate = "LobbyAvatarItem";

// One avatar of the list: its picture and the button that makes it the player's.
void BuildAvatarItem(GameObject& root) {
    // Gives the copies a plain name in the list, whatever the template is registered as.
    root.SetName("Item");
    auto& avatar = root.AddComponent<zk::PlayerAvatarController>();
    avatar.m_Avatar = &root.AddComponent<engine::Image>();
    engine::Ref<zk::PlayerAvatarController> ref(&avatar);
    Button(root, "Choose", "Choose").OnClick().AddPersistent(engine::Ref<engine::Object>(&avatar), [ref] {
        // Looked up at click time because a template builder only receives its root and has no way
        // to the page's service. With no service found, or the avatar gone, the click is ignored.
        auto* service = engine::Scenes().FindObjectOfType<zk::ChangeAvatarService>(true);
        if (ref && service) service->ChangeAvatar(*ref);
    });
}

// Gives null when the path does not exist, so a caller must either accept null or test for it.
template <typename T>
T* Find(GameObject& root, const char* path) {
    engine::Transform* found = root.GetTransform().Find(path);
    return found ? found->GetGameObject().GetComponent<T>() : nullptr;
}

// Works for use cases that have an m_ProfileRepository field. It appends to the injector's list
// instead of replacing it, so what other screens put there stays.
template <typename UseCase>
UseCase& AddUseCase(GameObject& holder, zk::DependencyInjector& injector, zk::ProfileRepository& repository) {
    auto& useCase = holder.AddComponent<UseCase>();
    useCase.m_ProfileRepository = &repository;
    injector.m_Injections.emplace_back(&useCase);
    return useCase;
}

// The services object must already carry the APIRequest component: the pointer is passed on to
// both repositories as it is. The use cases go on a child object, and one profile repository
// serves all eight of them.
void AddUseCases(GameObject& services, zk::DependencyInjector& injector) {
    auto* request = services.GetComponent<zk::APIRequest>();
    GameObject& cases = GameObject::Create("ProfileUseCases", &services);
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    profiles._request = request;
    AddUseCase<zk::ProfileFinder>(cases, injector, profiles);
    AddUseCase<zk::AvatarsFinder>(cases, injector, profiles);
    AddUseCase<zk::AvatarSelector>(cases, injector, profiles);
    AddUseCase<zk::ProfileNicknameChanger>(cases, injector, profiles);
    AddUseCase<zk::CryptoProgramChanger>(cases, injector, profiles);
    AddUseCase<zk::ChangeEmailRequester>(cases, injector, profiles);
    AddUseCase<zk::ForgotPasswordRequester>(cases, injector, profiles);
    AddUseCase<zk::PlayerProfileFinder>(cases, injector, profiles);

    // Deleting the account goes through the authentication repository, so it cannot use the helper
    // above and is linked and listed by hand.
    auto& accounts = cases.AddComponent<zk::APIAuthenticationRepository>();
    accounts._request = request;
    auto& deleter = cases.AddComponent<zk::UserDeleter>();
    deleter.m_AuthenticationRepository = &accounts;
    injector.m_Injections.emplace_back(&deleter);
}

// Splits each action in two: the button or field goes into the box on the page, the service that
// does the work onto the logic object. That object must still be inactive here, because the
// services are added before their fields are set.
void AddAccountBox(GameObject& page, GameObject& logic, zk::DependencyInjector& injector, zk::SceneLoader* loader) {
    GameObject& box = GameObject::Create("Account", &page);

    auto& nickname = logic.AddComponent<zk::ChangeNicknameService>();
    nickname.m_DependencyInjector = &injector;
    engine::InputField& field = Input(box, "Nickname");
    engine::Ref<engine::InputField> fieldRef(&field);
    engine::Ref<zk::ChangeNicknameService> nicknameRef(&nickname);
    Button(box, "ChangeNickname", "Change nickname")
        .OnClick()
        .AddPersistent(engine::Ref<engine::Object>(&nickname), [nicknameRef, fieldRef] {
            // Passes the field itself, so the service reads the text as it stands at the moment of
            // the click.
            if (nicknameRef && fieldRef) nicknameRef->ChangeNickname(*fieldRef);
        });

    auto& reset = logic.AddComponent<zk::ForgotPasswordService>();
    reset.m_DependencyInjector = &injector;
    OnClick(Button(box, "ResetPassword", "Reset password"), reset, &zk::ForgotPasswordService::Change);
    auto& email = logic.AddComponent<zk::RequestChangeEmailService>();
    email.m_DependencyInjector = &injector;
    OnClick(Button(box, "ChangeEmail", "Change e-mail"), email, &zk::RequestChangeEmailService::Request);

    // The reward programme is for token wallets only.
    GameObject& crypto = GameObject::Create("CryptoOnly", &box);
    // Off while it is wired, because the controller below is set to load on creation and needs its
    // object list by then.
    crypto.SetActive(false);
    auto& cryptoOnly = crypto.AddComponent<zk::CryptoUserController>();
    cryptoOnly.m_LoadOnCreation = true;
    GameObject& programme = GameObject::Create("RewardProgram", &crypto);
    // Lists the child and not the controller's own object, so the programme can be hidden while
    // the controller stays active.
    cryptoOnly.m_CryptoObjects = {&programme};
    auto& toggle = programme.AddComponent<engine::Toggle>();
    Label(programme, "Label", "Token reward programme");
    programme.AddComponent<zk::SetRewardProgramController>().m_Toggle = &toggle;
    auto& changer = logic.AddComponent<zk::ChangeCryptoProgramService>();
    changer.m_DependencyInjector = &injector;
    engine::Ref<zk::ChangeCryptoProgramService> changerRef(&changer);
    engine::Ref<engine::Toggle> toggleRef(&toggle);
    // The new value is not used; the service gets the toggle itself and can read the state from
    // it.
    toggle.OnValueChanged().AddPersistent(engine::Ref<engine::Object>(&changer), [changerRef, toggleRef](bool) {
        if (changerRef && toggleRef) changerRef->Change(*toggleRef);
    });
    // Wakes the controller now that its list and the toggle are complete.
    crypto.SetActive(true);

    auto& deletion = logic.AddComponent<zk::DeleteAccountService>();
    deletion.m_DependencyInjector = &injector;
    deletion.m_SceneLoader = loader;
    OnClick(Button(box, "DeleteAccount", "Delete account"), deletion, &zk::DeleteAccountService::Execute);
}

void AddAvatarList(GameObject& page, zk::ProfileService& profile, GameObject& logic, zk::DependencyInjector& injector) {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    // The template registry belongs to the engine, not to the page, so a second build of the
    // screen finds the key taken and must not register it again.
    if (!templates.IsRegistered(kAvatarItemTemplate)) templates.Register(kAvatarItemTemplate, BuildAvatarItem);
    GameObject& list = GameObject::Create("Avatars", &page);
    auto& avatars = list.AddComponent<zk::PlayerAvatarListController>();
    engine::InstantiateOptions options;
    options.parent = &list;
    // The list keeps this one item as its pattern, so it must not show up as an avatar itself.
    options.active = false;
    avatars.m_AvatarItem = templates.Instantiate(kAvatarItemTemplate, options);
    // Linked both ways: the profile service gets the list to fill, and the avatar change service
    // gets the profile service.
    profile.m_PlayerAvatarListController = &avatars;
    auto& change = logic.AddComponent<zk::ChangeAvatarService>();
    change.m_DependencyInjector = &injector;
    change.m_ProfileService = &profile;
}

}  // namespace

// Use cases come before the logic, and the profile service before the avatar list and the
// refresher, which both take a reference to it. The loader may be passed on as null; this function
// does not use it itself.
void BuildProfileScreen(GameObject& page, GameObject& canvas, GameObject& services, zk::DependencyInjector& injector,
                        zk::SceneLoader* loader) {
    AddUseCases(services, injector);
    AddRankedUseCases(services, injector);

    // Built inactive so that the services wake once every field is set.
    GameObject& logic = GameObject::Create("ProfileLogic", &services);
    logic.SetActive(false);
    auto& profile = logic.AddComponent<zk::ProfileService>();
    profile.m_DependencyInjector = &injector;
    // Found by path on the canvas, so the profile row has to be built earlier and keep these
    // names. A missing part leaves the field null.
    profile.m_PlayerInfoController = Find<zk::PlayerInfoController>(canvas, "ProfileRow");
    profile.m_PlayerAvatarController = Find<zk::PlayerAvatarController>(canvas, "ProfileRow/Avatar");
    // These three controllers are expected on the page object itself, not on its children.
    profile.m_PlayerStatsController = page.GetComponent<zk::PlayerStatsController>();
    profile.m_PlayerTagController = page.GetComponent<zk::PlayerTagController>();
    profile.m_ExperienceTextController = page.GetComponent<zk::PlayerExperienceTextController>();
    AddAccountBox(page, logic, injector, loader);
    AddAvatarList(page, profile, logic, injector);

    auto& refresher = logic.AddComponent<zk::ProfileRefresherService>();
    refresher.m_DependencyInjector = &injector;
    refresher.m_ProfileService = &profile;
    auto* wallet = Find<zk::WalletController>(canvas, "ProfileRow/Wallet");
    // Tested so that a canvas without a wallet does not put a null entry into the list.
    if (wallet) refresher.m_Controllers.emplace_back(wallet);
    auto& walletRefresher = logic.AddComponent<zk::WalletRefresherService>();
    walletRefresher.m_DependencyInjector = &injector;
    walletRefresher.m_WalletController = wallet;
    // Keep this last: a service added after it would wake before its fields are set.
    logic.SetActive(true);
}

}  // namespace content
