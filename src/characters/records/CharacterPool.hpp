#pragma once
// A registry of the match's character records by hashed user id. Its map is the class's (made empty at
// first use); destroying the component empties it.
#include <cstdint>
#include <unordered_map>

#include "characters/records/Character.hpp"
#include "framework/Core.hpp"

namespace zk {

class CharacterPool : public Core {
public:
    // Stores the record under its hashed user id, replacing an earlier one.
    static void Add(const CharacterPtr& character);
    // The record stored under the hashed user id, into `out`; false when there is none.
    static bool TryGetCharacter(std::int32_t hashedUserId, CharacterPtr& out);

protected:
    // Once, when the component or its object is destroyed: the registry is emptied.
    void OnDestroy() override;

private:
    static std::unordered_map<std::int32_t, CharacterPtr>& Characters();
};

}  // namespace zk
