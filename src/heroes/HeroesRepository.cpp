/*
 * Turns hero operations into REST calls and their answers into domain objects. A use case passes
 * its call through ForwardTo to the repository, which checks its input, sends a form or a GET
 * through APIRequest, awaits the answer and converts it. Saving a loadout is the one operation
 * made of several requests: the skins go first, one by one, and the selection last. Coroutines
 * that outlive a first await work on their own copies of the request reference and the heroes, not
 * on the component.
 */
#include "heroes/HeroesRepository.hpp"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "heroes/HeroesIsEmpty.hpp"
#include "heroes/HeroesResponse.hpp"

namespace zk::Zentrik {

namespace {

constexpr const char* kRequestField = "APIHeroesRepository.m_APIRequest";
constexpr int kNotFound = 404;

// The returned reference is valid while the given pointer holds the hero. The coroutines below
// take the hero by value, so it lives in their frame across the awaits.
const Hero& RequireHero(const HeroPtr& hero, const char* operation) {
    if (!hero) throw MissingHero(std::string("[heroes] ") + operation + " was given no hero");
    return *hero;
}

// GET path as Answer; a 404 means the player has none (NotFound is thrown), an empty answer is malformed.
template <typename Answer, typename NotFound>
engine::Task<std::shared_ptr<Answer>> GetOrNone(engine::Ref<APIRequest> request, std::string path) {
    // Request and path are by-value parameters, so the coroutine frame owns them; the path is
    // still needed after the await for the error text.
    engine::Task<std::shared_ptr<Answer>> answer = RequireReference(request, kRequestField).Get<Answer>(path);
    std::shared_ptr<Answer> response;
    try {
        response = co_await answer;
    } catch (const HttpException& failure) {
        // Only status 404 is translated to the caller's NotFound type. Other statuses are rethrown
        // unchanged, and exceptions of other types are not caught here at all.
        if (failure.StatusCode() == kNotFound) throw NotFound();
        throw;
    }
    if (!response) throw MalformedAnswer("[heroes] GET " + path + ": the answer is empty");
    co_return response;
}

engine::WebForm HeroForm(const Hero& hero) {
    engine::WebForm form;
    form.AddField("heroId", hero.Id());
    return form;
}

}  // namespace

// The operations use nothing of the component past their first await: it may be destroyed meanwhile.

engine::Task<std::shared_ptr<HeroesCollection>> APIHeroesRepository::All() {
    engine::Task<std::shared_ptr<HeroesResponse>> answer =
        GetOrNone<HeroesResponse, HeroesIsEmpty>(m_APIRequest, "/heroes/all");
    std::shared_ptr<HeroesResponse> response = co_await answer;
    std::vector<HeroPtr> heroes;
    heroes.reserve(response->data.heroes.size());
    // A record that fails to convert throws out of the loop, so the whole task fails and no
    // partial collection is returned.
    for (const HeroHttpResponse& hero : response->data.heroes) heroes.push_back(Hero::FromResponse(hero));
    co_return std::make_shared<HeroesCollection>(std::move(heroes));
}

engine::Task<std::shared_ptr<HeroesArmy>> APIHeroesRepository::Selected() {
    engine::Task<std::shared_ptr<SelectedHeroesResponse>> answer =
        GetOrNone<SelectedHeroesResponse, HeroesNotSelected>(m_APIRequest, "/heroes/selected");
    std::shared_ptr<SelectedHeroesResponse> response = co_await answer;
    const SelectedHeroesData& data = response->data;
    // The argument order must match the HeroesArmy constructor: all four are HeroPtr, so a swap
    // would compile. The constructor does not check kinds, so the loadout is taken as sent.
    co_return std::make_shared<HeroesArmy>(Hero::FromResponse(data.character), Hero::FromResponse(data.weapon),
                                           Hero::FromResponse(data.secondary), Hero::FromResponse(data.complement));
}

// Static, with the request passed in, so that SaveArmy can call it repeatedly without touching the
// component after an await.
engine::Task<std::shared_ptr<APIResponse>> APIHeroesRepository::PostSkin(engine::Ref<APIRequest> request,
                                                                          HeroPtr hero) {
    const Hero& chosen = RequireHero(hero, "SelectSkin");
    engine::WebForm form = HeroForm(chosen);
    if (chosen.HasSkin()) form.AddField("skinId", chosen.Skin()->Id());
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(request, kRequestField).Post<APIResponse>("/heroes/skins/select", std::move(form));
    std::shared_ptr<APIResponse> response = co_await answer;
    co_return response;
}

engine::Task<std::shared_ptr<APIResponse>> APIHeroesRepository::SelectSkin(HeroPtr hero) {
    // Not a coroutine itself: it hands a copy of the request reference to PostSkin and returns
    // that task.
    return PostSkin(m_APIRequest, std::move(hero));
}

engine::Task<void> APIHeroesRepository::SaveArmy(engine::Ref<APIRequest> request, std::shared_ptr<HeroesArmy> army) {
    if (!army) throw MissingHero("[heroes] UpdateArmy was given no loadout");
    // Both required heroes are checked before the first request, so an incomplete loadout fails
    // without changing anything on the backend.
    const Hero& character = RequireHero(army->Character(), "UpdateArmy (character)");
    const Hero& primary = RequireHero(army->Primary(), "UpdateArmy (primary)");
    // The list also holds its own pointers to the character and the primary, which keeps the two
    // references above valid through the awaits even if a slot of the shared loadout changes.
    std::vector<HeroPtr> skins = {army->Character(), army->Primary()};
    if (army->Secondary()) skins.push_back(army->Secondary());
    if (army->Complement()) skins.push_back(army->Complement());
    for (const HeroPtr& hero : skins) {
        engine::Task<std::shared_ptr<APIResponse>> selected = PostSkin(request, hero);
        // Awaiting inside the loop keeps the requests in sequence. Four filled slots make five
        // requests in all, character and primary alone make three. If the third skin fails, the
        // first two have already been accepted and are not undone, and the selection is not sent.
        co_await selected;
    }
    engine::WebForm form;
    form.AddField("characterId", character.Id());
    form.AddField("primaryId", primary.Id());
    // An empty optional slot is still sent, as an empty field, so the form has the same five
    // fields for every loadout.
    form.AddField("secondaryId", army->Secondary() ? army->Secondary()->Id() : std::string());
    form.AddField("complementId", army->Complement() ? army->Complement()->Id() : std::string());
    form.AddField("slot", "0");
    engine::Task<std::shared_ptr<APIResponse>> saved =
        RequireReference(request, kRequestField).Post<APIResponse>("/heroes/select", std::move(form));
    co_await saved;
}

engine::Task<void> APIHeroesRepository::UpdateArmy(std::shared_ptr<HeroesArmy> army) {
    // SaveArmy is a static coroutine with its own request reference; its failures, the
    // missing-hero checks included, surface at the await inside the try block.
    engine::Task<void> saving = SaveArmy(m_APIRequest, std::move(army));
    try {
        co_await saving;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[heroes] saving the loadout failed: ") + failure.what());
        engine::Log::Error("[heroes] " + engine::Log::CaptureStackTrace());
        // A bare throw passes on the original exception with its type, so callers can still tell
        // an HttpException from a MissingHero.
        throw;
    }
}

engine::Task<std::shared_ptr<HeroSkinCollection>> APIHeroesRepository::SkinsOfHero(HeroPtr hero) {
    // The id is encoded so that it stays a single path segment. The hero is checked before the
    // request reference here.
    const std::string path = "/heroes/skins/" + EncodeSegment(RequireHero(hero, "SkinsOfHero").Id());
    // Calls Get directly instead of GetOrNone, so a 404 reaches the caller as a plain
    // HttpException.
    engine::Task<std::shared_ptr<SkinsOfHeroeResponse>> answer =
        RequireReference(m_APIRequest, kRequestField).Get<SkinsOfHeroeResponse>(path);
    std::shared_ptr<SkinsOfHeroeResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[heroes] GET " + path + ": the answer is empty");
    std::vector<std::shared_ptr<HeroSkin>> skins;
    skins.reserve(response->data.skins.size());
    for (const SkinHttpResponse& skin : response->data.skins)
        skins.push_back(std::make_shared<HeroSkin>(skin.id, skin.serie, skin.type, skin.asset, skin.userId));
    co_return std::make_shared<HeroSkinCollection>(std::move(skins));
}

engine::Task<void> APIHeroesRepository::Charge(HeroPtr hero) {
    // The request reference is resolved before the form argument is built, so if both it and the
    // hero are missing, the reference is reported.
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(m_APIRequest, kRequestField)
            .Post<APIResponse>("/heroes/charge", HeroForm(RequireHero(hero, "Charge")));
    co_await answer;
}

engine::Task<std::shared_ptr<APIResponse>> APIHeroesRepository::See(HeroPtr hero) {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(m_APIRequest, kRequestField).Post<APIResponse>("/heroes/see", HeroForm(RequireHero(hero, "See")));
    std::shared_ptr<APIResponse> response = co_await answer;
    co_return response;
}

// ---- Use cases.

namespace {
constexpr const char* kRepositoryField = "HeroesUseCase.m_HeroesRepository";
}  // namespace

engine::Task<std::shared_ptr<HeroesCollection>> HeroesFinder::Execute() {
    return ForwardTo(m_HeroesRepository, kRepositoryField, [](HeroesRepository& repository) { return repository.All(); });
}

engine::Task<std::shared_ptr<HeroesArmy>> SelectedHeroesFinder::Execute() {
    return ForwardTo(m_HeroesRepository, kRepositoryField,
                     [](HeroesRepository& repository) { return repository.Selected(); });
}

engine::Task<void> HeroesSelecter::Execute(std::shared_ptr<HeroesArmy> army) {
    // The lambda captures Execute's own parameter by reference and moves from it, so ForwardTo has
    // to run it before Execute returns. The same holds for the hero lambdas below.
    return ForwardTo(m_HeroesRepository, kRepositoryField,
                     [&army](HeroesRepository& repository) { return repository.UpdateArmy(std::move(army)); });
}

engine::Task<std::shared_ptr<HeroSkinCollection>> SkinsFinder::Execute(HeroPtr hero) {
    return ForwardTo(m_HeroesRepository, kRepositoryField,
                     [&hero](HeroesRepository& repository) { return repository.SkinsOfHero(std::move(hero)); });
}

engine::Task<void> HeroCharger::Execute(HeroPtr hero) {
    return ForwardTo(m_HeroesRepository, kRepositoryField,
                     [&hero](HeroesRepository& repository) { return repository.Charge(std::move(hero)); });
}

// Adapts a task with an answer to one without. It takes the inner task by value, so its frame owns
// it while waiting, and a failure of See still comes through the await.
engine::Task<void> HeroesSeer::Drop(engine::Task<std::shared_ptr<APIResponse>> seen) { co_await seen; }

engine::Task<void> HeroesSeer::Execute(HeroPtr hero) {
    return ForwardTo(m_HeroesRepository, kRepositoryField,
                     [&hero](HeroesRepository& repository) { return Drop(repository.See(std::move(hero))); });
}

}  // namespace zk::Zentrik
