#pragma once
// The lobby's display figure of a loadout: the model of the character hero, made from the template
// "DumbCharacter/" + series + "/" + series + "_" + asset code, which carries this widget. Initialize hands it
// the loadout it stands for and shows it. The weapon model in the figure's hand comes with the hero screens.
#include <memory>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "heroes/HeroesArmy.hpp"

namespace zk {

class DumbCharacterController : public Controller {
public:
    // Designer-set: the model's parts.
    engine::Ref<engine::GameObject> m_Body;
    engine::Ref<engine::GameObject> m_Head;

    // The loadout shown; none before the first Initialize.
    std::shared_ptr<Zentrik::HeroesArmy> m_Army;

    // The key of the figure template of a character hero. Throws MalformedHeroRecord as Hero::Asset does.
    [[nodiscard]] static std::string TemplateKey(const Zentrik::Hero& character);

    using Controller::Initialize;
    // A HeroesArmy: kept and the figure shown; any other record is ignored. No loaded report.
    void Initialize(const ParamsPtr& params) override;
};

}  // namespace zk
