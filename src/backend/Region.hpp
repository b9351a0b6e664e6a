#pragma once
// The server regions the player can choose from, as read from "/regions".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"

namespace zk {

class Region : public Params {
public:
    Region(std::string flag, std::string ip, std::string key)
        : m_Flag(std::move(flag)), m_Ip(std::move(ip)), m_Key(std::move(key)) {}

    // The flag image's address.
    [[nodiscard]] const std::string& Flag() const { return m_Flag; }
    // The region's room server.
    [[nodiscard]] const std::string& Ip() const { return m_Ip; }
    [[nodiscard]] const std::string& Key() const { return m_Key; }

private:
    std::string m_Flag;
    std::string m_Ip;
    std::string m_Key;
};

class RegionCollection : public Params {
public:
    explicit RegionCollection(std::vector<std::shared_ptr<Region>> regions) : m_Regions(std::move(regions)) {}

    // In the server's order.
    [[nodiscard]] const std::vector<std::shared_ptr<Region>>& Regions() const { return m_Regions; }

private:
    std::vector<std::shared_ptr<Region>> m_Regions;
};

}  // namespace zk
