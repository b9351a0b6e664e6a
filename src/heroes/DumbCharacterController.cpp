#include "heroes/DumbCharacterController.hpp"

#include <string>

namespace zk {

std::string DumbCharacterController::TemplateKey(const Zentrik::Hero& character) {
    const std::string& serie = character.Serie();
    return "DumbCharacter/" + serie + "/" + serie + "_" + character.Asset();
}

void DumbCharacterController::Initialize(const ParamsPtr& params) {
    auto army = std::dynamic_pointer_cast<Zentrik::HeroesArmy>(params);
    if (!army) return;
    m_Army = std::move(army);
    Activate();
}

}  // namespace zk
