/*
 * Stores and clears what a sign-in leaves behind, switches the panels of a sign-in scene, and
 * turns failures into text. KeepSession and ForgetSignIn are opposites: both write the REST
 * cookie, GameDataManager::session and the stored values, so a key added to the first belongs in
 * the second too. HidePanels leaves in its second argument the panel that RestorePanels needs.
 */
#include "backend/SessionStore.hpp"

#include <typeinfo>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "engine/json/JsonReadError.hpp"
#include "framework/Core.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"

namespace zk {

void KeepSession(const Session& session) {
    GameDataManager::session.reset();
    APIRequest::m_Cookie = "session=" + session.Value();
    Core::StoreValue(PreferenceKeys::Session, session.Value());
    Core::StoreValue(PreferenceKeys::RefreshToken, session.Refresh());
    Core::StoreValue(PreferenceKeys::Ws, session.Ws());
}

void DeleteStoredValues(std::initializer_list<const char*> keys) {
    for (const char* key : keys) Core::RemoveValue(key);
}

void ForgetSignIn() {
    DeleteStoredValues({PreferenceKeys::Remember, PreferenceKeys::Email, PreferenceKeys::Password,
                        PreferenceKeys::RememberGoogle, PreferenceKeys::Session, PreferenceKeys::RefreshToken,
                        PreferenceKeys::Ws});
    APIRequest::m_Cookie.clear();
    GameDataManager::session.reset();
    SharedData<Authentication>::Instance().Remove(SharedDataKeys::Authentication);
}

void HidePanels(const std::vector<engine::Ref<engine::GameObject>>& objectsToDisable,
                engine::Ref<engine::GameObject>& objectToEnable, const engine::Ref<engine::GameObject>& signingIn) {
    for (const engine::Ref<engine::GameObject>& panel : objectsToDisable) {
        engine::GameObject* object = panel.Get();
        if (!object) continue;
        // Nothing is written when no panel is active, so a second call, which finds them all
        // hidden already, keeps the panel remembered by the first and RestorePanels can still show
        // it.
        if (object->ActiveSelf()) objectToEnable = panel;
        object->SetActive(false);
    }
    if (engine::GameObject* overlay = signingIn.Get()) overlay->SetActive(true);
}

void RestorePanels(const engine::Ref<engine::GameObject>& objectToEnable,
                   const engine::Ref<engine::GameObject>& signingIn) {
    if (engine::GameObject* panel = objectToEnable.Get()) panel->SetActive(true);
    if (engine::GameObject* overlay = signingIn.Get()) overlay->SetActive(false);
}

FailureText DescribeFailure(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr; typeid on the caught
        // reference then names the failure's actual class, not std::exception. A null failure
        // skips to the two empty texts.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return {detail::TypeName(typeid(e)), e.what()};
    } catch (...) {
        return {"unknown exception", "an exception that is not a std::exception"};
    }
    return {"", ""};
}

std::string FailureNotice(const std::exception_ptr& failure) {
    try {
        // The first matching handler wins, so the specific ones stand before std::exception, whose
        // raw what() text would otherwise reach the player.
        if (failure) std::rethrow_exception(failure);
    } catch (const HttpException& e) {
        const std::string status = std::to_string(e.StatusCode());
        const std::string message = e.what();
        return message.empty() ? "The server answered " + status + "."
                               : "The server answered " + status + ": " + message;
    } catch (const RequestFailed& e) {
        // A code of 0 or less is taken as no answer at all.
        if (e.ResponseCode() > 0)
            return "The server answered " + std::to_string(e.ResponseCode()) + " without saying why.";
        return "The server could not be reached. Check your internet connection.";
    } catch (const engine::json::JsonReadError&) {
        return "The server's answer could not be read.";
    } catch (const MalformedAnswer&) {
        return "The server's answer was incomplete.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    // Reached by a null failure as well as by an exception outside std::exception.
    return "Something went wrong.";
}

}  // namespace zk
