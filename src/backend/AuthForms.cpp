/*
 * Turns button presses and typed text in the sign-in forms into calls on AuthenticationService. A
 * sign-in press checks the e-mail, then either shows an advice object or starts a coroutine that
 * nobody waits for. Registration goes through the stepper: Next walks the panels and, on the last,
 * runs the callback installed by RegistrationFormBase::Awake, which leads to the derived form's
 * OnStepperEnd and Submit. Designer references may be unset, so they are tested before use.
 */
#include "backend/AuthForms.hpp"

#include <utility>

#include "backend/EmailInputValidator.hpp"
#include "backend/Session.hpp"
#include "engine/Log.hpp"

namespace zk {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

// An unset input reads as "", the same as a field left blank.
std::string TextOf(const engine::Ref<engine::InputField>& input) {
    const engine::InputField* field = input.Get();
    return field ? field->GetText() : std::string();
}

}  // namespace

// ---- AuthFormController

engine::FireAndForget AuthFormController::Run(engine::Task<void> flow) { co_await flow; }

void AuthFormController::Authenticate() {
    // Hidden before the checks, so advice from an earlier press does not stay beside a corrected
    // address.
    SetActive(m_InvalidEmailAdvice, false);
    AuthenticationService* service = m_AuthenticationService.Get();
    if (!service) {
        engine::Log::Error("[sign-in] AuthFormController.m_AuthenticationService is not set");
        return;
    }
    const std::string email = TextOf(m_EmailInput);
    if (!EmailInputValidator::IsEmail(email)) {
        SetActive(m_InvalidEmailAdvice, true);
        return;
    }
    // An unset toggle counts as off: the pointer is tested before IsOn() is called.
    const engine::Toggle* remember = m_RememberToggle.Get();
    Run(service->Authenticate(
        std::make_shared<Authentication>(email, TextOf(m_PasswordInput), remember && remember->IsOn())));
}

void AuthFormController::Guest() {
    if (AuthenticationService* service = m_AuthenticationService.Get())
        Run(service->Guest());
    else
        engine::Log::Error("[sign-in] AuthFormController.m_AuthenticationService is not set");
}

// ---- RegistrationFormStepperController

void RegistrationFormStepperController::Awake() {
    if (engine::InputField* input = m_EmailInput.Get())
        m_EmailToken = input->OnValueChanged().AddListener(this, &RegistrationFormStepperController::OnEmailChanged);
}

void RegistrationFormStepperController::OnDestroy() {
    // Token 0 means not subscribed, which is how Awake leaves it when the input is unset. An input
    // that is already gone needs no removal.
    if (engine::InputField* input = m_EmailInput.Get(); input && m_EmailToken != 0)
        input->OnValueChanged().RemoveListener(m_EmailToken);
    m_EmailToken = 0;
}

// Turns the label to the valid colour and otherwise leaves it alone; the invalid colour comes from
// Next, so half-typed text is not marked while the user is still typing.
void RegistrationFormStepperController::OnEmailChanged(const std::string& text) {
    if (!EmailInputValidator::IsEmail(text)) return;
    if (engine::Text* label = m_EmailText.Get()) label->SetColor(kValidColor);
}

void RegistrationFormStepperController::Next() {
    if (!EmailInputValidator::IsEmail(TextOf(m_EmailInput))) {
        if (engine::Text* label = m_EmailText.Get()) label->SetColor(kInvalidColor);
        SetActive(m_InvalidEmailAdvice, true);
        return;
    }
    // Adding one to the index, not taking one from size(), avoids unsigned wrap on an empty list.
    // With three steps, index 1 gives 2 >= 3, false, and moves on; index 2 gives 3 >= 3 and ends.
    if (m_Steps.empty() || static_cast<std::size_t>(m_StepIndex) + 1 >= m_Steps.size()) {
        if (m_OnStepperEnd) m_OnStepperEnd();
        return;
    }
    SetActive(m_Steps[static_cast<std::size_t>(m_StepIndex)], false);
    ++m_StepIndex;
    SetActive(m_Steps[static_cast<std::size_t>(m_StepIndex)], true);
}

