// The support form end to end against the local backend's form handler: the checks before sending, the form
// the handler receives, the locked controls while it is on its way, and what the player sees after a success
// and after a failure (the form stays filled).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/IssueSenderService.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/NotificationBridge.hpp"
#include "localbackend/ClosedPort.hpp"
#include "support/BackendFixture.hpp"

namespace {

using localbackend::Fault;

// Builds the support form out of bare engine objects, wires them into an IssueSenderService, and
// drives it through Send() as a press of the button would. The outcome is read in three places:
// the widgets, the notices collected from the notification bridge, and the requests the local
// backend has stored. Tests fill the form, send, and wait for the first notice, which marks the
// end of a submission; where no notice may come, they run some frames and check that nothing
// happened. The parameterized fixtures below add tables of refused inputs and of failed posts.
class SupportFormTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Application::SetVersion("2.4.3");
        LoadScene("Help", [this](engine::Scene& scene) {
            sender = &scene.CreateGameObject("Support").AddComponent<zk::IssueSenderService>();
            email = &scene.CreateGameObject("Email").AddComponent<engine::InputField>();
            description = &scene.CreateGameObject("Description").AddComponent<engine::InputField>();
            button = &scene.CreateGameObject("Send").AddComponent<engine::Button>();
            form = &scene.CreateGameObject("HelpForm");
            textSend = &scene.CreateGameObject("TextSend");
            textSending = &scene.CreateGameObject("TextSending");
            invalidEmail = &scene.CreateGameObject("InvalidEmail");
            emptyDescription = &scene.CreateGameObject("EmptyDescription");
            // Unlocked() demands that this label is hidden, also in the checks where nothing is
            // sent, so the form has to start this way.
            textSending->SetActive(false);
            sender->m_EmailInputField = email;
            sender->m_DescriptionInputField = description;
            sender->m_SendButton = button;
            sender->m_HelpForm = form;
            sender->m_TextSend = textSend;
            sender->m_TextSending = textSending;
            sender->m_InvalidEmailAdvice = invalidEmail;
            sender->m_EmptyDescriptionEmpty = emptyDescription;
        });
        // The bridge has one listener for plain texts and one for localization labels. Both write
        // "title: message" into notices, so a test sees a notice whichever way it was sent.
        auto& bridge = zk::NotificationBridge::Instance();
        bridge.Listen([this](const std::string& title, const std::string& message, std::optional<bool>,
                             const zk::NotificationActionPtr&) { notices.push_back(title + ": " + message); });
        bridge.Listen([this](const zk::LocalizationParamsPtr& title, const zk::LocalizationParamsPtr& message,
                             std::optional<bool>, const zk::NotificationActionPtr&) {
            notices.push_back(title->I18Label() + ": " + message->I18Label());
        });
    }

    void Fill(const std::string& address, const std::string& text) {
        email->SetText(address);
        description->SetText(text);
    }

    // Not the opposite of Unlocked(): both ask for the full set of five conditions, so a form that
    // is locked halfway satisfies neither and fails whichever is expected.
    bool Locked() const {
        return !button->Interactable() && !email->Interactable() && !description->Interactable() &&
               !textSend->ActiveSelf() && textSending->ActiveSelf();
    }
    bool Unlocked() const {
        return button->Interactable() && email->Interactable() && description->Interactable() &&
               textSend->ActiveSelf() && !textSending->ActiveSelf();
    }

    // The pointers lead to objects of the scene that SetUp() loads. They are not owned here, and
    // sender must not be used once its game object is destroyed.
    zk::IssueSenderService* sender = nullptr;
    engine::InputField* email = nullptr;
    engine::InputField* description = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* form = nullptr;
    engine::GameObject* textSend = nullptr;
    engine::GameObject* textSending = nullptr;
    engine::GameObject* invalidEmail = nullptr;
    engine::GameObject* emptyDescription = nullptr;
    std::vector<std::string> notices;
};

