/*
 * Sends REST requests in two styles that share Build, the session cookie and the listener lists
 * kept per verb. Launch starts Exchange, a coroutine that awaits the answer, lets the caller's
 * reader turn it into a record and reports a record or an exception through done. GET, POST and
 * PUT go through StartCallback to CallbackExchange, which passes the raw text to a success or an
 * error callback. Only Exchange parses error bodies and raises OnInvalidSession. GetPingAsync and
 * GetStatic stand apart: they measure how long an address takes to answer, with -1 for no result.
 */
#include "backend/APIRequest.hpp"

#include <cmath>

#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/device/Ping.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

namespace {

using Verb = APIRequest::Verb;

// The text is also the key into the listener maps, so a listener registered under another
// spelling, such as "get", is not run.
const char* VerbName(Verb verb) {
    switch (verb) {
        case Verb::GET:
            return "GET";
        case Verb::POST:
            return "POST";
        case Verb::PUT:
            break;
    }
    return "PUT";
}

// Only a POST carries the form; a PUT sends the fixed body "empty". The cookie is read here, so a
// session that changes later does not affect a request already built.
std::shared_ptr<engine::WebRequest> Build(Verb verb, const std::string& url, const engine::WebForm& form) {
    std::shared_ptr<engine::WebRequest> request;
    if (verb == Verb::GET)
        request = engine::WebRequest::Get(url);
    else if (verb == Verb::POST)
        request = engine::WebRequest::Post(url, form);
    else
        request = engine::WebRequest::Put(url, "empty");
    APIRequest::SetSessionCookie(*request);
    return request;
}

// A path shorter than six characters just compares unequal, as substr clips the length.
bool IsAuthPath(std::string_view path) { return path.substr(0, 6) == "/auth/"; }

bool IsWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// Runs the verb's listeners over the list as it is now: a listener may add listeners or Dispose.
void RunListeners(const APIRequest::ListenerMap& map, std::string_view verb) {
    auto found = map.find(verb);
    if (found == map.end()) return;
    // The copy is needed because an added listener can reallocate the stored vector and Dispose
    // destroys it. A listener added during the run waits for the next one, and those already
    // copied still run after a Dispose.
    const std::vector<APIRequest::Listener> listeners = found->second;
    for (const APIRequest::Listener& listener : listeners) {
        if (listener) listener();
    }
}

// The two sign-in paths report what a POST misses (the other checks of the original cannot fail here).
void ReportMissingInputs(const std::string& path, const std::string& url, bool hasForm) {
    if (path != "/auth/signin" && path != "/auth/signin/google") return;
    if (!IsWebAddress(url)) ServerEventDispatcher::Send("null_on_post_" + path, "1 - m_Uri is null");
    if (!hasForm) ServerEventDispatcher::Send("null_on_post_" + path, "2 - m_Form is null");
}

void ReportParsingError(const std::string& text) {
    std::string quoted = text.substr(0, APIRequest::kQuotedAnswerBytes);
    if (quoted.size() < text.size()) quoted += "... (" + std::to_string(text.size()) + " bytes)";
    ServerEventDispatcher::Send("json_parsing_error", "Error for result text: " + quoted);
}

// Contains whatever a listener throws, so that Exchange goes on to report the HttpException of the
// 401 itself.
void RaiseInvalidSession(const std::string& what) {
    try {
        APIRequest::OnInvalidSession.Invoke();
    } catch (const std::exception& e) {
        engine::Log::Exception("[api] an OnInvalidSession listener threw after " + what + ": " + e.what());
    } catch (...) {
        engine::Log::Exception("[api] an OnInvalidSession listener threw after " + what);
    }
}

}  // namespace

// Throws the same type as a failed parse, so a reader that calls this has Exchange treat an
// oversized answer like unreadable JSON. An answer of exactly the limit passes.
void APIRequest::CheckAnswerSize(std::size_t bytes) {
    if (bytes > kMaxAnswerBytes)
        throw engine::json::JsonReadError("", "an answer of " + std::to_string(bytes) + " bytes is over the limit of " +
                                                  std::to_string(kMaxAnswerBytes) + " bytes");
}

