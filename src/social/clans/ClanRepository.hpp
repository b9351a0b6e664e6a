#pragma once
// The gateway to the backend's "/clan/" endpoints and the one-operation use cases the clan screen goes
// through. Nothing is caught here: a failed request or an answer that does not map fails the task. A clan's id is
// percent-encoded into the members path.
#include <cstdint>
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"
#include "social/SocialWire.hpp"
#include "social/clans/Clan.hpp"

namespace zk::Zentrik {

class ClanRepository : public Core {
public:
    // Pages count from 1; an empty page is an empty collection.
    virtual engine::Task<ClanCollectionPtr> Clans(std::int32_t m_Page) = 0;
    virtual engine::Task<void> Create(std::string m_Name, std::int32_t m_ClanIcon, std::int32_t m_ClanBackground,
                                      std::int32_t m_MinLevel, std::int32_t m_MinTrophies) = 0;
    // Fails for a player in no clan.
    virtual engine::Task<ClanPtr> Current() = 0;
    virtual engine::Task<void> Enter(ClanPtr m_Clan) = 0;
    virtual engine::Task<void> Exit() = 0;
    virtual engine::Task<ClanMembersPtr> Members(ClanPtr m_Clan, std::int32_t m_Page) = 0;
};

class APIClanRepository : public ClanRepository {
public:
    engine::Ref<APIRequest> _request;  // designer-set

    engine::Task<ClanCollectionPtr> Clans(std::int32_t m_Page) override;
    engine::Task<void> Create(std::string m_Name, std::int32_t m_ClanIcon, std::int32_t m_ClanBackground,
                              std::int32_t m_MinLevel, std::int32_t m_MinTrophies) override;
    engine::Task<ClanPtr> Current() override;
    engine::Task<void> Enter(ClanPtr m_Clan) override;
    engine::Task<void> Exit() override;
    engine::Task<ClanMembersPtr> Members(ClanPtr m_Clan, std::int32_t m_Page) override;
};

ClanPtr ClanFromResponse(const ClanHttpResponse& clan);
// A member as the clan screen shows it: its user id as both ids, and nothing private (offline, not verified,
// an empty wallet).
ProfilePtr ClanMemberFromResponse(const ProfileHttpResponseProfile& member);

class ClansFinder : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<ClanCollectionPtr> Execute(std::int32_t m_Page);
};
class ClanCreator : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<void> Execute(std::string m_Name, std::int32_t m_Icon, std::int32_t m_Background,
                               std::int32_t m_MinLevel, std::int32_t m_MinTrophies);
};
class CurrentClanFinder : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<ClanPtr> Execute();
};
class ClanEnterer : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<void> Execute(ClanPtr m_Clan);
};
class ClanExiter : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<void> Execute();
};
class ClanMembersFinder : public Service {
public:
    engine::Ref<ClanRepository> m_Repository;
    engine::Task<ClanMembersPtr> Execute(ClanPtr m_Clan, std::int32_t m_Page);
};

}  // namespace zk::Zentrik
