#pragma once
// An owned hero (a character, a weapon or a complement) and its parts: energy, genetic codes, skin and
// stats. Every code the rest of the client derives from a hero (kind, NFT status, rarity band, asset codes,
// skin series) is computed here. Heroes are shared by reference (HeroPtr); nothing copies them.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/Params.hpp"
#include "heroes/HeroHttpResponse.hpp"

namespace zk::Zentrik {

// A hero record whose codes do not parse (a non-numeric or out-of-range type, asset, rarity or serie), or
// that lacks a part it needs. The query or conversion that meets it fails with this; nothing else changes.
class MalformedHeroRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeroEnergy : public Params {
public:
    HeroEnergy(std::int32_t currentEnergy, std::int32_t maxEnergy, bool canCharge)
        : m_CurrentEnergy(currentEnergy), m_MaxEnergy(maxEnergy), m_CanCharge(canCharge) {}

    [[nodiscard]] std::int32_t CurrentEnergy() const { return m_CurrentEnergy; }
    [[nodiscard]] std::int32_t MaxEnergy() const { return m_MaxEnergy; }
    // The backend's permission to recharge now.
    [[nodiscard]] bool CanCharge() const { return m_CanCharge; }

private:
    std::int32_t m_CurrentEnergy;
    std::int32_t m_MaxEnergy;
    bool m_CanCharge;
};

class HeroGenetic : public Params {
public:
    HeroGenetic(std::string rarity, std::string type, std::string asset, std::string stat, std::string transferible);

    // Decimal rarity score (0-9999 in the bands).
    [[nodiscard]] const std::string& Rarity() const { return m_Rarity; }
    // Decimal kind code: below 50 a character, else a weapon or complement.
    [[nodiscard]] const std::string& Type() const { return m_Type; }
    // Decimal index of the model within its kind.
    [[nodiscard]] const std::string& Asset() const { return m_Asset; }
    // Carried, not interpreted.
    [[nodiscard]] const std::string& Stat() const { return m_Stat; }
    [[nodiscard]] const std::string& Transferible() const { return m_Transferible; }

    // "rarity " + rarity + " type " + type + " asset " + asset + " stat " + stat.
    [[nodiscard]] std::string ToString() const;

private:
    std::string m_Rarity;
    std::string m_Type;
    std::string m_Asset;
    std::string m_Stat;
    std::string m_Transferible;
};

class HeroSkin : public Params {
public:
    HeroSkin(std::string id, std::optional<std::string> serie, std::string type, std::optional<std::string> asset,
             std::string userId);

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    // Decimal series ("00" is the only series with names); absent for the default art.
    [[nodiscard]] const std::optional<std::string>& Serie() const { return m_Serie; }
    // "00" a character skin, "50" a weapon skin.
    [[nodiscard]] const std::string& Type() const { return m_Type; }
    // Decimal model index inside the series; absent or blank means no skin.
    [[nodiscard]] const std::optional<std::string>& Asset() const { return m_Asset; }
    // The owner; empty for skins built from rewards.
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }

    // The catalogue's skin name for the serie, the type ("00" character skins, else weapon skins) and the
    // asset index; "????" for what the catalogue lacks. Throws MalformedHeroRecord for a non-numeric asset.
    [[nodiscard]] std::string Name() const;
    // "S" + the serie's decimal value ("03" gives "S3"). Throws MalformedHeroRecord without a numeric serie.
    [[nodiscard]] std::string FormattedSerie() const;

private:
    std::string m_Id;
    std::optional<std::string> m_Serie;
    std::string m_Type;
    std::optional<std::string> m_Asset;
    std::string m_UserId;
};

class HeroStat : public Params {
public:
    HeroStat(std::string name, std::int32_t value) : m_Name(std::move(name)), m_Value(value) {}

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    // 0-100 on the stat sliders.
    [[nodiscard]] std::int32_t Value() const { return m_Value; }

private:
    std::string m_Name;
    std::int32_t m_Value;
};

class HeroStats : public Params {
public:
    // A missing stat reads as an empty one (no name, value 0).
    HeroStats(std::shared_ptr<HeroStat> stat1, std::shared_ptr<HeroStat> stat2, std::shared_ptr<HeroStat> stat3,
              std::shared_ptr<HeroStat> stat4);

    [[nodiscard]] const std::shared_ptr<HeroStat>& Stat1() const { return m_Stat1; }
    [[nodiscard]] const std::shared_ptr<HeroStat>& Stat2() const { return m_Stat2; }
    [[nodiscard]] const std::shared_ptr<HeroStat>& Stat3() const { return m_Stat3; }
    [[nodiscard]] const std::shared_ptr<HeroStat>& Stat4() const { return m_Stat4; }

    // (stat1 + stat2 + stat3 + stat4) / 4, truncating.
    [[nodiscard]] std::int32_t Global() const;

    // Four stats with an empty name and value 0.
    static std::shared_ptr<HeroStats> Empty();

private:
    std::shared_ptr<HeroStat> m_Stat1;
    std::shared_ptr<HeroStat> m_Stat2;
    std::shared_ptr<HeroStat> m_Stat3;
    std::shared_ptr<HeroStat> m_Stat4;
};

