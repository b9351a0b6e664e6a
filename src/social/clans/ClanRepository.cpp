/*
 * Reads clans and their members from the backend, maps the answers to records and posts the clan
 * forms. The repository's methods only build a form or pass their arguments on; the coroutines at
 * the top make the request, await it and map the result. The use cases at the end add nothing but
 * the forward to the repository they hold. An absent answer counts as an empty page in the two
 * lists, but as a failure when the current clan is asked for.
 */
#include "social/clans/ClanRepository.hpp"

#include <stdexcept>

#include "backend/RepositorySupport.hpp"

namespace zk::Zentrik {

namespace {

constexpr const char* kRequestField = "APIClanRepository._request";

// The request reference is copied into the coroutine's frame, so nothing after the co_await
// reaches back into the repository object. The other coroutines here take it the same way.
engine::Task<ClanCollectionPtr> ReadPage(engine::Ref<APIRequest> request, std::int32_t page) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<ClanListHttpResponse>> pending =
        client.Get<ClanListHttpResponse>("/clan/list/" + std::to_string(page));
    std::shared_ptr<ClanListHttpResponse> answer = co_await pending;
    std::vector<ClanPtr> clans;
    // The clans keep the order of the answer. With no answer the collection is empty, which a
    // caller cannot tell from a page without clans.
    if (answer)
        for (const ClanHttpResponse& clan : answer->data.clans) clans.push_back(ClanFromResponse(clan));
    co_return std::make_shared<ClanCollection>(std::move(clans));
}

engine::Task<ClanPtr> ReadCurrent(engine::Ref<APIRequest> request) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<ClanOfPlayerHttpResponse>> pending = client.Get<ClanOfPlayerHttpResponse>("/clan/");
    std::shared_ptr<ClanOfPlayerHttpResponse> answer = co_await pending;
    // A player in no clan has a null `clan`, so both pointers are tested before the dereference
    // below.
    if (!answer || !answer->data.clan) throw std::runtime_error("[clans] the answer names no clan");
    co_return ClanFromResponse(*answer->data.clan);
}

engine::Task<ClanMembersPtr> ReadMembers(engine::Ref<APIRequest> request, ClanPtr clan, std::int32_t page) {
    APIRequest& client = RequireReference(request, kRequestField);
    // Tested before the path is built, because the path reads the clan's id.
    if (!clan) throw std::invalid_argument("[clans] no clan to list the members of");
    // Encoding keeps an id within its own path segment: id "a/b" with page 2 gives
    // "/clan/members/a%2Fb/2".
    engine::Task<std::shared_ptr<ClanMembersHttpResponse>> pending =
        client.Get<ClanMembersHttpResponse>("/clan/members/" + EncodeSegment(clan->Id()) + "/" + std::to_string(page));
    std::shared_ptr<ClanMembersHttpResponse> answer = co_await pending;
    std::vector<ProfilePtr> members;
    if (answer)
        for (const ProfileHttpResponseProfile& member : answer->data.members)
            members.push_back(ClanMemberFromResponse(member));
    co_return std::make_shared<ClanMembers>(std::move(members));
}

// Shared by create, enter and exit. The fields of the answer are not read; the co_await serves to
// wait for the end and to let a failure through.
engine::Task<void> Post(engine::Ref<APIRequest> request, std::string path, engine::WebForm form) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<APIResponse>> pending = client.Post<APIResponse>(path, std::move(form));
    co_await pending;
}

}  // namespace

// The wire's cups become trophies here. Level, cups and member count are neighbouring integers, as
// are the two requirements, so a swapped pair would still compile: minLevel 5 and minCups 300 must
// arrive as ClanRequirements(5, 300).
ClanPtr ClanFromResponse(const ClanHttpResponse& clan) {
    return std::make_shared<Clan>(clan.clanId, clan.name, clan.level, clan.cups, clan.membersCount,
                                  ClanInsignia(clan.insignia.icon, clan.insignia.background),
                                  ClanRequirements(clan.requirements.minLevel, clan.requirements.minCups));
}

