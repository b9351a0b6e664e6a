/*
 * Sends the support form to the backend as a web form post. Send() gathers the fields, SendData()
 * checks them and shows an advice on bad input, and PostData() runs as a routine that locks the
 * form, waits for the answer and reports the outcome to the player. Success clears the description
 * and closes the form; failure leaves both as they are.
 */
#include "backend/IssueSenderService.hpp"

#include <memory>
#include <utility>

#include "backend/EmailInputValidator.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/NotificationBridge.hpp"

namespace zk {

namespace {

// A reference without an object is skipped, so a form that lacks one of these objects still works.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.Get()) target->SetActive(shown);
}

template <typename Widget>
void SetInteractable(const engine::Ref<Widget>& widget, bool interactable) {
    if (Widget* target = widget.Get()) target->SetInteractable(interactable);
}

std::string TextOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* target = field.Get();
    return target ? target->GetText() : std::string();
}

}  // namespace

void IssueSenderService::Send() {
    // With version 1.4.0 the title reads "Soporte juego - 1.4.0". A missing input field counts as
    // empty text, which the checks in SendData() reject.
    SendData("Soporte juego - " + engine::Application::Version(), TextOf(m_DescriptionInputField), "Others",
             TextOf(m_EmailInputField));
}

void IssueSenderService::SendData(const std::string& title, const std::string& description, const std::string& type,
                                  const std::string& author) {
    // Both advices are hidden first, so one from an earlier attempt does not linger. The e-mail is
    // checked before the description, so when both are wrong only the e-mail advice shows.
    Show(m_InvalidEmailAdvice, false);
    Show(m_EmptyDescriptionEmpty, false);
    if (!EmailInputValidator::IsEmail(author)) {
        Show(m_InvalidEmailAdvice, true);
        return;
    }
    if (description.empty()) {
        Show(m_EmptyDescriptionEmpty, true);
        return;
    }
    StartRoutine(PostData(title, description, type, author));
}

void IssueSenderService::SetSending(bool sending) {
    SetInteractable(m_SendButton, !sending);
    SetInteractable(m_EmailInputField, !sending);
    SetInteractable(m_DescriptionInputField, !sending);
    Show(m_TextSend, !sending);
    Show(m_TextSending, sending);
}

// The texts are taken by value because the routine outlives the SendData() call whose references
// it would otherwise hold.
engine::Routine IssueSenderService::PostData(std::string title, std::string description, std::string type,
                                             std::string author) {
    engine::WebForm form;
    form.AddField("title", title);
    form.AddField("description", description);
    form.AddField("type", type);
    form.AddField("author", author);
    // Locked before the request goes out, so the button cannot send the same form twice during the
    // wait; the unlock below runs for success and failure alike.
    SetSending(true);

    // A non-empty endpointUrl takes precedence over the environment's support address.
    const std::string url = endpointUrl.empty() ? ZentrikEnvironment::supportUrl() : endpointUrl;
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Post(url, form);
    // Released however the routine ends, its component destroyed included.
    DisposeOnExit release(request);
    request->SendWebRequest();
    // The condition holds its own shared pointer, so the request object exists for as long as it
    // is polled.
    engine::WaitUntil done{[request] { return request->IsDone(); }};  // named: g++ 12 and awaited temporaries
    co_await done;

    const engine::WebRequestResult result = request->Result();
    const bool sent = result == engine::WebRequestResult::Success;
    const std::string outcome = std::string(engine::WebRequestResultName(result)) + " (HTTP " +
                                std::to_string(request->ResponseCode()) + ")";
    if (sent)
        engine::Log::Info("[support] the support request was sent: " + outcome);
    else
        engine::Log::Warning("[support] the support request was not sent: " + outcome + " " + request->Error());

    SetSending(false);
    if (sent) {
        NotificationBridge::Instance().SendTranslate("support_sended_title_notification",
                                                     "support_sended_body_notification");
        // The e-mail field keeps its text, ready for another request.
        if (engine::InputField* field = m_DescriptionInputField.Get()) field->SetText("");
        Show(m_HelpForm, false);
    } else {
        // The form stays open and filled, so the request can be sent again.
        NotificationBridge::Instance().Send(kFailureTitle, kFailureMessage);
    }
}

}  // namespace zk
