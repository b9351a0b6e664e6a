#pragma once
// The two start-up failures of the heroes feature: the player owns no heroes (the Loading scene goes to
// "Teaser"), or has no selected loadout (it goes to "Heros"). Neither carries a message of its own.
#include <exception>

namespace zk::Zentrik {

class HeroesIsEmpty : public std::exception {};

class HeroesNotSelected : public std::exception {};

}  // namespace zk::Zentrik
