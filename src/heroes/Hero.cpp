/*
 * Turns backend hero records into hero objects and derives kind, rarity, asset and series codes
 * from the decimal texts they carry. Type, asset and rarity are stored as received and parsed on
 * each query, so the constructor accepts a malformed one and the query that reads it throws. The
 * skin's serie differs: the constructor and SelectSkin parse it at once and keep the result.
 * Missing energy, genetic or stats parts become empty ones, so queries dereference them untested;
 * only the skin may be null.
 */
#include "heroes/Hero.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "heroes/DecimalText.hpp"
#include "heroes/ItemNames.hpp"

namespace zk::Zentrik {

namespace {

std::int32_t ParseCode(const std::string& text, const char* what) {
    if (auto value = TryParseInt32(text)) return *value;
    throw MalformedHeroRecord(std::string("[heroes] ") + what + " \"" + text + "\" is not a 32-bit decimal integer");
}

// An empty text counts as blank, because all_of is true over no characters.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

struct RarityBand {
    std::int32_t id;
    const char* name;
    const char* normalized;
};

// Looked up by position, not by the id field, so the row order must match the numbers BandOf
// returns.
constexpr std::array<RarityBand, 6> kBands{{
    {0, "common", "Common"},
    {1, "low-rare", "Low Rare"},
    {2, "rare", "Rare"},
    {3, "epic", "Epic"},
    {4, "legendary", "Legendary"},
    {5, "mythic", "Mythic"},
}};

// The tests run upwards and each upper bound belongs to its own band: 4993 gives 0, 4994 and 8139
// give 1, 8140 gives 2, 9985 gives 5. A score above 9999 falls back to band 0.
std::int32_t BandOf(std::int32_t score) {
    if (score < 4994) return 0;  // negative scores too
    if (score <= 8139) return 1;
    if (score <= 9611) return 2;
    if (score <= 9953) return 3;
    if (score <= 9984) return 4;
    if (score <= 9999) return 5;
    return 0;
}

}  // namespace

HeroGenetic::HeroGenetic(std::string rarity, std::string type, std::string asset, std::string stat,
                         std::string transferible)
    : m_Rarity(std::move(rarity)),
      m_Type(std::move(type)),
      m_Asset(std::move(asset)),
      m_Stat(std::move(stat)),
      m_Transferible(std::move(transferible)) {}

std::string HeroGenetic::ToString() const {
    return "rarity " + m_Rarity + " type " + m_Type + " asset " + m_Asset + " stat " + m_Stat;
}

HeroSkin::HeroSkin(std::string id, std::optional<std::string> serie, std::string type, std::optional<std::string> asset,
                   std::string userId)
    : m_Id(std::move(id)),
      m_Serie(std::move(serie)),
      m_Type(std::move(type)),
      m_Asset(std::move(asset)),
      m_UserId(std::move(userId)) {}

std::string HeroSkin::Name() const {
    const std::int32_t index = ParseCode(m_Asset.value_or(std::string()), "skin asset");
    std::optional<std::string_view> serie;
    if (m_Serie) serie = *m_Serie;
    return ItemNames::GetSkinNameFromSingleton(serie, m_Type, index).I18Label();
}

// An absent serie is an error here, unlike in Hero::SeriesCodeFor, which answers "SX" for it.
std::string HeroSkin::FormattedSerie() const {
    if (!m_Serie) throw MalformedHeroRecord("[heroes] skin " + m_Id + " has no serie");
    return "S" + std::to_string(ParseCode(*m_Serie, "skin serie"));
}

std::string SkinHttpResponse::Name() const {
    const std::int32_t index = ParseCode(asset.value_or(std::string()), "skin asset");
    std::optional<std::string_view> series;
    if (serie) series = *serie;
    // By type as HeroSkin::Name does: a weapon skin must not take a character skin's name.
    return ItemNames::GetSkinNameFromSingleton(series, type, index).I18Label();
}

// Each null test reads its pointer before the move in the same expression. The fallbacks keep all
// four members non-null, which Global relies on.
HeroStats::HeroStats(std::shared_ptr<HeroStat> stat1, std::shared_ptr<HeroStat> stat2, std::shared_ptr<HeroStat> stat3,
                     std::shared_ptr<HeroStat> stat4)
    : m_Stat1(stat1 ? std::move(stat1) : std::make_shared<HeroStat>("", 0)),
      m_Stat2(stat2 ? std::move(stat2) : std::make_shared<HeroStat>("", 0)),
      m_Stat3(stat3 ? std::move(stat3) : std::make_shared<HeroStat>("", 0)),
      m_Stat4(stat4 ? std::move(stat4) : std::make_shared<HeroStat>("", 0)) {}

std::int32_t HeroStats::Global() const {
    // Summed in 64 bits: four large stats would overflow 32.
    const std::int64_t sum = std::int64_t{m_Stat1->Value()} + m_Stat2->Value() + m_Stat3->Value() + m_Stat4->Value();
    // The average of four 32-bit values fits 32 bits again, so the cast loses nothing. Stats 70,
    // 65, 80 and 50 sum to 265 and give 66.
    return static_cast<std::int32_t>(sum / 4);
}

std::shared_ptr<HeroStats> HeroStats::Empty() {
    return std::make_shared<HeroStats>(nullptr, nullptr, nullptr, nullptr);
}

// The series code is built from the member m_Skin because the parameter has been moved from by
// then. This needs m_Skin declared before m_ParsedSerie, since members initialise in declaration
// order.
Hero::Hero(std::string id, std::string name, std::string version, std::string userId, std::int32_t trainingLevel,
           bool unseen, std::shared_ptr<HeroEnergy> energy, std::shared_ptr<HeroGenetic> genetic,
           std::shared_ptr<HeroSkin> skin, std::shared_ptr<HeroStats> stats)
    : m_Id(std::move(id)),
      m_Name(std::move(name)),
      m_Version(std::move(version)),
      m_UserId(std::move(userId)),
      m_TrainingLevel(trainingLevel),
      m_Unseen(unseen),
      m_Energy(energy ? std::move(energy) : std::make_shared<HeroEnergy>(0, 0, false)),
      m_Genetic(genetic ? std::move(genetic) : std::make_shared<HeroGenetic>("", "", "", "", "")),
      m_Skin(std::move(skin)),
      m_Stats(stats ? std::move(stats) : HeroStats::Empty()),
      m_ParsedSerie(SeriesCodeFor(m_Skin)) {}

// Looks at the serie only: a skin with serie "03" and a blank asset still gives "S3", although
// HasSkin is false for it.
std::string Hero::SeriesCodeFor(const std::shared_ptr<HeroSkin>& skin) {
    if (!skin || !skin->Serie()) return "SX";
    return "S" + std::to_string(ParseCode(*skin->Serie(), "skin serie"));
}

// A skin object is created even when the response holds no skin data, so Skin() is non-null on
// these heroes and HasSkin is the test for one worth showing.
HeroPtr Hero::FromResponse(const HeroHttpResponse& response) {
    const GeneticHttpResponse& genetic = response.genetic;
    const SkinHttpResponse& skin = response.skin;
    const StatsHttpResponse& stats = response.stats;
    return std::make_shared<Hero>(
        response.id, response.name, response.version, response.userId, response.trainingLevel, response.unseen,
        std::make_shared<HeroEnergy>(response.energy, response.maxEnergy, response.canCharge),
        std::make_shared<HeroGenetic>(genetic.rarity, genetic.type, genetic.asset, genetic.stat, genetic.transferible),
        std::make_shared<HeroSkin>(skin.id, skin.serie, skin.type, skin.asset, skin.userId),
        std::make_shared<HeroStats>(std::make_shared<HeroStat>(stats.stat1.name, stats.stat1.value),
                                    std::make_shared<HeroStat>(stats.stat2.name, stats.stat2.value),
                                    std::make_shared<HeroStat>(stats.stat3.name, stats.stat3.value),
                                    std::make_shared<HeroStat>(stats.stat4.name, stats.stat4.value)));
}

// The new hero shares the given skin object. The skin's type is stored unparsed, so a malformed
// one throws only later, from Type() or IsCharacter().
HeroPtr Hero::FromSkin(const std::shared_ptr<HeroSkin>& skin) {
    if (!skin) throw MalformedHeroRecord("[heroes] a display hero needs a skin");
    return std::make_shared<Hero>(
        "", skin->Name(), "", "", 0, false, std::make_shared<HeroEnergy>(0, 0, false),
        std::make_shared<HeroGenetic>("", skin->Type(), skin->Asset().value_or(std::string()), "", ""), skin,
        HeroStats::Empty());
}

HeroPtr Hero::FromAttributes(const std::string& type, const std::string& asset) {
    const std::string name = ItemNames::GetHeroNameFromSingleton(ParseCode(asset, "hero asset")).I18Label();
    return std::make_shared<Hero>("", name, "", "", 0, false, std::make_shared<HeroEnergy>(0, 0, false),
                                  std::make_shared<HeroGenetic>("", type, asset, "", ""), nullptr, HeroStats::Empty());
}

bool Hero::IsNFT() const { return TryParseInt32(m_Id).has_value(); }

bool Hero::HasSkin() const { return m_Skin && m_Skin->Asset() && !IsBlank(*m_Skin->Asset()); }

std::string Hero::Type() const { return PadLeftZeros(std::to_string(ParseCode(m_Genetic->Type(), "hero type")), 2); }

std::string Hero::AssetChain() const {
    return PadLeftZeros(std::to_string(ParseCode(m_Genetic->Asset(), "hero asset")), 2);
}

// One above AssetChain: asset "7" gives "08" here and "07" there, so the two codes cannot stand in
// for each other as keys.
std::string Hero::Asset() const {
    // In 64 bits: the largest 32-bit asset still has a successor.
    const std::int64_t next = std::int64_t{ParseCode(m_Genetic->Asset(), "hero asset")} + 1;
    return PadLeftZeros(std::to_string(next), 2);
}

bool Hero::IsCharacter() const { return ParseCode(m_Genetic->Type(), "hero type") < 50; }

// Compares the code without the added 1, so "07" here is the model whose Asset() is "08". The type
// is not consulted.
bool Hero::IsComplement() const {
    const std::string chain = AssetChain();
    return chain == "07" || chain == "18" || chain == "11" || chain == "13" || chain == "21";
}

std::int32_t Hero::RarityId() const {
    // Heroes from FromSkin and FromAttributes carry an empty rarity; answering before the parse
    // puts them in the common band.
    if (m_Genetic->Rarity().empty()) return 0;
    return BandOf(ParseCode(m_Genetic->Rarity(), "hero rarity"));
}

std::string Hero::RarityName() const { return kBands.at(static_cast<std::size_t>(RarityId())).name; }

std::string Hero::RarityNameNormalize() const { return kBands.at(static_cast<std::size_t>(RarityId())).normalized; }

std::string Hero::Global() const { return std::to_string(m_Stats->Global()); }

void Hero::SelectSkin(std::shared_ptr<HeroSkin> skin) {
    std::string code = SeriesCodeFor(skin);  // may throw: nothing is changed before it succeeds
    m_Skin = std::move(skin);
    m_ParsedSerie = std::move(code);
}

// After a skin of serie "03" is cleared this way, HasSkin is false while Serie() still answers
// "S3". SelectSkin with a null skin clears both, setting the code back to "SX".
void Hero::UnselectSkin() { m_Skin.reset(); }

void Hero::SetEquiped(const HeroPtr& /*hero*/) {}

}  // namespace zk::Zentrik
