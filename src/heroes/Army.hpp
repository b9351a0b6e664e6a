#pragma once
// The older three-weapon loadout the Loading scene keeps (beside the selected character) for the older
// screens and the crypto-mode rule.
#include <memory>
#include <utility>

#include "heroes/Hero.hpp"

namespace zk {

struct Army {
    Zentrik::HeroPtr Primary;
    Zentrik::HeroPtr Secondary;
    Zentrik::HeroPtr Complement;

    static std::shared_ptr<Army> From(Zentrik::HeroPtr primary, Zentrik::HeroPtr secondary,
                                      Zentrik::HeroPtr complement) {
        auto army = std::make_shared<Army>();
        army->Primary = std::move(primary);
        army->Secondary = std::move(secondary);
        army->Complement = std::move(complement);
        return army;
    }

    // All three none.
    [[nodiscard]] bool IsEmpty() const { return !Primary && !Secondary && !Complement; }
};

}  // namespace zk
