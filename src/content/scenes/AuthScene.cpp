/*
 * Builds the sign-in scene in code: it creates the objects, adds their components and joins them
 * by address, then leaves the rest to button clicks and the components themselves. The sign-in use
 * cases share one account repository, and a dependency injector holds them for the services. On
 * the canvas the modes panel comes first; its buttons lead to the e-mail form or to one of two
 * registration forms made from the same template. The services share one list of these panels and
 * one signing-in panel.
 */
#include "content/scenes/AuthScene.hpp"

#include <memory>

#include "backend/APIRequest.hpp"
#include "backend/AuthForms.hpp"
#include "backend/AuthenticationRepository.hpp"
#include "backend/AuthenticationService.hpp"
#include "backend/AutomaticSignIn.hpp"
#include "backend/InvalidSessionHandler.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AnimatorController.hpp"
#include "framework/DependencyInjector.hpp"

namespace content {

using engine::GameObject;
using ContentType = engine::InputField::ContentType;
using namespace parts;

namespace {

// Seconds the registration form's closing animation takes.
constexpr float kFormCloseSeconds = 0.25f;

// Both registration forms use this one controller, made on first use and const, so neither form
// can alter it for the other. Its single transition leads from Open to Closing once the close
// parameter is true.
std::shared_ptr<const engine::AnimatorController> FormController() {
    static const auto controller = [] {
        auto form = std::make_shared<engine::AnimatorController>();
        form->AddBool(zk::RegistrationFormBase::kCloseParameter);
        form->AddState({.name = "Open"});
        form->AddState({.name = "Closing", .length = kFormCloseSeconds});
        form->AddTransition(
            {.from = "Open",
             .to = "Closing",
             .conditions = {engine::AnimatorCondition::Bool(zk::RegistrationFormBase::kCloseParameter, true)}});
        // The delay equals the length of the state, 0.25 s, so "OnClose" comes at the end of the
        // closing clip and not while it plays. The method is named by text, so renaming it in the
        // form would still compile but break this link.
        form->AddClipEvent({.state = "Closing", .delay = kFormCloseSeconds, .method = "OnClose"});
        return std::shared_ptr<const engine::AnimatorController>(std::move(form));
    }();
    return controller;
}

// A registration form of three steps (e-mail; password twice; nickname), with its stepper.
template <typename Form>
Form& RegistrationForm(GameObject& canvas, GameObject& modes, const char* name, const char* title,
                       zk::AuthenticationService& service) {
    GameObject& panel = Panel(canvas, name, false);
    Label(panel, "Title", title);
    // Only the first step starts active. Next and Close hang on the panel itself and not on a
    // step, so they stay through all three.
    GameObject& step1 = Panel(panel, "Step1", true);
    GameObject& step2 = Panel(panel, "Step2", false);
    GameObject& step3 = Panel(panel, "Step3", false);
    auto& form = panel.AddComponent<Form>();
    auto& stepper = panel.AddComponent<zk::RegistrationFormStepperController>();
    engine::Text& emailLabel = Label(step1, "EmailLabel", "E-mail");
    form.m_Email = &Input(step1, "Email", ContentType::EmailAddress);
    form.m_Password = &Input(step2, "Password", ContentType::Password);
    form.m_RepeatPassword = &Input(step2, "RepeatPassword", ContentType::Password);
    form.m_Nickname = &Input(step3, "Nickname", ContentType::Name);
    form.m_Nickname->SetCharacterLimit(16);
    GameObject& invalidEmail = Panel(panel, "InvalidEmail", false);
    invalidEmail.AddComponent<engine::Text>("Please enter a valid e-mail");
    GameObject& mismatch = Panel(panel, "PasswordNotMatch", false);
    mismatch.AddComponent<engine::Text>("The passwords do not match");
    form.m_PasswordNotMatchAdvice = &mismatch;
    form.m_AuthenticationService = &service;
    form.m_RegistrationFormStepperController = &stepper;
    auto& animator = panel.AddComponent<engine::Animator>();
    animator.SetController(FormController());
    form.m_Animator = &animator;

    // The stepper gets the very input the form holds; with a separate one, the two could work on
    // different addresses.
    stepper.m_EmailInput = form.m_Email;
    stepper.m_EmailText = &emailLabel;
    stepper.m_InvalidEmailAdvice = &invalidEmail;
    stepper.m_Steps = {&step1, &step2, &step3};
    OnClick(Button(panel, "Next", "Next"), stepper, &zk::RegistrationFormStepperController::Next);
    engine::Button& close = Button(panel, "Close", "Close");
    // Close is taken from the base class, so the cast makes the object's type match the class of
    // the member pointer, whichever Form is built.
    OnClick(close, static_cast<zk::RegistrationFormBase&>(form), &zk::RegistrationFormBase::Close);
    // The Back button of the e-mail form passes its own panel as the last argument. Here it is
    // null, as the end of this panel is left to Close and the closing clip.
    Switches(close, &modes, nullptr);
    return form;
}

// Adds a use case to the services object and gives it the shared repository. The reference
// returned lets the caller put the component's address straight into the injector's list. T needs
// a member m_AuthenticationRepository.
template <typename T>
T& UseCase(GameObject& services, zk::AuthenticationRepository& accounts) {
    auto& created = services.AddComponent<T>();
    created.m_AuthenticationRepository = &accounts;
    return created;
}

}  // namespace

void BuildAuthScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    // Its own object: the first one survives scene changes, a later one destroys its object.
    scene.CreateGameObject("InvalidSessionHandler").AddComponent<zk::InvalidSessionHandler>();
    auto& request = services.AddComponent<zk::APIRequest>();
    auto& accounts = services.AddComponent<zk::APIAuthenticationRepository>();
    accounts._request = &request;
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    // Made ahead of the list because it is needed twice: as one of the injections and, further
    // down, as the fallback registrar of the Google service. Both point to the same component.
    auto& google = UseCase<zk::GoogleRegistrar>(services, accounts);
    injector.m_Injections = {&UseCase<zk::UserAuthenticator>(services, accounts),
                             &UseCase<zk::UserRegistrar>(services, accounts),
                             &UseCase<zk::FinishGuestRegistrar>(services, accounts),
                             &UseCase<zk::GuestRegistrar>(services, accounts),
                             &google,
                             &UseCase<zk::SessionRefresher>(services, accounts)};