void APIRequest::AddOnLoadListener(const std::string& verb, Listener callback) {
    onLoad[verb].push_back(std::move(callback));
}

void APIRequest::AddOnFinishListener(const std::string& verb, Listener callback) {
    onFinish[verb].push_back(std::move(callback));
}

void APIRequest::Dispose() {
    onLoad.clear();
    onFinish.clear();
}

// The first source that has a value wins: the session in memory, then m_Cookie, then the stored
// preference. m_Cookie goes out as it is, so it must already contain the cookie's name, while the
// other two get "session=" put in front.
std::string APIRequest::SessionCookie() {
    if (GameDataManager::session) return "session=" + *GameDataManager::session;
    if (!m_Cookie.empty()) return m_Cookie;
    return "session=" + Core::GetStoredValueStatic<std::string>(PreferenceKeys::Session, "");
}

void APIRequest::SetSessionCookie(engine::WebRequest& request) { request.SetRequestHeader("cookie", SessionCookie()); }

void APIRequest::Launch(Verb verb, const std::string& path, const std::optional<engine::WebForm>& form, Reader read,
                        Completion done) {
    Exchange(verb, path, form, read, std::move(done));
}

// Path, form, reader and completion are taken by value because the coroutine runs on after Launch
// has returned, when references to the caller's arguments could dangle.
engine::FireAndForget APIRequest::Exchange(Verb verb, std::string path, std::optional<engine::WebForm> form,
                                           Reader read, Completion done) {
    const char* verbText = VerbName(verb);
    const std::string what = std::string(verbText) + " " + path;
    const std::string url = ZentrikEnvironment::api() + path;
    std::shared_ptr<engine::WebRequest> request;
    try {
        request = Build(verb, url, form ? *form : engine::WebForm{});
        if (verb == Verb::POST) ReportMissingInputs(path, url, form.has_value());
    } catch (...) {
        // Nobody awaits this coroutine, so a failure before sending must reach the caller through
        // done as well.
        done(nullptr, std::current_exception());
        co_return;
    }

    engine::Task<void> sent = request->SendAsync();
    co_await sent;

    // Everything needed later is copied out first, so the request can be released before
    // listeners, reader and completion run.
    const engine::WebRequestResult result = request->Result();
    const long responseCode = request->ResponseCode();
    const std::string error = request->Error();
    std::string text = request->Text();
    request->Dispose();
    request.reset();

    try {
        // Listeners run before the answer is read, whether it succeeded or not. Being inside the
        // try, one that throws turns the exchange into a failure for done.
        RunListeners(onFinish, verbText);
        if (result == engine::WebRequestResult::Success) {
            std::shared_ptr<void> record;
            try {
                record = read(text);
            } catch (const engine::json::JsonReadError& unreadable) {
                // One line, not an error line: the caller decides what the failure means (and reports it),
                // an error line would become a diagnostic of its own.
                engine::Log::Warning("[api] " + what + ": the answer does not read: " + unreadable.what());
                if (verb == Verb::POST) ReportParsingError(text);
                throw;
            }
            done(std::move(record), nullptr);
            co_return;
        }
        // Without a body there is no server message to parse, so the failure carries the
        // transport's error and response code instead.
        if (result == engine::WebRequestResult::ConnectionError || text.empty()) {
            engine::Log::Warning("[api] " + what + " failed: " + error);
            throw RequestFailed("[api] " + what + " failed: " + error, responseCode);
        }
        std::shared_ptr<ErrorResponse> body;
        try {
            body = StaticParse<ErrorResponse>(text);
        } catch (const engine::json::JsonReadError& unreadable) {
            engine::Log::Warning("[api] " + what + " failed (" + error +
                                 ") with a body that does not read: " + unreadable.what());
            throw;
        }
        engine::Log::Warning("[api] " + what + " failed: statusCode " + std::to_string(body->statusCode) + " \"" +
                             body->message + "\"");
        // The status comes from the body, not from the HTTP response code. A 401 for GET
        // "/profile" raises the event, while one for POST "/auth/signin" does not, as a refused
        // sign-in says nothing about an existing session. Listeners run before done gets the
        // exception.
        if (body->statusCode == 401 && verb != Verb::PUT && !IsAuthPath(path)) RaiseInvalidSession(what);
        std::optional<std::string> errorText = body->data.error;
        // GET and POST leave the text empty when the body has none; PUT leaves it unset.
        if (verb != Verb::PUT && !errorText) errorText = std::string();
        throw HttpException(body->message, std::move(errorText), body->statusCode);
    } catch (...) {
        done(nullptr, std::current_exception());
    }
}