class Hero;
using HeroPtr = std::shared_ptr<Hero>;

class Hero : public Params {
public:
    // Stores the fields and builds the series code. A missing energy, genetic or stats part reads as an
    // empty one; no skin is a hero without a skin. Throws MalformedHeroRecord when the skin's serie is
    // present but not a decimal integer.
    Hero(std::string id, std::string name, std::string version, std::string userId, std::int32_t trainingLevel,
         bool unseen, std::shared_ptr<HeroEnergy> energy, std::shared_ptr<HeroGenetic> genetic,
         std::shared_ptr<HeroSkin> skin, std::shared_ptr<HeroStats> stats);

    // The wire conversion, field by field; a part the answer left out is read as an empty one. Throws
    // MalformedHeroRecord when the skin carries a malformed serie.
    static HeroPtr FromResponse(const HeroHttpResponse& response);
    // A display-only hero for a won or previewed skin: named after the skin, genetic type and asset from
    // the skin, everything else empty or zero. Fails as HeroSkin::Name does.
    static HeroPtr FromSkin(const std::shared_ptr<HeroSkin>& skin);
    // A display-only hero for a reward naming a hero by its attributes: named by the catalogue's hero
    // name for the decimal asset; no skin. Throws MalformedHeroRecord for a non-numeric asset.
    static HeroPtr FromAttributes(const std::string& type, const std::string& asset);

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const std::string& Version() const { return m_Version; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] std::int32_t TrainingLevel() const { return m_TrainingLevel; }
    [[nodiscard]] bool Unseen() const { return m_Unseen; }
    [[nodiscard]] const std::shared_ptr<HeroGenetic>& Genetic() const { return m_Genetic; }
    // The selected skin, or none.
    [[nodiscard]] const std::shared_ptr<HeroSkin>& Skin() const { return m_Skin; }
    [[nodiscard]] const std::shared_ptr<HeroStats>& Stats() const { return m_Stats; }
    [[nodiscard]] const std::shared_ptr<HeroEnergy>& EnergyRecord() const { return m_Energy; }
    // Current energy.
    [[nodiscard]] std::int32_t Energy() const { return m_Energy->CurrentEnergy(); }
    [[nodiscard]] std::int32_t MaxEnergy() const { return m_Energy->MaxEnergy(); }
    [[nodiscard]] bool CanCharge() const { return m_Energy->CanCharge(); }
    // The skin series code: "SX" (default art) or "S" + the skin's serie value.
    [[nodiscard]] const std::string& Serie() const { return m_ParsedSerie; }

    // The id parses as a 32-bit decimal integer. Never fails.
    [[nodiscard]] bool IsNFT() const;
    // A skin is set and its asset is present and not blank.
    [[nodiscard]] bool HasSkin() const;

    // The queries below parse the genetic codes and throw MalformedHeroRecord on a non-numeric or
    // out-of-range code.
    // The type's value padded to at least 2 characters ("5" gives "05").
    [[nodiscard]] std::string Type() const;
    // The asset's value padded to 2 characters ("7" gives "07"); keys per-hero tables.
    [[nodiscard]] std::string AssetChain() const;
    // The asset's value plus 1, padded to 2 characters ("0" gives "01"); the code in asset names.
    [[nodiscard]] std::string Asset() const;
    [[nodiscard]] std::string Body() const { return "Body" + Asset(); }
    [[nodiscard]] std::string Head() const { return "Head" + Asset(); }
    // The type's value is below 50.
    [[nodiscard]] bool IsCharacter() const;
    // The asset chain is one of "07", "18", "11", "13", "21".
    [[nodiscard]] bool IsComplement() const;
    // Band 0-5 of the rarity score; 0 for an empty rarity. Throws for a non-numeric one.
    [[nodiscard]] std::int32_t RarityId() const;
    // "common", "low-rare", "rare", "epic", "legendary", "mythic".
    [[nodiscard]] std::string RarityName() const;
    // "Common", "Low Rare", "Rare", "Epic", "Legendary", "Mythic".
    [[nodiscard]] std::string RarityNameNormalize() const;
    // The overall stat in decimal.
    [[nodiscard]] std::string Global() const;

    // Sets the selected skin (none allowed) and rebuilds the series code. On a malformed serie it throws
    // MalformedHeroRecord and the hero keeps its skin and code.
    void SelectSkin(std::shared_ptr<HeroSkin> skin);
    // Clears the selected skin; the series code stays as it was built.
    void UnselectSkin();
    // The entity keeps no equip state: pairing a character with a weapon records nothing here.
    void SetEquiped(const HeroPtr& hero);

private:
    static std::string SeriesCodeFor(const std::shared_ptr<HeroSkin>& skin);

    std::string m_Id;
    std::string m_Name;
    std::string m_Version;
    std::string m_UserId;
    std::int32_t m_TrainingLevel;
    bool m_Unseen;
    std::shared_ptr<HeroEnergy> m_Energy;
    std::shared_ptr<HeroGenetic> m_Genetic;
    std::shared_ptr<HeroSkin> m_Skin;
    std::shared_ptr<HeroStats> m_Stats;
    std::string m_ParsedSerie = "SX";
};

}  // namespace zk::Zentrik