TEST_F(SupportFormTest, AValidFormIsPostedWithItsTitleAndTypeAndTheFormCloses) {
    Fill("ann@example.com", "The shop does not open.");
    sender->Send();
    // No frame has run since Send(), so the lock has to be set within the call itself; otherwise a
    // second press could post the form twice.
    EXPECT_TRUE(Locked());  // while the post is on its way
    ASSERT_TRUE(UntilIo([this] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{"support_sended_title_notification: support_sended_body_notification"});
    ASSERT_EQ(state->SupportRequests().size(), 1u);
    const localbackend::SupportRequest received = state->SupportRequests()[0];
    EXPECT_EQ(received.title, "Soporte juego - 2.4.3");
    EXPECT_EQ(received.description, "The shop does not open.");
    EXPECT_EQ(received.type, "Others");
    EXPECT_EQ(received.author, "ann@example.com");
    const localbackend::Request sent = *backend.WaitForRequest(1);
    EXPECT_EQ(sent.method + " " + sent.path, "POST /submit.php");
    EXPECT_EQ(sent.Header("cookie"), "");  // no account data
    // "title=" has no ampersand because it opens the body. The others are searched with theirs,
    // which ties the match to a field name rather than to text inside a value.
    for (const std::string& pair : {std::string("title="), std::string("&description="), std::string("&type="),
                                    std::string("&author=")})
        EXPECT_NE(sent.body.find(pair), std::string::npos) << pair;
    EXPECT_LT(sent.body.find("title="), sent.body.find("&author="));
    EXPECT_TRUE(Unlocked());
    EXPECT_FALSE(form->ActiveSelf());
    EXPECT_EQ(description->GetText(), "");
}

struct CheckCase {
    const char* name;
    const char* email;
    const char* description;
    bool invalidEmail;
    bool emptyDescription;
};

class SupportFormCheck : public SupportFormTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(SupportFormCheck, ShowsTheFirstFailedCheckAndSendsNothing) {
    // Both advices start shown, so a hidden one proves that Send() hid it. In the last row the
    // description is empty too, yet its advice must go from shown to hidden because the email
    // check comes first.
    invalidEmail->SetActive(true);
    emptyDescription->SetActive(true);
    Fill(GetParam().email, GetParam().description);
    sender->Send();
    // A request sent by mistake would need some frames to reach the backend, so the count of zero
    // is read after a few have run.
    Frames(5);
    EXPECT_EQ(invalidEmail->ActiveSelf(), GetParam().invalidEmail);
    EXPECT_EQ(emptyDescription->ActiveSelf(), GetParam().emptyDescription);
    EXPECT_EQ(backend.RequestCount(), 0u);
    EXPECT_TRUE(Unlocked());
}

// "ann@example" fails for want of a dot in the domain, "ann" for want of an at sign as well.
const CheckCase kChecks[] = {
    {"InvalidEmail", "ann@example", "help", true, false},
    {"EmptyDescription", "ann@example.com", "", false, true},
    {"BothWrongShowsTheEmailAdvice", "ann", "", true, false},
};

INSTANTIATE_TEST_SUITE_P(Support, SupportFormCheck, testing::ValuesIn(kChecks),
                         [](const testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

// The check for an empty description does not trim: three spaces pass it and arrive as three
// spaces.
TEST_F(SupportFormTest, ADescriptionOfSpacesIsSent) {
    Fill("ann@example.com", "   ");
    sender->Send();
    ASSERT_TRUE(UntilIo([this] { return !notices.empty(); }));
    ASSERT_EQ(state->SupportRequests().size(), 1u);
    EXPECT_EQ(state->SupportRequests()[0].description, "   ");
}

struct FailureCase {
    const char* name;
    bool closedPort;  // else the handler answers a proxy's error page
};

// Covers the two ways a post can fail: no connection at all, and an answer with an error status.
// The player must see the same notice for both.
class SupportFormFailure : public SupportFormTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SupportFormFailure, ShowsAFailureAndKeepsTheFormFilled) {
    // Declared outside the condition so that it lives until the test ends, and with it the port
    // number the sender was given.
    localbackend::ClosedPort closed;
    if (GetParam().closedPort)
        sender->endpointUrl = closed.BaseUrl() + "/submit.php";
    else
        backend.Script("POST", "/submit.php", {200, "unused"}, Fault::HtmlError502);
    Fill("ann@example.com", "Lost my heroes.");
    sender->Send();
    ASSERT_TRUE(UntilIo([this] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string>{std::string(zk::IssueSenderService::kFailureTitle) + ": " +
                                                zk::IssueSenderService::kFailureMessage});
    // In contrast to a success, the form stays open with both texts in place and the controls
    // unlocked, so the player can press send again without retyping.
    EXPECT_TRUE(form->ActiveSelf());
    EXPECT_EQ(email->GetText(), "ann@example.com");
    EXPECT_EQ(description->GetText(), "Lost my heroes.");
    EXPECT_TRUE(Unlocked());
    EXPECT_TRUE(state->SupportRequests().empty());
}

const FailureCase kFailures[] = {{"ConnectionError", true}, {"ProtocolError", false}};

INSTANTIATE_TEST_SUITE_P(Support, SupportFormFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST_F(SupportFormTest, DestroyedWhileSendingItDoesNothingMore) {
    backend.Script("POST", "/submit.php", {200, "late"}, Fault::NeverAnswer);
    Fill("ann@example.com", "Help.");
    sender->Send();
    // Destroying the sender before the request has arrived would test another case; waiting for
    // the count of one puts the destruction in the middle of the exchange.
    ASSERT_TRUE(UntilIo([this] { return backend.RequestCount() == 1; }));
    // This removes the object that carries the service. The form is a game object of its own, so
    // its pointer can still be read below.
    engine::Destroy(&sender->GetGameObject());
    Frames(30);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(form->ActiveSelf());
}

}  // namespace