void APIRequest::GET(std::string path, TextCallback response, TextCallback error) {
    StartCallback(*this, Verb::GET, std::move(path), {}, std::move(response), std::move(error));
}

void APIRequest::POST(std::string path, engine::WebForm form, TextCallback response, TextCallback error) {
    StartCallback(*this, Verb::POST, std::move(path), std::move(form), std::move(response), std::move(error));
}

void APIRequest::PUT(std::string path, engine::WebForm form, TextCallback response, TextCallback error) {
    StartCallback(*this, Verb::PUT, std::move(path), std::move(form), std::move(response), std::move(error));
}

void APIRequest::StartCallback(APIRequest& self, Verb verb, std::string path, engine::WebForm form,
                               TextCallback response, TextCallback error) {
    // These run before the request is built. In this style a PUT runs neither the load nor the
    // finish listeners.
    if (verb != Verb::PUT) RunListeners(onLoad, VerbName(verb));
    self.StartRoutine(CallbackExchange(verb, std::move(path), std::move(form), std::move(response), std::move(error)));
}

engine::Routine APIRequest::CallbackExchange(Verb verb, std::string path, engine::WebForm form, TextCallback response,
                                             TextCallback error) {
    std::shared_ptr<engine::WebRequest> request = Build(verb, ZentrikEnvironment::api() + path, form);
    DisposeOnExit owned(request);
    request->SendWebRequest();
    engine::WaitUntil done{[request] { return request->IsDone(); }};  // named: g++ 12 and awaited temporaries
    co_await done;
    const bool succeeded = request->Result() == engine::WebRequestResult::Success;
    // An HTTP error still has an answer, so the error callback gets the server's body; after a
    // connection error it gets an empty text.
    const bool answered = request->Result() != engine::WebRequestResult::ConnectionError;
    std::string text = answered ? request->Text() : std::string();
    request->Dispose();
    if (succeeded) {
        if (response) response(text);
    } else if (error) {
        error(text);
    }
    // Here the finish listeners come after the callback, whereas Exchange runs them before it
    // reads the answer.
    if (verb != Verb::PUT) RunListeners(onFinish, VerbName(verb));
}

engine::Task<int> APIRequest::GetPingAsync(std::string address, float timeout) {
    engine::Ping ping(std::move(address));
    float timer = 0.0f;
    while (!ping.IsDone() && timer < timeout) {
        co_await engine::Yield();
        timer += engine::Time::UnscaledDeltaTime();
    }
    // The engine's ping knows its time once it is done (-1 when the address did not answer).
    co_return ping.IsDone() ? ping.Time() : -1;
}

engine::Task<int> APIRequest::GetStatic(std::string url, int timeoutMs) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) co_return -1;
    const double started = engine->RealNow();
    // Made without Build, so no session cookie goes to this address.
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(std::move(url));
    std::vector<engine::Task<void>> race;
    // The order matters: index 0 is the request and index 1 the delay, and winner is compared with
    // 0 below.
    race.push_back(request->SendAsync());
    race.push_back(engine::DelayMs(timeoutMs));
    engine::Task<std::size_t> first = engine::WhenAny(race);
    const std::size_t winner = co_await first;
    const bool succeeded = winner == 0 && request->Result() == engine::WebRequestResult::Success;
    // Reached whichever side won, so a request that lost to the delay is given up here too.
    request->Dispose();
    if (!succeeded) co_return -1;
    // The engine is looked up again because it may have gone during the wait. The difference is in
    // seconds: 0.0424 becomes 42.4 and is rounded to 42 ms.
    engine::Engine* now = engine::Engine::TryCurrent();
    co_return now ? static_cast<int>(std::lround((now->RealNow() - started) * 1000.0)) : -1;
}

}  // namespace zk
