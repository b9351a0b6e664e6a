#pragma once
// The form widgets of the sign-in scene "Auth". They read their inputs, check the e-mail's form and hand the
// flow to AuthenticationService; none of them announces itself loaded (their Initialize does nothing).
#include <functional>
#include <string>
#include <vector>

#include "backend/AuthenticationService.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"

namespace zk {

// No behaviour of their own: the scene's frame and its choice of forms.
class AuthController : public Controller {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
};

class AuthModesController : public Controller {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
};

// The e-mail sign-in form with the guest button.
class AuthFormController : public Controller {
public:
    // Designer-set.
    engine::Ref<engine::InputField> m_EmailInput;
    engine::Ref<engine::InputField> m_PasswordInput;
    engine::Ref<engine::Toggle> m_RememberToggle;
    engine::Ref<engine::GameObject> m_InvalidEmailAdvice;
    engine::Ref<AuthenticationService> m_AuthenticationService;

    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    // The sign-in button: hides the advice; a valid e-mail signs in with the password and the toggle, any
    // other text shows the advice and sends nothing.
    void Authenticate();
    // The guest button.
    void Guest();

private:
    static engine::FireAndForget Run(engine::Task<void> flow);
};

// Walks a registration form through its step panels; the e-mail must be valid to go on.
class RegistrationFormStepperController : public Controller {
public:
    // The colour of a valid e-mail text, and of one that is not.
    static constexpr engine::Color kValidColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr engine::Color kInvalidColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    // Designer-set.
    engine::Ref<engine::InputField> m_EmailInput;
    engine::Ref<engine::Text> m_EmailText;  // the e-mail field's label, coloured by the check
    engine::Ref<engine::GameObject> m_InvalidEmailAdvice;
    std::vector<engine::Ref<engine::GameObject>> m_Steps;
    int m_StepIndex = 0;
    std::function<void()> m_OnStepperEnd;

    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    // The next button: with a valid e-mail, the next step, or the end callback on the last one (again on
    // every press there); otherwise the text turns yellow and the advice shows.
    void Next();
    void OnStepperEnd(std::function<void()> callback) { m_OnStepperEnd = std::move(callback); }
    // Shows the step that holds this field again (the passwords after a mismatch), so it can be corrected.
    void ShowStepOf(const engine::GameObject& field);
    // The e-mail text changed: a valid one turns white (the advice stays as it is).
    void OnEmailChanged(const std::string& text);

protected:
    // When the object is first active: follows the e-mail input.
    void Awake() override;
    // When destroyed: stops following it.
    void OnDestroy() override;

private:
    engine::EventToken m_EmailToken = 0;
};

// What the two registration forms share: their inputs, the closing animation and the password check.
class RegistrationFormBase : public Controller {
public:
    // The animator's bool that plays the closing animation.
    static constexpr const char* kCloseParameter = "Close";

    // Designer-set.
    engine::Ref<engine::InputField> m_Email;
    engine::Ref<engine::InputField> m_Password;
    engine::Ref<engine::InputField> m_RepeatPassword;
    engine::Ref<engine::InputField> m_Nickname;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<RegistrationFormStepperController> m_RegistrationFormStepperController;
    engine::Ref<AuthenticationService> m_AuthenticationService;
    // Shown when the two passwords differ; nothing is sent then.
    engine::Ref<engine::GameObject> m_PasswordNotMatchAdvice;

    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    // The close button: plays the closing animation.
    void Close();
    // The closing animation has ended: the form goes away.
    void OnClose();

protected:
    // When the object is first active: the stepper's end is this form's end, and the animation's end
    // message "OnClose" reaches OnClose.
    void Awake() override;
    // Each time the form shows: its closing animation starts over.
    void OnEnable() override;
    virtual void OnStepperEnd() = 0;
    // The registration of the typed texts, with the passwords compared: nothing when they differ (the
    // advice shows then).
    std::shared_ptr<::zk::Registration> ReadRegistration();
    [[nodiscard]] std::string EmailText() const;
};

// A new e-mail account. Reported to analytics only once the account was made.
class RegistrationFormController : public RegistrationFormBase {
protected:
    void OnStepperEnd() override;

private:
    static engine::FireAndForget Submit(engine::Ref<AuthenticationService> service,
                                        std::shared_ptr<::zk::Registration> registration);
};

// The signed-in guest account turned into an e-mail account (the stepper has checked the e-mail).
class FinishRegistrationFormController : public RegistrationFormBase {
protected:
    void OnStepperEnd() override;

private:
    static engine::FireAndForget Submit(engine::Ref<AuthenticationService> service,
                                        std::shared_ptr<::zk::Registration> registration);
};

}  // namespace zk
