#pragma once
// The REST client: every repository request to the backend goes through the scene's APIRequest component.
// It joins ZentrikEnvironment::api() and the path, sends the session cookie and form-encoded bodies, and hands
// back a record read from the JSON answer (awaitable form) or the answer's text (callback form).
//
//   engine::WebForm form;
//   form.AddField("enabled", "True");
//   std::shared_ptr<APIResponse> answer = co_await request->Post<APIResponse>("/profile/reward-program", form);
//
// Failures travel through the task: HttpException (the error body's message, data.error and statusCode) for
// an error answer, RequestFailed when there is nothing to read (no connection), the JSON layer's
// JsonReadError for a body that does not read. A statusCode of 401 in the error body of an awaitable GET or
// POST raises OnInvalidSession first, except for the "/auth/" paths (a refused sign-in is no lost session).
// An empty success body completes with no record (nullptr).
//
// The client sends paths as given: callers percent-encode what they insert (engine::WebRequest::EscapeURL).
// Main thread only. Any number of requests may be in flight; they do not queue.
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/WireReader.hpp"
#include "engine/Event.hpp"
#include "engine/Task.hpp"
#include "engine/json/JsonReadError.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/Core.hpp"

namespace zk {

class APIRequest : public Core {
public:
    enum class Verb { GET, POST, PUT };
    using Listener = std::function<void()>;
    // Verb text ("GET", "POST", "PUT") -> listeners in the order added.
    using ListenerMap = std::map<std::string, std::vector<Listener>, std::less<>>;

    // Answers over this size are refused unread (a reading error), so a runaway body cannot exhaust memory.
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{16} << 20;
    // How much of an unreadable answer the "json_parsing_error" event quotes.
    static constexpr std::size_t kQuotedAnswerBytes = 4096;

    // The cookie text "session=" + token, written by sign-in and session renewal.
    static inline std::string m_Cookie;
    // Start listeners (callback GET and POST) and finish listeners (callback GET and POST, awaitable GET,
    // POST and PUT), by verb.
    static inline ListenerMap onLoad;
    static inline ListenerMap onFinish;
    // Raised when an awaitable GET or POST outside "/auth/" fails with statusCode 401 in its error body.
    static inline engine::Event<> OnInvalidSession;

    // ---- Awaitable form: the answer read as T. The task completes on the main thread; it does not depend
    // on this component (destroying it does not stop the request).
    template <typename T>
    engine::Task<std::shared_ptr<T>> Get(const std::string& path) const {
        engine::TaskCompletionSource<std::shared_ptr<T>> source;
        Launch(Verb::GET, path, std::nullopt, &ReadAs<T>, Settle(source));
        return source.Task();
    }
    // An empty form sends no body; no form at all (nullopt) sends none either.
    template <typename T>
    engine::Task<std::shared_ptr<T>> Post(const std::string& path, const std::optional<engine::WebForm>& form) const {
        engine::TaskCompletionSource<std::shared_ptr<T>> source;
        Launch(Verb::POST, path, form, &ReadAs<T>, Settle(source));
        return source.Task();
    }
    // The body is the five bytes "empty"; the form is not sent (callers put parameters in the path).
    template <typename T>
    engine::Task<std::shared_ptr<T>> Put(const std::string& path, const engine::WebForm& form = {}) const {
        static_cast<void>(form);
        engine::TaskCompletionSource<std::shared_ptr<T>> source;
        Launch(Verb::PUT, path, std::nullopt, &ReadAs<T>, Settle(source));
        return source.Task();
    }

    // ---- Callback form: `response(text)` on success, else `error(text)` (the error body, "" when none).
    // Runs as a routine of this component: when the component is destroyed first, nothing is called.
    using TextCallback = std::function<void(const std::string&)>;
    void GET(std::string path, TextCallback response, TextCallback error);
    void POST(std::string path, engine::WebForm form, TextCallback response, TextCallback error);
    // Body "empty", form not sent, no start or finish listeners.
    void PUT(std::string path, engine::WebForm form, TextCallback response, TextCallback error);

    // ---- JSON text to a record (read as it is parsed, WireReader): empty text gives nullptr; text that is not
    // JSON, or the wrong shape, throws engine::json::JsonReadError.
    template <typename T>
    std::shared_ptr<T> Parse(std::string_view json) const {
        return StaticParse<T>(json);
    }
    template <typename T>
    static std::shared_ptr<T> StaticParse(std::string_view json) {
        if (json.empty()) return nullptr;
        CheckAnswerSize(json.size());
        return std::make_shared<T>(WireReader::Read<T>(json));
    }

    // ---- Listeners.
    static void AddOnLoadListener(const std::string& verb, Listener callback);
    static void AddOnFinishListener(const std::string& verb, Listener callback);
    // Empties both maps (every verb, every listener).
    static void Dispose();

    // The cookie of every request: "session=" + GameDataManager::session when that is set (even empty), else
    // m_Cookie when not empty, else "session=" + the stored "session".
    [[nodiscard]] static std::string SessionCookie();
    static void SetSessionCookie(engine::WebRequest& request);

    // The round trip to `address` in milliseconds, or -1 when no answer came within `timeout` seconds
    // (counted in unscaled frame time).
    static engine::Task<int> GetPingAsync(std::string address, float timeout);
    // GETs the full URL (no base address, no cookie) against a time-out: the elapsed milliseconds when it
    // succeeded in time, else -1. The request is released either way.
    static engine::Task<int> GetStatic(std::string url, int timeoutMs);

private:
    // Reads a success body into a record (nullptr for an empty body); throws JsonReadError.
    using Reader = std::shared_ptr<void> (*)(std::string_view text);
    using Completion = std::function<void(std::shared_ptr<void> record, std::exception_ptr failure)>;

    template <typename T>
    static std::shared_ptr<void> ReadAs(std::string_view text) {
        return StaticParse<T>(text);
    }

    // Completes the typed task from the exchange's outcome.
    template <typename T>
    static Completion Settle(engine::TaskCompletionSource<std::shared_ptr<T>> source) {
        return [source = std::move(source)](std::shared_ptr<void> record, std::exception_ptr failure) mutable {
            if (failure)
                source.TrySetException(std::move(failure));
            else
                source.TrySetResult(std::static_pointer_cast<T>(std::move(record)));
        };
    }

    // Starts one awaitable exchange; `done` is called once, on the main thread.
    static void Launch(Verb verb, const std::string& path, const std::optional<engine::WebForm>& form, Reader read,
                       Completion done);
    static engine::FireAndForget Exchange(Verb verb, std::string path, std::optional<engine::WebForm> form, Reader read,
                                          Completion done);
    static engine::Routine CallbackExchange(Verb verb, std::string path, engine::WebForm form, TextCallback response,
                                            TextCallback error);
    static void StartCallback(APIRequest& self, Verb verb, std::string path, engine::WebForm form,
                              TextCallback response, TextCallback error);
    static void CheckAnswerSize(std::size_t bytes);
};

}  // namespace zk
