/*
 * Holds one process-wide map of match records, filled and read through static calls and cleared
 * with the component.
 */
#include "characters/records/CharacterPool.hpp"

namespace zk {

std::unordered_map<std::int32_t, CharacterPtr>& CharacterPool::Characters() {
    static std::unordered_map<std::int32_t, CharacterPtr> characters;
    return characters;
}

void CharacterPool::Add(const CharacterPtr& character) {
    // A null record is skipped, because the key is read from the record itself.
    if (character) Characters()[character->HashedUserId()] = character;
}

bool CharacterPool::TryGetCharacter(std::int32_t hashedUserId, CharacterPtr& out) {
    auto found = Characters().find(hashedUserId);
    // On a miss `out` keeps its earlier value.
    if (found == Characters().end()) return false;
    out = found->second;
    return true;
}

void CharacterPool::OnDestroy() { Characters().clear(); }

}  // namespace zk