void RegistrationFormStepperController::ShowStepOf(const engine::GameObject& field) {
    for (std::size_t i = 0; i < m_Steps.size(); ++i) {
        const engine::GameObject* step = m_Steps[i].Get();
        if (step == nullptr) continue;
        // Climbs from the field towards the root until it meets this step's panel, so the field
        // may sit at any depth inside it. Without a match the next step is tried.
        for (const engine::GameObject* at = &field; at != nullptr; at = at->Parent()) {
            if (at != step) continue;
            // Hiding comes before showing: when the field's step is already the current one, the
            // reverse order would leave it hidden.
            if (static_cast<std::size_t>(m_StepIndex) < m_Steps.size())
                SetActive(m_Steps[static_cast<std::size_t>(m_StepIndex)], false);
            m_StepIndex = static_cast<int>(i);
            SetActive(m_Steps[i], true);
            return;
        }
    }
}

// ---- RegistrationFormBase

void RegistrationFormBase::Awake() {
    RegisterMessage("OnClose", [this] { OnClose(); });
    if (RegistrationFormStepperController* stepper = m_RegistrationFormStepperController.Get()) {
        // The stepper keeps this callback, so it holds a Ref that is tested at call time, not a
        // bare this.
        engine::Ref<RegistrationFormBase> self(this);
        stepper->OnStepperEnd([self] {
            if (self) self->OnStepperEnd();
        });
    }
}

// Close leaves the animator's bool true and OnClose merely deactivates the object, so the bool is
// cleared before the form is used again.
void RegistrationFormBase::OnEnable() {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(kCloseParameter, false);
}

void RegistrationFormBase::Close() {
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(kCloseParameter, true);
}

void RegistrationFormBase::OnClose() { GetGameObject().SetActive(false); }

std::string RegistrationFormBase::EmailText() const { return TextOf(m_Email); }

std::shared_ptr<::zk::Registration> RegistrationFormBase::ReadRegistration() {
    SetActive(m_PasswordNotMatchAdvice, false);
    try {
        // Building the record is what compares the passwords: a mismatch leaves it as
        // PasswordNotMatch. Callers take the nullptr returned below as the sign to stop.
        return std::make_shared<::zk::Registration>(std::string(), TextOf(m_Email), TextOf(m_Password),
                                                    TextOf(m_RepeatPassword), TextOf(m_Nickname));
    } catch (const PasswordNotMatch&) {
        SetActive(m_PasswordNotMatchAdvice, true);
        RegistrationFormStepperController* stepper = m_RegistrationFormStepperController.Get();
        if (engine::InputField* password = m_Password.Get(); stepper && password)
            stepper->ShowStepOf(password->GetGameObject());
        return nullptr;
    }
}

// ---- RegistrationFormController

void RegistrationFormController::OnStepperEnd() {
    // The stepper checked its own m_EmailInput, while the record is built from m_Email, a separate
    // designer reference, so the text actually sent is checked here.
    if (!EmailInputValidator::IsEmail(EmailText())) return;
    std::shared_ptr<::zk::Registration> registration = ReadRegistration();
    if (!registration) return;
    Submit(m_AuthenticationService, std::move(registration));
}

// Static, with arguments taken by value: they live in the coroutine frame, so the flow does not
// rely on the form after it suspends.
engine::FireAndForget RegistrationFormController::Submit(engine::Ref<AuthenticationService> service,
                                                         std::shared_ptr<::zk::Registration> registration) {
    if (!service) {
        engine::Log::Error("[sign-in] RegistrationFormController.m_AuthenticationService is not set");
        co_return;
    }
    engine::Task<bool> flow = service->Registration(std::move(registration));
    // An exception from the flow skips the tracking just as a false result does.
    const bool made = co_await flow;
    if (made) AuthenticationService::TrackRegistration("email");
}

// ---- FinishRegistrationFormController

void FinishRegistrationFormController::OnStepperEnd() {
    std::shared_ptr<::zk::Registration> registration = ReadRegistration();
    if (!registration) return;
    Submit(m_AuthenticationService, std::move(registration));
}

engine::FireAndForget FinishRegistrationFormController::Submit(engine::Ref<AuthenticationService> service,
                                                               std::shared_ptr<::zk::Registration> registration) {
    if (!service) {
        engine::Log::Error("[sign-in] FinishRegistrationFormController.m_AuthenticationService is not set");
        co_return;
    }
    engine::Task<void> flow = service->Finish(std::move(registration));
    co_await flow;
}

}  // namespace zk
