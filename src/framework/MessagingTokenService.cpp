/*
 * Fetches the messaging token, adds the stored UI language and hands both to the profile
 * repository. Awake starts a coroutine that waits for the token, then gets the saver through the
 * injector and awaits its save, so a failure at one step keeps the later ones from running.
 */
#include "framework/MessagingTokenService.hpp"

#include <stdexcept>
#include <utility>

#include "framework/AnalyticsSdkService.hpp"
#include "framework/LanguageSetterService.hpp"

namespace zk {

engine::Task<void> MessageTokenSaver::Execute(std::optional<std::string> m_Token,
                                              std::optional<std::string> m_Language) {
    ProfileRepository* repository = m_ProfileRepository.Get();
    // The failure travels inside the task, so the caller meets it when awaiting and not at the
    // call.
    if (!repository)
        return engine::Task<void>::FromException(
            std::make_exception_ptr(std::logic_error("[profile] the messaging token saver has no profile repository")));
    return repository->SaveMessagingToken(std::move(m_Token), std::move(m_Language));
}

void MessagingTokenService::Awake() { SendToken(engine::Ref<MessagingTokenService>(this)); }

engine::FireAndForget MessagingTokenService::SendToken(engine::Ref<MessagingTokenService> self) {
    engine::Task<std::string> tokenTask = AnalyticsSdkService::GetTokenAsync();
    std::string token = co_await std::move(tokenTask);
    std::string language = GetStoredValueStatic<std::string>(kLanguagePreference, "");
    // The component may have been destroyed during the wait; nothing is sent then.
    if (!self) co_return;
    DependencyInjector* injector = self->m_DependencyInjector.Get();
    if (!injector) throw std::logic_error("[profile] the messaging token service has no dependency injector");
    engine::Task<void> saved = injector->Require<MessageTokenSaver>().Execute(std::move(token), std::move(language));
    co_await std::move(saved);
}

}  // namespace zk
