#pragma once
// Small builders of heroes and a fixture with a live item-name catalogue, shared by the heroes tests.
#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "heroes/Hero.hpp"
#include "heroes/ItemNames.hpp"
#include "support/EngineFixture.hpp"

namespace herotest {

using zk::Zentrik::Hero;
using zk::Zentrik::HeroPtr;
using zk::Zentrik::HeroSkin;

// What a test hero is made of; each setter returns the builder for chaining.
struct HeroRecipe {
    std::string id = "h1";
    std::string type = "60";  // a weapon unless said otherwise
    std::string asset = "3";
    std::string rarity;
    std::optional<std::string> serie;  // with a serie the hero gets a skin
    bool unseen = false;

    HeroRecipe& Id(std::string v) {
        id = std::move(v);
        return *this;
    }
    HeroRecipe& Type(std::string v) {
        type = std::move(v);
        return *this;
    }
    HeroRecipe& Asset(std::string v) {
        asset = std::move(v);
        return *this;
    }
    HeroRecipe& Rarity(std::string v) {
        rarity = std::move(v);
        return *this;
    }
    HeroRecipe& Serie(std::optional<std::string> v) {
        serie = std::move(v);
        return *this;
    }
    HeroRecipe& Unseen(bool v) {
        unseen = v;
        return *this;
    }
};

inline std::shared_ptr<HeroSkin> Skin(std::optional<std::string> serie, std::string type = "00",
                                      std::optional<std::string> asset = std::string("3"), std::string id = "s1") {
    return std::make_shared<HeroSkin>(std::move(id), std::move(serie), std::move(type), std::move(asset), "u1");
}

inline HeroPtr MakeHero(const HeroRecipe& recipe) {
    return std::make_shared<Hero>(
        recipe.id, "Hero " + recipe.id, "v1", "u1", 0, recipe.unseen, nullptr,
        std::make_shared<zk::Zentrik::HeroGenetic>(recipe.rarity, recipe.type, recipe.asset, "", ""),
        recipe.serie ? Skin(recipe.serie) : nullptr, nullptr);
}

inline HeroPtr Character(std::string id, std::string rarity = "") {
    return MakeHero(HeroRecipe().Id(std::move(id)).Type("10").Asset("2").Rarity(std::move(rarity)));
}
inline HeroPtr Weapon(std::string id, std::string asset = "3", std::string rarity = "") {
    return MakeHero(HeroRecipe().Id(std::move(id)).Type("60").Asset(std::move(asset)).Rarity(std::move(rarity)));
}
inline HeroPtr ComplementHero(std::string id, std::string asset = "18") {
    return MakeHero(HeroRecipe().Id(std::move(id)).Type("60").Asset(std::move(asset)));
}

// A fresh engine whose first scene carries the item-name catalogue.
class CatalogueFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("Boot", [](engine::Scene& scene) {
            scene.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();
        });
    }
};

}  // namespace herotest
