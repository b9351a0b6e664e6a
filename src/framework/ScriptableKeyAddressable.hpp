#pragma once
// The lobby's key table of weapon display models: each weapon asset name ("SX_00_AssaultRifle") to the
// project path of its display template, from which each DumbWeaponData record gets its addressable key
// ("Dumb/SX/SX_00_AssaultRifle") when the component is enabled.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Core.hpp"
#include "heroes/DumbWeaponData.hpp"

namespace zk {

class ScriptableKeyAddressable : public Core {
public:
    // The folder of the display templates in the content project, and their file extension (none: the
    // catalogue's keys carry none).
    static constexpr const char* kTemplateFolder = "Weapons/";
    static constexpr const char* kTemplateExtension = "";
    static constexpr const char* kDumbFolder = "Dumb/";

    // Designer-set.
    std::vector<std::shared_ptr<DumbWeaponData>> m_DumbWeaponData;
    // Weapon asset name to project path: kTemplateFolder + series + "/" + name + kTemplateExtension. 42 entries.
    std::map<std::string, std::string> dictionary;

    ScriptableKeyAddressable();

protected:
    // Each time it becomes enabled: writes every record's m_AddressableKey. A record whose name is not in the
    // table keeps its key, with an error line, and the pass goes on with the next.
    void OnEnable() override;
};

}  // namespace zk
