#include "framework/ServerEventDispatcher.hpp"

#include <memory>
#include <utility>

#include "backend/PreferenceKeys.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/Core.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SecretRedaction.hpp"

namespace zk {

namespace {

int g_Posting = 0;

struct PostingScope {
    PostingScope() { ++g_Posting; }
    ~PostingScope() { --g_Posting; }
    PostingScope(const PostingScope&) = delete;
    PostingScope& operator=(const PostingScope&) = delete;
};

// "event", "description" (version, " - ", the redacted text), "userId" (the stored one when none is given).
engine::WebForm BuildForm(const std::string& eventName, const std::string& description, const std::string& userId) {
    engine::WebForm form;
    form.AddField("event", eventName);
    form.AddField("description", engine::Application::Version() + " - " + RedactSecrets(description));
    form.AddField("userId",
                  userId.empty() ? Core::GetStoredValueStatic<std::string>(PreferenceKeys::UserId, "") : userId);
    return form;
}

}  // namespace

std::string ServerEventDispatcher::Url() { return ZentrikEnvironment::registerEventUrl(); }

bool ServerEventDispatcher::IsPosting() { return g_Posting > 0; }

engine::Routine ServerEventDispatcher::Dispatch(std::string m_EventName, std::string m_Description,
                                                std::string m_UserId) {
    std::shared_ptr<engine::WebRequest> request =
        engine::WebRequest::Post(Url(), BuildForm(m_EventName, m_Description, m_UserId));
    {
        PostingScope posting;
        request->SendWebRequest();
    }
    // The engine holds the request until it is done, so stopping this routine does not cut the post short.
    engine::WaitUntil done{[request] { return request->IsDone(); }};  // named: g++ 12 and awaited temporaries
    co_await done;
    request->Dispose();
}

void ServerEventDispatcher::Send(std::string eventName, std::string description, std::string userId) {
    // Starting the routine may log too (no active scene).
    PostingScope posting;
    RoutineUtility::ExecuteRoutine(Dispatch(std::move(eventName), std::move(description), std::move(userId)));
}

void ServerEventDispatcher::SendOn(engine::Behaviour& host, std::string eventName, std::string description,
                                   std::string userId) {
    PostingScope posting;
    host.StartRoutine(Dispatch(std::move(eventName), std::move(description), std::move(userId)));
}

}  // namespace zk
