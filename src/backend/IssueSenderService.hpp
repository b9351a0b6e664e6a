#pragma once
// The help screen's support request: the player's e-mail address and a description, checked and posted with
// a fixed title and type to the support form handler (not the REST backend; no cookie, no account data).
// Success shows the "sent" notice and closes the form; a connection or protocol error shows a failure and
// keeps the form filled so that the player can send it again.
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

// A plain scene component (not a Core).
class IssueSenderService : public engine::Behaviour {
public:
    // Failure notice (plain text).
    static constexpr const char* kFailureTitle = "Error";
    static constexpr const char* kFailureMessage = "The support request could not be sent. Please try again.";

    // The form handler's address; empty: ZentrikEnvironment::supportUrl().
    std::string endpointUrl;
    engine::Ref<engine::InputField> m_EmailInputField;
    engine::Ref<engine::InputField> m_DescriptionInputField;
    engine::Ref<engine::Button> m_SendButton;
    engine::Ref<engine::GameObject> m_HelpForm;
    engine::Ref<engine::GameObject> m_TextSend;
    engine::Ref<engine::GameObject> m_TextSending;
    engine::Ref<engine::GameObject> m_InvalidEmailAdvice;
    engine::Ref<engine::GameObject> m_EmptyDescriptionEmpty;

    // The send control: "Soporte juego - " + the application's version, the description, "Others", the e-mail.
    void Send();
    // Shows the advice of the first failed check (the e-mail first, then an empty description), else posts.
    void SendData(const std::string& title, const std::string& description, const std::string& type,
                  const std::string& author);

private:
    // The post, as a routine of this component: destroyed while sending, nothing further happens.
    engine::Routine PostData(std::string title, std::string description, std::string type, std::string author);
    // Locks or unlocks the button and both inputs and swaps the button's labels.
    void SetSending(bool sending);
};

}  // namespace zk
