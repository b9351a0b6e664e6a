#pragma once
// The texts that describe each ultimate: four tables from asset code ("00" to "20", Hero::AssetChain) to
// text, built once from the designers' catalogue (src/content/UltimateStringsCatalogue.cpp) when first
// read. A code outside "00" to "20" has no entry. English only.
#include <map>
#include <string>

#include "framework/Core.hpp"

namespace zk {

struct UltimateStringTables {
    std::map<std::string, std::string> ultimateHerosString;            // a hero's ultimate slogan
    std::map<std::string, std::string> ultimateHeroDetailedString;     // its description
    std::map<std::string, std::string> ultimateWeaponsString;          // a weapon's ultimate slogan
    std::map<std::string, std::string> ultimateWeaponsDetailedString;  // its description
};

// The designers' texts.
UltimateStringTables UltimateStringCatalogue();

class UltimateStrings : public Core {
public:
    static const std::map<std::string, std::string>& ultimateHerosString() { return Tables().ultimateHerosString; }
    static const std::map<std::string, std::string>& ultimateHeroDetailedString() {
        return Tables().ultimateHeroDetailedString;
    }
    static const std::map<std::string, std::string>& ultimateWeaponsString() { return Tables().ultimateWeaponsString; }
    static const std::map<std::string, std::string>& ultimateWeaponsDetailedString() {
        return Tables().ultimateWeaponsDetailedString;
    }

private:
    static const UltimateStringTables& Tables() {
        static const UltimateStringTables tables = UltimateStringCatalogue();
        return tables;
    }
};

}  // namespace zk
