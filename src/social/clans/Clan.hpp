#pragma once
// The clan records the clan screen passes around: a clan with its insignia and entry requirements, one page of
// the clan list, one page of a clan's members. Each is filled once by its constructor.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "profile/Profile.hpp"

namespace zk::Zentrik {

// Sprite ids (decimal numbers as text) of the clan's icon and background.
class ClanInsignia : public Params {
public:
    ClanInsignia(std::string icon, std::string background)
        : m_Icon(std::move(icon)), m_Background(std::move(background)) {}
    [[nodiscard]] const std::string& Icon() const { return m_Icon; }
    [[nodiscard]] const std::string& Background() const { return m_Background; }

private:
    std::string m_Icon;
    std::string m_Background;
};

// A player may enter with at least this level and at least these current trophies.
class ClanRequirements : public Params {
public:
    ClanRequirements(std::int32_t minLevel, std::int32_t minTrophies)
        : m_MinLevel(minLevel), m_MinTrophies(minTrophies) {}
    [[nodiscard]] std::int32_t MinLevel() const { return m_MinLevel; }
    [[nodiscard]] std::int32_t MinTrophies() const { return m_MinTrophies; }

private:
    std::int32_t m_MinLevel;
    std::int32_t m_MinTrophies;
};

class Clan : public Params {
public:
    Clan(std::string id, std::string name, std::int32_t level, std::int32_t trophies, std::int32_t membersCounter,
         ClanInsignia insignia, ClanRequirements requirements)
        : m_Id(std::move(id)),
          m_Name(std::move(name)),
          m_Level(level),
          m_Trophies(trophies),
          m_MembersCounter(membersCounter),
          m_Insignia(std::move(insignia)),
          m_Requirements(std::move(requirements)) {}
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] std::int32_t Level() const { return m_Level; }
    [[nodiscard]] std::int32_t Trophies() const { return m_Trophies; }
    [[nodiscard]] std::int32_t MembersCounter() const { return m_MembersCounter; }
    [[nodiscard]] const ClanInsignia& Insignia() const { return m_Insignia; }
    [[nodiscard]] const ClanRequirements& Requirements() const { return m_Requirements; }

private:
    std::string m_Id;
    std::string m_Name;
    std::int32_t m_Level;
    std::int32_t m_Trophies;
    std::int32_t m_MembersCounter;
    ClanInsignia m_Insignia;
    ClanRequirements m_Requirements;
};
using ClanPtr = std::shared_ptr<Clan>;

class ClanCollection : public Params {
public:
    explicit ClanCollection(std::vector<ClanPtr> clans) : m_Clans(std::move(clans)) {}
    [[nodiscard]] const std::vector<ClanPtr>& Clans() const { return m_Clans; }

private:
    std::vector<ClanPtr> m_Clans;
};
using ClanCollectionPtr = std::shared_ptr<ClanCollection>;

class ClanMembers : public Params {
public:
    explicit ClanMembers(std::vector<ProfilePtr> members) : m_Members(std::move(members)) {}
    [[nodiscard]] const std::vector<ProfilePtr>& Members() const { return m_Members; }

private:
    std::vector<ProfilePtr> m_Members;
};
using ClanMembersPtr = std::shared_ptr<ClanMembers>;

}  // namespace zk::Zentrik