ProfilePtr ClanMemberFromResponse(const ProfileHttpResponseProfile& member) {
    // Works on a copy, since the answer is const. Fields not overwritten below pass through as
    // received, so a further private field in the profile would have to be reset here too.
    ProfileHttpResponseProfile shown = member;
    shown.id = member.userId;
    shown.verified = false;
    shown.online = false;
    shown.wallet = {};
    shown.isGuest = false;
    shown.rouletteTickets = 0;
    // Profile::FromResponse takes the whole data record, so the profile is wrapped in one whose
    // other fields keep their defaults.
    ProfileHttpResponseData data;
    data.profile = std::move(shown);
    return Profile::FromResponse(data);
}

engine::Task<ClanCollectionPtr> APIClanRepository::Clans(std::int32_t m_Page) { return ReadPage(_request, m_Page); }

engine::Task<void> APIClanRepository::Create(std::string m_Name, std::int32_t m_ClanIcon, std::int32_t m_ClanBackground,
                                             std::int32_t m_MinLevel, std::int32_t m_MinTrophies) {
    engine::WebForm form;
    form.AddField("clanName", std::move(m_Name));
    form.AddField("clanIcon", m_ClanIcon);
    form.AddField("clanBackground", m_ClanBackground);
    // The backend's key for the trophies is "minCups". The form adds it before the level, while
    // the parameters come the other way round; the key, not the position, ties each value to its
    // meaning.
    form.AddField("minCups", m_MinTrophies);
    form.AddField("minLevel", m_MinLevel);
    return Post(_request, "/clan/create", std::move(form));
}

engine::Task<ClanPtr> APIClanRepository::Current() { return ReadCurrent(_request); }

engine::Task<void> APIClanRepository::Enter(ClanPtr m_Clan) {
    engine::WebForm form;
    // A null clan is sent as an empty id instead of being dereferenced, whereas Members throws for
    // it.
    form.AddField("clanId", m_Clan ? m_Clan->Id() : std::string());
    return Post(_request, "/clan/enter", std::move(form));
}

engine::Task<void> APIClanRepository::Exit() { return Post(_request, "/clan/exit", engine::WebForm()); }

engine::Task<ClanMembersPtr> APIClanRepository::Members(ClanPtr m_Clan, std::int32_t m_Page) {
    return ReadMembers(_request, std::move(m_Clan), m_Page);
}

// The use case's name is turned into text for the field label, as in "ClansFinder.m_Repository",
// and Call is pasted behind `r.`. Commas inside Call's parentheses do not split the macro's
// arguments. The lambda captures by reference, so ForwardTo must call it before Execute returns.
#define ZK_CLAN_FORWARD(UseCase, Call) \
    ForwardTo(m_Repository, #UseCase ".m_Repository", [&](ClanRepository& r) { return r.Call; })

engine::Task<ClanCollectionPtr> ClansFinder::Execute(std::int32_t m_Page) {
    return ZK_CLAN_FORWARD(ClansFinder, Clans(m_Page));
}
engine::Task<void> ClanCreator::Execute(std::string m_Name, std::int32_t m_Icon, std::int32_t m_Background,
                                        std::int32_t m_MinLevel, std::int32_t m_MinTrophies) {
    // Icon, background, level and trophies are all integers, so their order must match
    // ClanRepository::Create; the compiler would not notice a swap.
    return ZK_CLAN_FORWARD(ClanCreator, Create(std::move(m_Name), m_Icon, m_Background, m_MinLevel, m_MinTrophies));
}
engine::Task<ClanPtr> CurrentClanFinder::Execute() { return ZK_CLAN_FORWARD(CurrentClanFinder, Current()); }
engine::Task<void> ClanEnterer::Execute(ClanPtr m_Clan) {
    return ZK_CLAN_FORWARD(ClanEnterer, Enter(std::move(m_Clan)));
}
engine::Task<void> ClanExiter::Execute() { return ZK_CLAN_FORWARD(ClanExiter, Exit()); }
engine::Task<ClanMembersPtr> ClanMembersFinder::Execute(ClanPtr m_Clan, std::int32_t m_Page) {
    return ZK_CLAN_FORWARD(ClanMembersFinder, Members(std::move(m_Clan), m_Page));
}

#undef ZK_CLAN_FORWARD

}  // namespace zk::Zentrik
