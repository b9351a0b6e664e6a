#pragma once
// A lobby showcase as the scene wires it: the service, the sequence with its camera, the item step with its
// card template, the hero stage, the counter and the summary. A stand-in for the designers' animations plays
// each leave animation one frame after code asks for it, calling back what the real clips call.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/ShowCaseService.hpp"
#include "support/EngineFixture.hpp"

namespace showcasetest {

using namespace zk::Zentrik;

InventoryItemPtr Item(std::int32_t id, float amount, const std::string& name = "");
// A skin item (id 12) with the attributes given; an empty text leaves that attribute out.
InventoryItemPtr SkinItem(const std::string& serie, const std::string& type, const std::string& asset);
// A weapon hero (no figure to load).
HeroPtr Weapon(const std::string& name, const std::string& rarity = "0");
// A character hero of model `asset` (figure "DumbCharacter/SX/SX_<asset+1>").
HeroPtr Character(const std::string& name, const std::string& asset);
std::shared_ptr<ShowCase> Showing(std::vector<InventoryItemPtr> items, std::vector<HeroPtr> heroes = {});

// Plays the designers' animations: the step's opening and closing, the cards' slide-out, the stage's leave.
class AnimationStandIn : public engine::Behaviour {
public:
    engine::Ref<RewardShowcaseController> m_Step;
    engine::Ref<HeroShowcaseController> m_Stage;

protected:
    void Update() override;
};

class ShowcaseTest : public testsupport::EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Taps next once the current reveal is on screen (the card active or the hero presented).
    void TapNext();

    ShowCaseService* service = nullptr;
    ShowCaseController* sequence = nullptr;
    RewardShowcaseController* step = nullptr;
    HeroShowcaseController* stage = nullptr;
    RewardShowcaseRemainingController* counter = nullptr;
    ResumeShowcaseListController* summary = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* weaponDisplay = nullptr;

    int ended = 0;
    int cardsRevealed = 0;
    int heroesRevealed = 0;
    int stagePoolEnded = 0;
    std::vector<std::string> revealed;  // card amounts and hero names in reveal order

private:
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace showcasetest