    auto& authentication = services.AddComponent<zk::AuthenticationService>();
    authentication.m_DependencyInjector = &injector;
    authentication.m_SceneLoader = &loader;

    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Zentrik").SetFontSize(48);
    canvas.AddComponent<zk::AuthController>();

    // The sign-in modes.
    GameObject& modes = Panel(canvas, "Modes", true);
    modes.AddComponent<zk::AuthModesController>();

    // The e-mail sign-in form.
    GameObject& formPanel = Panel(canvas, "Form", false);
    auto& form = formPanel.AddComponent<zk::AuthFormController>();
    form.m_EmailInput = &Input(formPanel, "Email", ContentType::EmailAddress);
    form.m_PasswordInput = &Input(formPanel, "Password", ContentType::Password);
    GameObject& remember = GameObject::Create("Remember", &formPanel);
    form.m_RememberToggle = &remember.AddComponent<engine::Toggle>();
    Label(remember, "Label", "Remember me");
    GameObject& invalidEmail = Panel(formPanel, "InvalidEmail", false);
    invalidEmail.AddComponent<engine::Text>("Please enter a valid e-mail");
    form.m_InvalidEmailAdvice = &invalidEmail;
    form.m_AuthenticationService = &authentication;
    OnClick(Button(formPanel, "SignIn", "Sign in"), form, &zk::AuthFormController::Authenticate);
    OnClick(Button(formPanel, "Guest", "Play as guest"), form, &zk::AuthFormController::Guest);
    Switches(Button(formPanel, "Back", "Back"), &modes, &formPanel);

    // The two forms differ in controller type, object name and title. They have to exist before
    // the mode buttons and the panel list below, which take their objects.
    auto& registration =
        RegistrationForm<zk::RegistrationFormController>(canvas, modes, "Register", "New account", authentication);
    auto& finish = RegistrationForm<zk::FinishRegistrationFormController>(
        canvas, modes, "LinkEmail", "Link an e-mail to this account", authentication);

    GameObject& signingIn = Panel(canvas, "SigningIn", false);
    Label(signingIn, "Message", "Signing in...");

    // The handler belongs to the e-mail form, whose panel starts inactive, so Guest can run here
    // without that form ever having been opened.
    OnClick(Button(modes, "Guest", "Play as guest"), form, &zk::AuthFormController::Guest);
    Switches(Button(modes, "Email", "Sign in with e-mail"), &formPanel, &modes);
    Switches(Button(modes, "Register", "Create an account"), &registration.GetGameObject(), &modes);
    Switches(Button(modes, "LinkEmail", "Link an e-mail"), &finish.GetGameObject(), &modes);

    // The same list goes to three services, so a new sign-in panel has to be added here for them
    // to know it. The signing-in panel is left out because the services receive it separately.
    const std::vector<engine::Ref<GameObject>> panels = {&modes, &formPanel, &registration.GetGameObject(),
                                                         &finish.GetGameObject()};
    authentication.m_SigningIn = &signingIn;
    authentication.m_ObjectsToDisable = panels;

    auto& relogin = services.AddComponent<zk::ReloginService>();
    relogin.m_AuthenticationService = &authentication;
    relogin.m_SceneLoader = &loader;
    relogin.m_SigningIn = &signingIn;
    relogin.m_ObjectsToDisable = panels;
    engine::Button& tryAgain = Button(modes, "TryAgain", "Try again");
    // Starts hidden; the relogin service receives the object itself, and with it the means to show
    // the button.
    tryAgain.GetGameObject().SetActive(false);
    relogin.m_TryAgain = &tryAgain.GetGameObject();
    OnClick(tryAgain, relogin, &zk::ReloginService::TryAgain);

    auto& games = services.AddComponent<zk::GoogleAuthenticatorService>();
    games.m_AuthenticationService = &authentication;
    games.m_SceneLoader = &loader;
    games.m_SigningIn = &signingIn;
    games.m_ObjectsToDisable = panels;
    games.m_DependencyInjector = &injector;
    games.m_FallbackGoogleRegistrar = &google;
    OnClick(Button(modes, "Google", "Sign in with Google"), games, &zk::GoogleAuthenticatorService::Initialize);
}

}  // namespace content
